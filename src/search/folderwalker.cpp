#include "search/folderwalker.h"

#include "core/pathbytes.h"
#include "core/savefile.h"
#include "search/folderread.h"
#include "search/folderreadahead.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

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

bool ReadFolderChunk(int fd, std::string& names, std::vector<RawEntry>& entries, std::size_t minBytes)
{
    alignas(LinuxDirent64) static thread_local char block[32768];
    const std::size_t start = names.size();
    while (names.size() - start < minBytes) {
        const ssize_t got = ::getdents64(fd, block, sizeof block);
        if (got <= 0)
            return true; // the end, or the folder went away: keep what was read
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
    return false;
}

void ReadOpenFolder(int fd, std::string& names, std::vector<RawEntry>& entries)
{
    ReadFolderChunk(fd, names, entries, SIZE_MAX);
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

bool WalkEnters(int dirFd, const char* name, const QByteArray& path, bool checkDevice, std::uint64_t device,
                const WalkSkips* skipped)
{
    if (checkDevice) {
        unsigned long childDevice = 0;
        if (!WalkDeviceOf(dirFd, name, path, &childDevice) || childDevice != device)
            return false;
    }
    if (skipped && !skipped->folders.empty()) {
        struct stat st {};
        const int looked = dirFd >= 0 ? ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) : ::lstat(path.constData(), &st);
        if (looked == 0 && skipped->Contains(st.st_dev, st.st_ino))
            return false;
    }
    return true;
}

QString FolderReadError(const QString& folder)
{
    const QByteArray path = WalkSystemPath(folder);
    const int fd = OpenWalkFolder(path, -1, nullptr);
    if (fd < 0)
        return SystemReason(path.size() >= PATH_MAX ? ENAMETOOLONG : errno);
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

namespace {

/** One folder being walked: the entries of its current chunk, their names in one buffer. */
struct Frame {
    QString folder;
    QByteArray path; // the folder as the system knows it (raw bytes, any encoding)
    FolderRead read;
    std::size_t next = 0;    // in read.entries
    std::uint32_t base = 0;  // entries of the chunks before this one
    WalkPlace place;
    std::size_t ahead = 0;   // the next of read.children
};

/** WalkFolder's steps. */
class LiveWalk {
public:
    LiveWalk(const QString& folder, const WalkOptions& options, WalkVisitor& visitor)
        : m_options(options), m_visitor(visitor), m_startPath(WalkSystemPath(folder))
    {
        m_checkDevice = options.sameFileSystem && WalkDeviceOf(-1, nullptr, m_startPath, &m_device);
    }

    bool run(const QString& folder);

private:
    static constexpr std::uint32_t kNoName = UINT32_MAX;
    bool openFrame(QString text, QByteArray path, std::uint32_t nameOffset, std::size_t length, ReadTicket ticket);
    bool nextChunk(Frame& frame, std::size_t depth);
    void askAhead(Frame& frame, std::size_t depth);
    void dropAhead(Frame& frame);
    bool keepOpen(std::size_t depth) const { return m_options.subFolders && depth < kOpenLevels; }

    const WalkOptions& m_options;
    WalkVisitor& m_visitor;
    const QByteArray m_startPath;
    bool m_checkDevice = false;
    unsigned long m_device = 0;
    // m_frames[0, m_depth) are the folders being walked; those beyond keep their buffers.
    std::vector<Frame> m_frames;
    std::size_t m_depth = 0;
    std::unique_ptr<FolderReadAhead> m_ahead; // made at the first sub-folder (after the frames: ends first)
    bool m_aheadTried = false;
};

/** Reads the next chunk of frame (at depth); false at its end. */
bool LiveWalk::nextChunk(Frame& frame, std::size_t depth)
{
    FolderRead& read = frame.read;
    if (read.complete || !read.folder)
        return false;
    dropAhead(frame);
    frame.base += std::uint32_t(read.entries.size());
    read.names.clear();
    read.entries.clear();
    frame.next = 0;
    read.complete = ReadFolderChunk(read.folder->fd(), read.names, read.entries, kFolderChunkBytes);
    if (read.complete && !keepOpen(depth))
        read.folder.reset();
    askAhead(frame, depth);
    return !read.entries.empty();
}

/** Asks for the sub-folders of frame's current chunk to be read ahead. */
void LiveWalk::askAhead(Frame& frame, std::size_t depth)
{
    if (!m_options.subFolders)
        return;
    if (!m_aheadTried) {
        m_aheadTried = true;
        // The starting folder's device tells its disk (looked up already when the walk stays on it).
        unsigned long startDevice = m_device;
        if (!m_checkDevice && m_options.readers < 0)
            WalkDeviceOf(-1, nullptr, m_startPath, &startDevice);
        m_ahead = MakeReadAhead(m_options, startDevice, m_checkDevice, m_device);
    }
    FolderRead& read = frame.read;
    dropAhead(frame); // those asked by a reader, when it could ask for only some
    if (!m_ahead || !m_ahead->Reads())
        return;
    const OpenFolderPtr parent = depth < kOpenLevels ? read.folder : nullptr;
    for (std::uint32_t i = 0; i < read.entries.size(); ++i) {
        const RawEntry& e = read.entries[i];
        const char* name = read.names.data() + e.offset;
        if (!e.isFolder || name[0] == '.')
            continue;
        WalkPlace place = frame.place;
        place.push_back(frame.base + i);
        const ReadTicket ticket = m_ahead->Ask(parent, name, e.length, ChildSystemPath(frame.path, name, e.length),
                                               std::move(place), true);
        read.children.emplace_back(frame.base + i, ticket);
    }
    read.childrenAsked = true;
    if (!read.children.empty())
        m_ahead->Wake();
}

/** Drops the sub-folders of frame asked for ahead and not yet taken (there are none without readers). */
void LiveWalk::dropAhead(Frame& frame)
{
    if (m_ahead)
        m_ahead->DropRest(frame.read.children, frame.ahead);
}

/**
 * Starts the walk of a folder (the sub-folder name of the frame on top, or
 * the starting folder): false when it cannot be read or has no entries.
 */
bool LiveWalk::openFrame(QString text, QByteArray path, std::uint32_t nameOffset, std::size_t length,
                         ReadTicket ticket)
{
    const std::size_t depth = m_depth;
    if (depth == m_frames.size())
        m_frames.emplace_back(); // moves the frames: pointers into them are taken after this
    Frame& frame = m_frames[depth];
    const Frame* parent = nameOffset != kNoName ? &m_frames[depth - 1] : nullptr;
    const char* name = parent ? parent->read.names.data() + nameOffset : nullptr;
    frame.folder = std::move(text);
    frame.path = std::move(path);
    frame.next = 0;
    frame.base = 0;
    frame.ahead = 0;
    frame.place.clear();
    if (parent) {
        frame.place = parent->place;
        frame.place.push_back(parent->base + std::uint32_t(parent->next - 1));
    }
    m_visitor.FolderStarted(frame.folder);
    FolderRead& read = frame.read;
    // A folder a reader could not open (out of descriptors while many are
    // held ahead, say) is opened here again, as the walk alone would.
    if (!(m_ahead && m_ahead->Take(ticket, name, length, read))) {
        read.opened = read.complete = read.childrenAsked = false;
        read.folder.reset();
        read.names.clear();
        read.entries.clear();
        read.children.clear();
        const auto begun = std::chrono::steady_clock::now();
        const int fd = OpenWalkFolder(frame.path, FdOf(parent ? parent->read.folder : nullptr), name);
        if (fd < 0)
            return false;
        read.opened = true;
        read.complete = ReadFolderChunk(fd, read.names, read.entries, depth < kOpenLevels ? kFolderChunkBytes : SIZE_MAX);
        if (m_ahead)
            m_ahead->ReadHere(std::chrono::steady_clock::now() - begun);
        if (!read.complete || keepOpen(depth))
            read.folder = std::make_shared<const OpenFolder>(fd);
        else
            ::close(fd);
    }
    if (read.entries.empty()) {
        dropAhead(frame);
        read.folder.reset();
        return false;
    }
    if (!read.childrenAsked)
        askAhead(frame, depth);
    ++m_depth;
    return true;
}

bool LiveWalk::run(const QString& folder)
{
    if (!openFrame(folder, m_startPath, kNoName, 0, 0))
        return true;
    while (m_depth > 0) {
        Frame& top = m_frames[m_depth - 1];
        if (top.next >= top.read.entries.size() && !nextChunk(top, m_depth - 1)) {
            dropAhead(top);
            top.read.folder.reset();
            --m_depth;
            continue;
        }
        const RawEntry& raw = top.read.entries[top.next++];
        const char* name = top.read.names.data() + raw.offset;
        const DirEntry entry{name, raw.length, raw.isFolder};
        m_visitor.Entry(top.folder, entry);
        m_visitor.Pump();
        if (m_visitor.Cancelled())
            return false;
        if (!raw.isFolder || name[0] == '.' || !m_options.subFolders)
            continue;
        const ReadTicket ticket =
            m_ahead ? m_ahead->TicketFor(top.read.children, top.ahead, top.base + std::uint32_t(top.next - 1)) : 0;
        const int fd = FdOf(top.read.folder);
        // The system path is joined from the raw bytes, so folders whose names
        // are not valid UTF-8 are entered too.
        QByteArray childPath = ChildSystemPath(top.path, name, raw.length);
        if (!WalkEnters(fd, name, childPath, m_checkDevice, m_device, m_options.skipped)) {
            if (ticket != 0)
                m_ahead->Drop(ticket);
            continue;
        }
        QString child = JoinFolderBytes(top.folder, name, raw.length);
        openFrame(std::move(child), std::move(childPath), raw.offset, raw.length, ticket); // `top` is not used after this
    }
    return true;
}

} // namespace

bool WalkFolder(const QString& folder, const WalkOptions& options, WalkVisitor& visitor)
{
    LiveWalk walk(folder, options, visitor);
    return walk.run(folder);
}
