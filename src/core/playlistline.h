#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// One line of an M3U playlist names exactly one song. A path is written as its
// bytes; a path holding a line break (which would split the line) is written
// as a file:// URL with its bytes percent-encoded, which players read too (a
// URL names an absolute path: a relative one is named from the current folder).
// Lines beginning with "#" are directives (#EXTM3U, #EXTINF:...) or comments.

/** The playlist line of path (without its line end). */
QByteArray PlaylistLineOf(const QString& path);

/** The path a playlist line names: a file:// URL decoded, anything else taken as bytes. */
QString PathOfPlaylistLine(QByteArrayView line);

/** True for a directive or comment line ("#..."), which names no song. */
bool IsPlaylistDirective(QByteArrayView line);

/** The entries of paths that are plain files, in order: what playlists, favourites and drags take. */
QStringList PlainFilesOf(const QStringList& paths);
