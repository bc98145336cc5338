#pragma once

#include <QIcon>
#include <QPixmap>

/**
 * The program's own pictures (SVG resources under :/songhound/): "search",
 * "stop", "playfav", "editfav", "autoplay_off", "autoplay_on", "emblem", the
 * Results window's "results_exit", "results_close", "playall", "random",
 * "clearfav", "details", the Favorites window's "browse" and "closefav", and
 * the product icon "songhound".
 */
QPixmap Picture(const QString& name, const QSize& size);
/** The product icon (window and tray icon). */
QIcon ProductIcon();
