#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

/**
 * Resource paths of the pictures drawn by tools/makepictures
 * (resources/pictures.qrc).
 */
namespace Pictures {
inline constexpr auto kEmblem = ":/pictures/emblem.png";
} // namespace Pictures

/** One of the program's pictures by resource path, at its own size (null when there is none). */
QPixmap ProgramPicture(const QString& resourcePath);

/**
 * A picture of the windows by name, fitted into size with its proportions:
 * "search", "stop", "playfav", "editfav", "autoplay_off", "autoplay_on",
 * "emblem", the Results window's "results_exit", "results_close", "playall",
 * "random", "clearfav", "details", the Favorites window's "browse" and
 * "closefav", and the product icon "songhound", all drawn (resources/pictures/).
 * A null pixmap for any other name. The picture is made for a screen of
 * ratio device pixels per pixel (the program's screens' when 0): its device
 * pixel ratio is ratio, and its size in pixels stays the same on every screen.
 */
QPixmap Picture(const QString& name, const QSize& size, qreal ratio = 0);

/** The product icon in all its sizes (window and tray icon). */
QIcon ProductIcon();

/** A picture file the user chose, with the size the picture has in the file. */
struct LoadedPicture {
    QPixmap pixmap;    // possibly scaled down from naturalSize, to keep memory small
    QSize naturalSize; // pixels, as the picture is upright
};

/** Name of the small copy of a large picture in the cache folder. */
inline constexpr auto kPictureCacheFile = "BackgroundCache.png";

/**
 * Loads a BMP, JPEG, PNG or GIF picture file (the format is told by the
 * content, not by the name). Empty for any other file or a broken picture,
 * and for one too large to decode at all (tooLarge then tells so).
 * Very large pictures are decoded at the size they are shown (scaled down);
 * naturalSize keeps their size. With a cacheFolder, the scaled-down copy of a
 * large picture is kept there, and later loads of the unchanged file (each
 * start) read the small copy instead of decoding the large picture again.
 */
std::optional<LoadedPicture> LoadPictureFile(const QString& path, const QString& cacheFolder = {},
                                             bool* tooLarge = nullptr);
