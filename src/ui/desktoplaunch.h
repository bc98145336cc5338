#pragma once

#include <QByteArray>
#include <QString>

/**
 * Opens the file at path (its exact bytes) with the desktop's default
 * application for its type, through GIO, as GNOME's own launcher does. GIO
 * hands the player the file's own path or a URL made from its bytes, so any
 * name reaches it whole, where xdg-open in its generic mode fails on bytes
 * that are not UTF-8. GIO is loaded at the first call, not at start-up.
 *
 * False with the reason when the file could not be handed over this way (no
 * GIO on this system, no application registered for the type, the launch
 * failed); the caller then goes on with Qt's own hand-over.
 */
bool LaunchDefaultApplication(const QByteArray& path, QString* why = nullptr);
