#include "core/playlistline.h"

#include "core/pathbytes.h"

#include <QUrl>

namespace {

/** True when a path's bytes would be misread as a plain playlist line (see the header). */
bool needsUrl(QByteArrayView bytes)
{
    bool ascii = true;
    for (const char c : bytes) {
        switch (c) {
        case '#':
        case '%':
        case '\n':
        case '\r':
            return true;
        default:
            if (static_cast<unsigned char>(c) >= 0x80)
                ascii = false;
        }
    }
    return !ascii && !bytes.isValidUtf8();
}

constexpr QByteArrayView kFileScheme = "file://";

/** True for a full path of the file system (not Qt's ":/" resource names, which QDir counts). */
bool isFullPath(QStringView path)
{
#ifdef Q_OS_WIN
    if (path.startsWith(u"\\\\") || path.startsWith(u"//"))
        return true; // a network share
    return path.size() >= 3 && path[0].isLetter() && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
#else
    return path.startsWith(u'/');
#endif
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

#ifndef Q_OS_WIN
/**
 * The path of a file:// URL line, its escapes decoded to their bytes. Players
 * write "?" and "#" of a name escaped; one written as it is stays part of the
 * name, as does a "%" that starts no escape. Null when the URL names a file
 * on another host.
 */
QString pathOfFileUrlLine(QByteArrayView line)
{
    QByteArrayView rest = line.sliced(kFileScheme.size());
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return QString();
    const QByteArrayView host = rest.first(slash);
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
        return QString();
    rest = rest.sliced(slash);
    QByteArray bytes;
    bytes.reserve(rest.size());
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '%' && i + 2 < rest.size()) {
            const int high = hexValue(rest[i + 1]);
            const int low = hexValue(rest[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.append(c);
    }
    return PathFromBytes(bytes);
}
#endif

} // namespace

QByteArray PlaylistLineOf(const QString& path)
{
    QByteArray bytes = PathToBytes(path);
    // A URL names a full path; a relative name keeps its bytes unless it would break the line.
    if (needsUrl(bytes) && (isFullPath(path) || bytes.contains('\n') || bytes.contains('\r')))
        return FileUrlBytes(path);
    return bytes;
}

QString PathOfPlaylistLine(QByteArrayView line)
{
    if (line.startsWith(kFileScheme)) {
#ifdef Q_OS_WIN
        const QUrl url = QUrl::fromEncoded(line.toByteArray(), QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile())
            return PathOfFileUrl(url);
#else
        if (QString path = pathOfFileUrlLine(line); !path.isNull())
            return path;
#endif
    }
    return PathFromBytes(line);
}

bool PlayersMisreadLine(QByteArrayView line)
{
    return !IsPlaylistDirective(line) && !line.startsWith(kFileScheme) && needsUrl(line)
           && isFullPath(PathFromBytes(line));
}

QByteArray PlayerSafeLine(QByteArrayView line)
{
    if (PlayersMisreadLine(line))
        return FileUrlBytes(PathFromBytes(line));
    return line.toByteArray();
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
