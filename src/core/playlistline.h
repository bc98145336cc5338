#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// One line of an M3U playlist names exactly one song. A path is written as its
// bytes, unless players would misread it: a line break would split the line,
// VLC takes "#" for the start of a fragment, decodes "%41" as "A" and skips a
// name whose bytes are not UTF-8. Such a path is written as a file:// URL with
// its bytes percent-encoded, which VLC, mpv and Audacious all read (a URL
// names a full path: a relative name holding a line break is the one in the
// current folder).
// Lines beginning with "#" are directives (#EXTM3U, #EXTINF:...) or comments.

/** The playlist line of path (without its line end). */
QByteArray PlaylistLineOf(const QString& path);

/** The path a playlist line names: a file:// URL decoded, anything else taken as bytes. */
QString PathOfPlaylistLine(QByteArrayView line);

/**
 * The song line as this program writes it: a full path stored as plain bytes
 * that players would misread becomes its file:// URL; any other line (a URL,
 * a relative name, a directive) stays as it is.
 */
QByteArray PlayerSafeLine(QByteArrayView line);

/** True when PlayerSafeLine would change line. */
bool PlayersMisreadLine(QByteArrayView line);

/** True for a directive or comment line ("#..."), which names no song. */
bool IsPlaylistDirective(QByteArrayView line);

/** The entries of paths that are plain files, in order: what playlists, favourites and drags take. */
QStringList PlainFilesOf(const QStringList& paths);
