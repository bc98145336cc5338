/*
 * Carries file names between the system's bytes and QString without loss, and reaches files and
 * folders through those bytes. Decoding turns each byte outside valid UTF-8 into a lone low
 * surrogate and encoding turns it back; the display text, the file URLs and, away from Windows,
 * the file access rest on that pair. On Windows, Qt's own file classes take the path as it is. No
 * state is kept between calls.
 */
#include "core/pathbytes.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool isEscapeUnit(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

/**
 * True when path[i] stands for a byte: a lone low surrogate of that range, not
 * the second half of a character beyond U+FFFF (U+1F480 ends in U+DC80).
 */
bool isEscape(QStringView path, qsizetype i)
{
    return isEscapeUnit(path.at(i).unicode()) && !(i > 0 && path.at(i - 1).isHighSurrogate());
}

/** Length of the valid UTF-8 sequence at s[i], or 0 when it is not one. */
qsizetype validSequence(const unsigned char* s, qsizetype i, qsizetype n, char32_t* code)
{
    const unsigned char b = s[i];
    qsizetype length;
    char32_t c;
    char32_t least;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could begin nothing but overlong
    // forms, so none of them starts a sequence here.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, c = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop below, which reads up to s[i + length - 1]; a sequence cut off by
    // the end of the name counts as invalid.
    if (i + length > n)
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms and encoded surrogates must fail, or the bytes would not come back the same.
    // E0 80 80 gives 0, under the least of 0x800. ED B3 A9 would give U+DCE9, the very unit that
    // stands for the single byte E9.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *code = c;
    return length;
}

} // namespace

QString PathFromBytes(QByteArrayView bytes)
{
    // QString::fromUtf8 would drop a byte-order mark at the start: a name may begin with one.
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // Valid text that begins with a byte-order mark also comes through here: EF BB BF decodes to
    // U+FEFF and is kept.
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            out.append(QChar(char16_t(s[i++])));
            continue;
        }
        char32_t code = 0;
        const qsizetype length = validSequence(s, i, n, &code);
        if (length == 0) {
            // A lone E9 becomes U+DCE9. One byte is consumed, so the bytes after a broken lead are
            // tried afresh: E2 82 41 gives U+DCE2, U+DC82 and "A".
            out.append(QChar(char16_t(kEscapeBase + s[i++])));
            continue;
        }
        out.append(QStringView(QChar::fromUcs4(code)));
        i += length;
    }
    return out;
}

QByteArray PathToBytes(QStringView path)
{
    qsizetype i = 0;
    while (i < path.size() && !isEscape(path, i))
        ++i;
    // No escapes, so the plain conversion already gives the exact bytes.
    if (i == path.size())
        return path.toUtf8();
    QByteArray out = path.left(i).toUtf8();
    while (i < path.size()) {
        // Each round takes a run of escapes, one byte each, then a run of text converted in one
        // piece. "D", U+DCE9, "j" gives 44 E9 6A. A cut never splits a surrogate pair, because
        // isEscape refuses a low surrogate that follows a high one.
        qsizetype j = i;
        while (j < path.size() && isEscape(path, j))
            out.append(char(path.at(j++).unicode() - kEscapeBase));
        i = j;
        while (j < path.size() && !isEscape(path, j))
            ++j;
        out += path.mid(i, j - i).toUtf8();
        i = j;
    }
    return out;
}

QString ShownPath(QStringView path)
{
    QString shown = path.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QChar& c = shown[i];
        // Each replacement is one unit for one unit, so i means the same place in path and in
        // shown.
        if (isEscape(path, i))
            c = QChar::ReplacementCharacter;
        else if (c == u'\r')
            c = QChar(0x240D);
        else if (c == u'\n')
            c = QChar(0x240A);
    }
    return shown;
}

#ifdef Q_OS_WIN

#include <QDir>
#include <QFileInfo>

PathInfo PathInfoOf(const QString& path)
{
    const QFileInfo info(path);
    PathInfo result;
    result.exists = info.exists();
    result.isFile = info.isFile();
    result.isFolder = info.isDir();
    result.writable = info.isWritable();
    result.size = info.size();
    return result;
}

bool OpenPathFile(QFile& file, const QString& path, QIODeviceBase::OpenMode mode)
{
    file.setFileName(path);
    // ExistingOnly makes the open fail on a missing file instead of creating it.
    return file.open(mode | QIODevice::ExistingOnly);
}

QStringList FolderEntryNames(const QString& folder, EntryKind kind)
{
    return QDir(folder).entryList(
        (kind == EntryKind::Files ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot | QDir::Hidden,
        QDir::Unsorted);
}

#else

PathInfo PathInfoOf(const QString& path)
{
    PathInfo result;
    if (path.isEmpty())
        return result;
    struct stat st {};
    // stat follows links, so a link whose target is gone reads as not existing, with every field
    // left at its default.
    if (::stat(PathToBytes(path).constData(), &st) != 0)
        return result;
    result.exists = true;
    result.isFile = S_ISREG(st.st_mode);
    result.isFolder = S_ISDIR(st.st_mode);
    // Looks at the mode bits, not at this process's own rights: 0644 gives true for a user who is
    // not the owner as well.
    result.writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    result.size = st.st_size;
    return result;
}

bool OpenPathFile(QFile& file, const QString& path, QIODeviceBase::OpenMode mode)
{
    if (path.isEmpty())
        return false;
    // Non-blocking, so that a pipe never hangs the open; anything but a plain file is refused.
    const int flags = ((mode & QIODevice::WriteOnly) ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    // Without O_CREAT a missing file fails here, which keeps the promise never to create one.
    const int fd = ::open(PathToBytes(path).constData(), flags);
    if (fd < 0)
        return false;
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the file checked is the one opened
    // even if the name has since been given to another.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Once this succeeds, closing file closes fd. The descriptor alone is handed over, not the
    // path.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QStringList FolderEntryNames(const QString& folder, EntryKind kind)
{
    QStringList names;
    DIR* dir = ::opendir(PathToBytes(folder).constData());
    if (!dir)
        return names;
    // A null entry ends the loop both at the end of the folder and on a read error, so names read
    // before an error are still returned.
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        // Drops exactly "." and ".."; other names with a leading dot stay.
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        struct stat st {};
        // The name is looked up relative to the open folder, and flags of 0 follow links, so a
        // link to a folder counts as a folder. A dangling link or an entry removed meanwhile is
        // skipped.
        if (::fstatat(::dirfd(dir), n, &st, 0) != 0)
            continue;
        if (kind == EntryKind::Files ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode))
            names.append(PathFromBytes(n));
    }
    ::closedir(dir);
    return names;
}

#endif

bool IsPlainFile(const QString& path)
{
    return PathInfoOf(path).isFile;
}

bool IsFolder(const QString& path)
{
    return PathInfoOf(path).isFolder;
}

QByteArray PercentEncodedPath(const QString& path)
{
    return PathToBytes(path).toPercentEncoding("/");
}

QByteArray FileUrlBytes(const QString& path)
{
    // A URL names an absolute path: a relative one is taken from the current
    // folder, as opening it would (its bytes kept, nothing cleaned away). A
    // name beginning with ':' is relative too (QDir takes it for a resource).
#ifdef Q_OS_WIN
    const bool relative = QDir::isRelativePath(path) || path.startsWith(u':');
#else
    const bool relative = !path.startsWith(u'/');
#endif
    // With "/home/me" as the current folder, "a.mp3" becomes "/home/me/a.mp3"; an empty path
    // becomes the current folder and a final '/'.
    const QString absolute = relative ? QDir::currentPath() + u'/' + path : path;
#ifdef Q_OS_WIN
    // The separators must be turned before encoding, which would make each backslash %5C.
    const QByteArray encoded = PercentEncodedPath(QString(absolute).replace(u'\\', u'/'));
#else
    const QByteArray encoded = PercentEncodedPath(absolute); // a backslash is part of a name here
#endif
    // "/music" gives file:///music; "C:/Music" gives file:///C:/Music.
    return (encoded.startsWith('/') ? QByteArray("file://") : QByteArray("file:///")) + encoded;
}

QUrl FileUrlOf(const QString& path)
{
    // The bytes are percent-encoded already, so they are parsed as they stand; encoding them again
    // would turn %E9 into %25E9.
    return QUrl::fromEncoded(FileUrlBytes(path), QUrl::StrictMode);
}

QString PathOfFileUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
#ifdef Q_OS_WIN
    return url.toLocalFile();
#else
    // The path is taken fully encoded, hence plain ASCII that toLatin1 cannot harm. Its escapes
    // are then undone to bytes, not to text, so %E9 gives the byte E9 and from it U+DCE9.
    return PathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}
