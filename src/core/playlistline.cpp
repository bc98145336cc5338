/*
 * Converts between paths and playlist lines, choosing raw bytes or a URL by the content and
 * leaving the conversion itself to the path helpers.
 */
#include "core/playlistline.h"

#include "core/pathbytes.h"

#include <QUrl>

QByteArray PlaylistLineOf(const QString& path)
{
    if (path.contains(u'\n') || path.contains(u'\r'))
        return FileUrlBytes(path);
    return PathToBytes(path);
}

QString PathOfPlaylistLine(QByteArrayView line)
{
    if (line.startsWith("file://")) {
        const QUrl url = QUrl::fromEncoded(line.toByteArray(), QUrl::StrictMode);
        // A line that starts like a URL but does not parse strictly falls through and is read as
        // plain bytes.
        if (url.isValid() && url.isLocalFile())
            return PathOfFileUrl(url);
    }
    return PathFromBytes(line);
}

bool IsPlaylistDirective(QByteArrayView line)
{
    return line.startsWith('#');
}

QStringList PlainFilesOf(const QStringList& paths)
{
    QStringList files;
    files.reserve(paths.size());
    for (const QString& path : paths) {
        if (IsPlainFile(path))
            files.append(path);
    }
    return files;
}
