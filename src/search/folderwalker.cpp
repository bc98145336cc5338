#include "search/folderwalker.h"

#include "core/pathbytes.h"
#include "search/folderread.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

/** One folder being walked: its entries, their names in one buffer. */
struct Frame {
    QString folder;
    QByteArray path; // the folder as the system knows it (raw bytes, any encoding)
    std::string names;
    std::vector<RawEntry> entries;
    std::size_t next = 0;
    int fd = -1; // kept open while the sub-folders are walked (first levels only)

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

/** Closes every folder a walk kept open, however it ends. */
struct OpenFrames {
    std::vector<Frame> frames;
    ~OpenFrames()
    {
        for (Frame& frame : frames)
            frame.close();
    }
};

/** Whether an entry of the open folder fd is a real folder (never a symbolic link). */
bool isFolderEntry(int fd, const char* name, unsigned char type)
{
    if (type == DT_DIR)
        return true;
    if (type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

/** The system's directory record, as getdents64 gives it. */
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

/**
 * Reads all entries of a folder into frame; false when it cannot be opened.
 * keepOpen leaves the folder open in frame.fd for its sub-folders.
 */
bool readFolder(Frame& frame, const Frame* parent, const char* name, bool keepOpen)
{
    const int fd = OpenWalkFolder(frame.path, parent ? parent->fd : -1, name);
    if (fd < 0)
        return false;
    ReadOpenFolder(fd, frame.names, frame.entries);
    if (keepOpen)
        frame.fd = fd;
    else
        ::close(fd);
    return true;
}

} // namespace

QByteArray WalkSystemPath(const QString& folder)
{
    if (folder.isEmpty())
        return QByteArrayLiteral("/");
    return PathToBytes(folder);
}

int OpenWalkFolder(const QByteArray& path, int parentFd, const char* name)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (path.size() >= PATH_MAX)
        return -1; // as the system would answer for the whole path
    if (parentFd < 0)
        return ::open(path.constData(), kFlags);
    return ::openat(parentFd, name, kFlags | O_NOFOLLOW);
}

void ReadOpenFolder(int fd, std::string& names, std::vector<RawEntry>& entries)
{
    alignas(LinuxDirent64) static thread_local char block[32768];
    for (;;) {
        const ssize_t got = ::getdents64(fd, block, sizeof block);
        if (got <= 0)
            break; // the end, or the folder went away: keep what was read
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const LinuxDirent64*>(block + at);
            at += e->d_reclen;
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
                continue;
            const std::size_t length = std::strlen(n);
            const auto offset = static_cast<std::uint32_t>(names.size());
            names.append(n, length + 1);
            entries.push_back(RawEntry{offset, static_cast<std::uint32_t>(length),
                                       isFolderEntry(fd, n, e->d_type)});
        }
    }
}

QByteArray ChildSystemPath(const QByteArray& parentPath, const char* name, std::size_t length)
{
    QByteArray path = parentPath;
    if (!path.endsWith('/'))
        path += '/';
    path.append(name, static_cast<qsizetype>(length));
    return path;
}

bool WalkDeviceOf(int dirFd, const char* name, const QByteArray& path, unsigned long* device)
{
    if (path.size() >= PATH_MAX)
        return false; // as the system would answer for the whole path
    struct stat st {};
    const int result = dirFd >= 0 ? ::fstatat(dirFd, name, &st, 0) : ::stat(path.constData(), &st);
    if (result != 0)
        return false;
    *device = st.st_dev;
    return true;
}

QString FolderReadError(const QString& folder)
{
    const QByteArray path = WalkSystemPath(folder);
    const int fd = OpenWalkFolder(path, -1, nullptr);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(path.size() >= PATH_MAX ? ENAMETOOLONG : errno));
    ::close(fd);
    return QString();
}

QString JoinFolder(const QString& folder, const QString& name)
{
    if (folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}

namespace {

/**
 * Decodes name, valid UTF-8, into at (room for length characters); the end of
 * what was written, or null when name is not valid UTF-8 (PathFromBytes then
 * escapes its bytes).
 */
QChar* decodeUtf8Into(const unsigned char* s, std::size_t length, QChar* at)
{
    for (std::size_t i = 0; i < length;) {
        const unsigned char b = s[i];
        const auto cont = [&](std::size_t k) { return k < length && (s[k] & 0xc0) == 0x80; };
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
            i += 1;
        } else if (b >= 0xc2 && b <= 0xdf && cont(i + 1)) {
            c = char32_t((b & 0x1f) << 6 | (s[i + 1] & 0x3f));
            i += 2;
        } else if (b >= 0xe0 && b <= 0xef && cont(i + 1) && cont(i + 2) && !(b == 0xe0 && s[i + 1] < 0xa0)
                   && !(b == 0xed && s[i + 1] > 0x9f)) {
            c = char32_t((b & 0x0f) << 12 | (s[i + 1] & 0x3f) << 6 | (s[i + 2] & 0x3f));
            i += 3;
        } else if (b >= 0xf0 && b <= 0xf4 && cont(i + 1) && cont(i + 2) && cont(i + 3)
                   && !(b == 0xf0 && s[i + 1] < 0x90) && !(b == 0xf4 && s[i + 1] > 0x8f)) {
            c = char32_t((b & 0x07) << 18 | (s[i + 1] & 0x3f) << 12 | (s[i + 2] & 0x3f) << 6 | (s[i + 3] & 0x3f));
            i += 4;
            *at++ = QChar(QChar::highSurrogate(c));
            *at++ = QChar(QChar::lowSurrogate(c));
            continue;
        } else {
            return nullptr;
        }
        *at++ = QChar(char16_t(c));
    }
    return at;
}

} // namespace

QString JoinFolderBytes(const QString& folder, const char* name, std::size_t length)
{
    const QChar separator = QDir::separator();
    const bool joined = folder.isEmpty() || folder.back() != separator; // as JoinFolder
    const qsizetype head = folder.size() + (joined ? 1 : 0);
    // A UTF-8 name never has more UTF-16 characters than bytes.
    QString out(head + qsizetype(length), Qt::Uninitialized);
    QChar* at = std::copy_n(folder.constData(), folder.size(), out.data());
    if (joined)
        *at++ = separator;
    if (QChar* end = decodeUtf8Into(reinterpret_cast<const unsigned char*>(name), length, at)) {
        out.truncate(end - out.constData());
        return out;
    }
    const QString decoded = PathFromBytes(QByteArrayView(name, qsizetype(length)));
    out.truncate(head);
    out.append(decoded);
    return out;
}

bool WalkFolder(const QString& folder, const WalkOptions& options, WalkVisitor& visitor)
{
    unsigned long device = 0;
    const bool checkDevice = options.sameFileSystem && WalkDeviceOf(-1, nullptr, WalkSystemPath(folder), &device);

    // frames[0, depth) are the folders being walked; frames beyond keep their
    // buffers for the next sub-folders, so a walk allocates little.
    OpenFrames open;
    std::vector<Frame>& frames = open.frames;
    std::size_t depth = 0;
    // nameOffset: where the folder's name lies in its parent's names (kNoName for the start).
    constexpr std::uint32_t kNoName = UINT32_MAX;
    auto openFrame = [&](QString text, QByteArray path, std::uint32_t nameOffset) -> bool {
        if (depth == frames.size())
            frames.emplace_back(); // moves the frames: pointers into them are taken after this
        Frame& frame = frames[depth];
        const Frame* parent = depth > 0 && nameOffset != kNoName ? &frames[depth - 1] : nullptr;
        const char* name = parent ? parent->names.data() + nameOffset : nullptr;
        frame.folder = std::move(text);
        frame.path = std::move(path);
        frame.names.clear();
        frame.entries.clear();
        frame.next = 0;
        frame.close();
        visitor.FolderStarted(frame.folder);
        const bool keepOpen = options.subFolders && depth < kOpenLevels;
        if (!readFolder(frame, parent, name, keepOpen) || frame.entries.empty()) {
            frame.close();
            return false;
        }
        ++depth;
        return true;
    };

    if (!openFrame(folder, WalkSystemPath(folder), kNoName))
        return true;
    while (depth > 0) {
        Frame& top = frames[depth - 1];
        if (top.next >= top.entries.size()) {
            top.close();
            --depth;
            continue;
        }
        const RawEntry& raw = top.entries[top.next++];
        const char* name = top.names.data() + raw.offset;
        const DirEntry entry{name, raw.length, raw.isFolder};
        visitor.Entry(top.folder, entry);
        visitor.Pump();
        if (visitor.Cancelled())
            return false;
        if (!raw.isFolder || name[0] == '.' || !options.subFolders)
            continue;
        // The system path is joined from the raw bytes, so folders whose names
        // are not valid UTF-8 are entered too.
        QByteArray childPath = ChildSystemPath(top.path, name, raw.length);
        if (checkDevice) {
            unsigned long childDevice = 0;
            if (!WalkDeviceOf(top.fd, name, childPath, &childDevice) || childDevice != device)
                continue;
        }
        if (options.skipped && !options.skipped->folders.empty()) {
            struct stat st {};
            const int looked = top.fd >= 0 ? ::fstatat(top.fd, name, &st, AT_SYMLINK_NOFOLLOW)
                                           : ::lstat(childPath.constData(), &st);
            if (looked == 0 && options.skipped->Contains(st.st_dev, st.st_ino))
                continue;
        }
        QString child = JoinFolder(top.folder, PathFromBytes(QByteArrayView(name, raw.length)));
        openFrame(std::move(child), std::move(childPath), raw.offset); // `top` is not used after this
    }
    return true;
}
