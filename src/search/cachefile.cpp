#include "search/cachefile.h"

#include "core/pathbytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace {

constexpr char kMagic[8] = {'S', 'H', 'F', 'C', 'A', 'C', 'H', 'E'};
constexpr std::uint32_t kVersion = 3;
constexpr std::size_t kHeaderSize = 32; // magic, version, uid, payload size, checksum

std::uint64_t checksumOf(const char* data, std::size_t size)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ size;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 29;
    }
    for (; at < size; ++at)
        h = (h ^ static_cast<unsigned char>(data[at])) * 0x100000001B3ULL;
    return h ^ (h >> 32);
}

class Writer {
public:
    QByteArray out;
    std::uint64_t entries = 0;
    /** The file's number of each test id of the cache; 0: not written. */
    std::vector<std::uint32_t> numbers;

    template <typename T> void put(T value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void varint(std::uint64_t value)
    {
        while (value >= 0x80) {
            out.append(char(value | 0x80));
            value >>= 7;
        }
        out.append(char(value));
    }

    void node(const CacheNode& n)
    {
        put<std::uint8_t>(std::uint8_t((n.known ? 1 : 0) | (n.racy ? 2 : 0)));
        if (!n.known)
            return;
        const FolderLook& l = n.look;
        put(l.device);
        put(l.inode);
        put(l.mtimeSec);
        put(l.mtimeNsec);
        put(l.ctimeSec);
        put(l.ctimeNsec);
        put(l.fsType);
        put(l.fsId);
        entries += n.count;
        varint(n.count);
        varint(n.namesSize);
        out.append(n.names, qsizetype(n.blockSize()));
        std::size_t memos = 0;
        for (const CacheMemo& memo : n.memos)
            memos += memo.test < numbers.size() && numbers[memo.test] != 0 ? 1 : 0;
        varint(memos);
        for (const CacheMemo& memo : n.memos) {
            if (memo.test >= numbers.size() || numbers[memo.test] == 0)
                continue;
            varint(numbers[memo.test]);
            varint(memo.passed.size());
            std::uint32_t next = 0; // ascending, each as the step from the one after the last
            for (const std::uint32_t index : memo.passed) {
                varint(index - next);
                next = index + 1;
            }
        }
        varint(n.children.size());
    }

    /** A tree, depth first without recursion: a node, then each child's entry index and tree. */
    void tree(const CacheNode& root)
    {
        std::vector<std::pair<const CacheNode*, std::size_t>> stack;
        node(root);
        stack.emplace_back(&root, 0);
        while (!stack.empty()) {
            const CacheNode* parent = stack.back().first;
            const std::size_t i = stack.back().second++;
            if (i == parent->children.size()) {
                stack.pop_back();
                continue;
            }
            const CacheChild& child = parent->children[i];
            varint(child.index);
            node(*child.node);
            stack.emplace_back(child.node.get(), 0);
        }
    }
};

/** Reads what Writer wrote, checking every step; any fault makes ok false. */
class Reader {
public:
    Reader(const char* data, std::size_t size) : m_at(data), m_end(data + size) {}
    bool ok = true;
    std::uint32_t tests = 0;   // tests the file names (numbered from 1)
    std::uint64_t entriesLeft = 0;
    std::uint64_t blockBytes = 0; // the nodes' name blocks, summed

    template <typename T> T get()
    {
        T value {};
        if (std::size_t(m_end - m_at) < sizeof value) {
            ok = false;
            return value;
        }
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    std::uint64_t varint()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && ok; shift += 7) {
            if (m_at == m_end)
                break;
            const auto b = static_cast<unsigned char>(*m_at++);
            value |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return value;
        }
        ok = false;
        return 0;
    }
    const char* bytes(std::size_t n)
    {
        if (std::size_t(m_end - m_at) < n) {
            ok = false;
            return nullptr;
        }
        const char* at = m_at;
        m_at += n;
        return at;
    }
    bool atEnd() const { return m_at == m_end; }
    std::size_t left() const { return std::size_t(m_end - m_at); }

    /** One node; childCount gets how many children follow, offsets the entries' name offsets. */
    bool node(CacheNode& n, std::uint64_t& childCount, std::vector<std::uint32_t>& offsets)
    {
        const auto flags = get<std::uint8_t>();
        childCount = 0;
        offsets.clear();
        if (!ok || flags > 3)
            return ok = false;
        n.known = flags & 1;
        n.racy = flags & 2;
        if (!n.known)
            return ok;
        FolderLook& l = n.look;
        l.device = get<std::uint64_t>();
        l.inode = get<std::uint64_t>();
        l.mtimeSec = get<std::int64_t>();
        l.mtimeNsec = get<std::uint32_t>();
        l.ctimeSec = get<std::int64_t>();
        l.ctimeNsec = get<std::uint32_t>();
        l.fsType = get<std::uint64_t>();
        l.fsId = get<std::uint64_t>();
        const std::uint64_t count = varint();
        const std::uint64_t size = varint();
        // Each name has a byte and its NUL at least.
        if (!ok || count > entriesLeft || size > left() || count * 2 > size || size >= (1ULL << 32))
            return ok = false;
        const char* blob = bytes(size);
        const auto* bits = reinterpret_cast<const unsigned char*>(bytes((count + 7) / 8));
        if (!blob || !bits || std::memchr(blob, '/', size)) // no name holds one
            return ok = false;
        const char* at = blob;
        const char* end = blob + size;
        offsets.reserve(std::size_t(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto* nul = static_cast<const char*>(std::memchr(at, '\0', std::size_t(end - at)));
            if (!nul || nul == at)
                return ok = false;
            offsets.push_back(std::uint32_t(at - blob));
            const bool folder = bits[i / 8] & (1 << (i % 8));
            n.subFolders += folder && at[0] != '.' ? 1 : 0;
            at = nul + 1;
        }
        if (at != end || (count % 8 != 0 && (bits[count / 8] >> (count % 8)) != 0))
            return ok = false;
        entriesLeft -= count;
        blockBytes += size + (count + 7) / 8;
        n.names = blob;
        n.namesSize = std::uint32_t(size);
        n.count = std::uint32_t(count);
        const std::uint64_t memos = varint();
        if (!ok || memos > CacheNode::kMemosPerFolder)
            return ok = false;
        for (std::uint64_t m = 0; m < memos; ++m) {
            const std::uint64_t test = varint();
            const std::uint64_t passed = varint();
            if (!ok || test == 0 || test > tests || passed > count)
                return ok = false;
            for (const CacheMemo& other : n.memos) {
                if (other.test == test)
                    return ok = false;
            }
            CacheMemo& memo = n.memos.emplace_back();
            memo.test = std::uint32_t(test);
            memo.passed.resize(std::size_t(passed));
            std::uint64_t next = 0;
            for (std::uint32_t& index : memo.passed) {
                next += varint();
                if (!ok || next >= count)
                    return ok = false;
                index = std::uint32_t(next++);
            }
        }
        childCount = varint();
        return ok = ok && childCount <= n.subFolders;
    }

    /** A tree as Writer::tree wrote it. */
    bool tree(CacheNode& root)
    {
        struct Open {
            CacheNode* node;
            std::uint64_t left;
            std::int64_t lastIndex;
            std::vector<std::uint32_t> offsets;
        };
        std::vector<Open> stack;
        std::uint64_t children = 0;
        std::vector<std::uint32_t> offsets;
        if (!node(root, children, offsets))
            return false;
        root.children.reserve(std::size_t(children));
        stack.push_back({&root, children, -1, std::move(offsets)});
        while (!stack.empty()) {
            Open& top = stack.back();
            if (top.left == 0) {
                stack.pop_back();
                continue;
            }
            --top.left;
            const std::uint64_t index = varint();
            CacheNode* parent = top.node;
            // Children come by ascending index, each a folder entry not beginning with ".".
            if (!ok || std::int64_t(index) <= top.lastIndex || index >= parent->count || !parent->isFolder(std::uint32_t(index))
                || parent->names[top.offsets[index]] == '.')
                return ok = false;
            top.lastIndex = std::int64_t(index);
            CacheChild& child = parent->children.emplace_back();
            child.index = std::uint32_t(index);
            child.offset = top.offsets[index];
            child.node = std::make_unique<CacheNode>();
            CacheNode* raw = child.node.get();
            if (!node(*raw, children, offsets))
                return false;
            raw->children.reserve(std::size_t(children));
            stack.push_back({raw, children, -1, std::move(offsets)}); // `top` is not used after this
            offsets = {};
        }
        return ok;
    }

private:
    const char* m_at;
    const char* m_end;
};

/** Moves the names of every node below roots into one block of their size (the file's bytes can go). */
std::unique_ptr<char[]> gatherNames(std::vector<LoadedCacheFile::Root>& roots, std::uint64_t bytes)
{
    auto block = std::make_unique_for_overwrite<char[]>(std::size_t(bytes) + 1);
    std::size_t at = 0;
    std::vector<CacheNode*> stack;
    for (auto& root : roots) {
        stack.push_back(root.node.get());
        while (!stack.empty()) {
            CacheNode* n = stack.back();
            stack.pop_back();
            if (n->known) {
                std::memcpy(block.get() + at, n->names, n->blockSize());
                n->names = block.get() + at;
                at += n->blockSize();
            }
            for (CacheChild& child : n->children)
                stack.push_back(child.node.get());
        }
    }
    return block;
}

} // namespace

QByteArray SerialiseCacheFile(const std::vector<CacheFileRoot>& roots, const std::vector<QByteArray>& testKeys)
{
    Writer w;
    w.out.reserve(1 << 20);
    // The tests some memo uses, numbered from 1 in the order of their ids.
    w.numbers.assign(testKeys.size(), 0);
    std::vector<char> used(testKeys.size(), 0);
    for (const CacheFileRoot& root : roots) {
        std::vector<const CacheNode*> stack {root.node};
        while (!stack.empty()) {
            const CacheNode* n = stack.back();
            stack.pop_back();
            for (const CacheMemo& memo : n->memos) {
                if (n->known && memo.test > 0 && memo.test < used.size())
                    used[memo.test] = 1;
            }
            for (const CacheChild& child : n->children)
                stack.push_back(child.node.get());
        }
    }
    w.put<std::uint64_t>(0); // the number of entries, known at the end
    std::uint32_t written = 0;
    for (std::size_t id = 1; id < testKeys.size(); ++id)
        written += used[id] ? 1 : 0;
    w.put<std::uint32_t>(written);
    written = 0;
    for (std::size_t id = 1; id < testKeys.size(); ++id) {
        if (!used[id])
            continue;
        w.numbers[id] = ++written;
        w.put<std::uint32_t>(std::uint32_t(testKeys[id].size()));
        w.out.append(testKeys[id]);
    }
    w.put<std::uint32_t>(std::uint32_t(roots.size()));
    for (const CacheFileRoot& root : roots) {
        w.out.append(root.key);
        w.put<std::uint32_t>(std::uint32_t(root.path.size()));
        w.out.append(root.path);
        w.tree(*root.node);
    }
    std::memcpy(w.out.data(), &w.entries, 8);
    return CacheFileHeader(w.out.constData(), std::size_t(w.out.size())) + w.out;
}

QByteArray CacheFileHeader(const char* payload, std::size_t size)
{
    QByteArray header(qsizetype(kHeaderSize), '\0');
    char* h = header.data();
    std::memcpy(h, kMagic, 8);
    const std::uint32_t uid = ::geteuid();
    const std::uint64_t size64 = size;
    const std::uint64_t sum = checksumOf(payload, size);
    std::memcpy(h + 8, &kVersion, 4);
    std::memcpy(h + 12, &uid, 4);
    std::memcpy(h + 16, &size64, 8);
    std::memcpy(h + 24, &sum, 8);
    return header;
}

bool ParseCacheFile(const char* data, std::size_t dataSize, LoadedCacheFile& out)
{
    if (dataSize < kHeaderSize || std::memcmp(data, kMagic, 8) != 0)
        return false;
    Reader header(data + 8, kHeaderSize - 8);
    const auto version = header.get<std::uint32_t>();
    const auto uid = header.get<std::uint32_t>();
    const auto size = header.get<std::uint64_t>();
    const auto sum = header.get<std::uint64_t>();
    const char* payload = data + kHeaderSize;
    if (version != kVersion || uid != ::geteuid() || size != std::uint64_t(dataSize - kHeaderSize)
        || sum != checksumOf(payload, std::size_t(size)))
        return false;
    return ParseCachePayload(payload, std::size_t(size), out);
}

bool ParseCachePayload(const char* payload, std::size_t size, LoadedCacheFile& out)
{
    out = LoadedCacheFile();
    Reader in(payload, size);
    in.entriesLeft = in.get<std::uint64_t>();
    in.tests = in.get<std::uint32_t>();
    if (!in.ok || in.entriesLeft > size / 2 || in.tests > size)
        return false;
    out.testKeys.emplace_back();
    for (std::uint32_t i = 1; i <= in.tests; ++i) {
        const auto length = in.get<std::uint32_t>();
        const char* key = in.ok ? in.bytes(length) : nullptr;
        if (!key || length == 0)
            return false;
        out.testKeys.emplace_back(key, qsizetype(length));
        for (std::uint32_t j = 1; j < i; ++j) {
            if (out.testKeys[j] == out.testKeys.back())
                return false;
        }
    }
    const auto count = in.get<std::uint32_t>();
    if (!in.ok || count > size)
        return false;
    for (std::uint32_t i = 0; in.ok && i < count; ++i) {
        const char* key = in.bytes(16);
        const auto length = in.get<std::uint32_t>();
        const char* path = in.ok ? in.bytes(length) : nullptr;
        if (!key || !path || length == 0 || std::memchr(path, '\0', length))
            return false;
        LoadedCacheFile::Root root{QByteArray(key, 16), QByteArray(path, qsizetype(length)),
                                   std::make_unique<CacheNode>()};
        for (const auto& other : out.roots) {
            if (other.key == root.key)
                return false;
        }
        if (!in.tree(*root.node))
            return false;
        out.roots.push_back(std::move(root));
    }
    if (!in.ok || !in.atEnd())
        return false;
    out.names = gatherNames(out.roots, in.blockBytes);
    out.namesSize = std::size_t(in.blockBytes);
    return true;
}

int OpenCacheFolder(const QString& file, bool create, QByteArray* name, QString* why, bool* missing)
{
    if (missing)
        *missing = false;
    const QByteArray path = PathToBytes(file);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || slash + 1 == path.size()) {
        *why = QStringLiteral("The folder cache's file needs a folder of its own.");
        return -1;
    }
    *name = path.mid(slash + 1);
    const QByteArray folder = path.left(slash);
    if (create && ::mkdir(folder.constData(), 0700) != 0 && errno == ENOENT) {
        const qsizetype up = folder.lastIndexOf('/');
        if (up > 0)
            ::mkdir(folder.left(up).constData(), 0700);
        ::mkdir(folder.constData(), 0700);
    }
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT;
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        *why = QStringLiteral("The folder of the folder cache is not the user's own, or others may write it.");
        return -1;
    }
    return fd;
}

bool ReadCacheFile(int dirFd, const QByteArray& name, std::unique_ptr<char[]>& data, std::size_t& size)
{
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
              && st.st_size >= qint64(kHeaderSize) && st.st_size < (qint64(1) << 32);
    if (ok) {
        size = std::size_t(st.st_size);
        data = std::make_unique_for_overwrite<char[]>(size);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, data.get() + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // cut short meanwhile: the header's size tells
            got += std::size_t(n);
        }
        size = got;
    }
    ::close(fd);
    if (!ok)
        data.reset();
    return ok;
}

bool WriteCacheFile(int dirFd, const QByteArray& name, const QByteArray& data, QString* error)
{
    const QByteArray temporary = name + ".new-" + QByteArray::number(qint64(::getpid()));
    ::unlinkat(dirFd, temporary.constData(), 0); // left by an earlier run that ended meanwhile
    const int fd = ::openat(dirFd, temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char* at = data.constData();
    std::size_t left = std::size_t(data.size());
    int fault = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fault = n < 0 ? errno : ENOSPC;
            break;
        }
        at += n;
        left -= std::size_t(n);
    }
    if (::close(fd) != 0 && fault == 0)
        fault = errno;
    if (fault == 0 && ::renameat(dirFd, temporary.constData(), dirFd, name.constData()) != 0)
        fault = errno;
    if (fault != 0) {
        ::unlinkat(dirFd, temporary.constData(), 0);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(fault));
        return false;
    }
    return true;
}
