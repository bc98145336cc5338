#include "search/foldercache.h"

#include "core/pathbytes.h"
#include "core/savefile.h"
#include "search/folderread.h"
#include "search/namematcher.h"

#include <QDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

/** A folder's identity and change stamp. */
struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t mtimeSec = 0;
    std::int64_t ctimeSec = 0;
    std::uint32_t mtimeNsec = 0;
    std::uint32_t ctimeNsec = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const struct stat& st)
{
    Stamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    s.ctimeSec = st.st_ctim.tv_sec;
    s.ctimeNsec = static_cast<std::uint32_t>(st.st_ctim.tv_nsec);
    return s;
}

std::int64_t nanoseconds(std::int64_t sec, std::int64_t nsec)
{
    return sec * 1'000'000'000LL + nsec;
}

/** One remembered folder. */
struct Node {
    Stamp stamp;
    bool known = false;         // names and entries hold the folder as last read
    bool racy = false;          // read while its stamp was new: read it again
    std::uint32_t subFolders = 0; // the entries that are folders not beginning with "."
    /**
     * The entries' names, each NUL-terminated, and the entries: the node's own
     * (ownNames, ownEntries) once it was read, else in the file read at the start.
     */
    const char* names = "";
    std::uint32_t namesSize = 0;
    const RawEntry* entries = nullptr;
    std::uint32_t count = 0;
    std::string ownNames;
    std::vector<RawEntry> ownEntries;
    /** The folder's text as walks of generation textGeneration (Root) formed it. */
    QString text;
    std::uint32_t textGeneration = 0;
    /** Searches that walked the node (counted up to 2). */
    std::uint8_t searches = 0;
    /**
     * The entries' match keys (AsciiTermBytes), made at the second search
     * that walks the node (a single search would only pay for them): key i is keys[keyAt[i], keyAt[i + 1]), none when
     * keyAt[i] has kNoKey set. Empty until then.
     */
    std::string keys;
    std::vector<std::uint32_t> keyAt;
    static constexpr std::uint32_t kNoKey = 0x8000'0000;
    /**
     * The entries that passed the visitors' entry test numbered wantedFor
     * (Impl::testIds; 0: none), by index ascending, as long as the entries
     * stay as they are.
     */
    std::uint32_t wantedFor = 0;
    std::vector<std::uint32_t> wanted;
    /** The texts of those entries (JoinFolder of text and name), made with text (same generation); else empty. */
    std::vector<QString> wantedTexts;

    void makeKeys()
    {
        keyAt.resize(count + 1);
        std::string key;
        for (std::uint32_t i = 0; i < count; ++i) {
            const bool made = AsciiTermBytes(names + entries[i].offset, entries[i].length, key);
            keyAt[i] = std::uint32_t(keys.size()) | (made ? 0 : kNoKey);
            if (made)
                keys += key;
        }
        keyAt[count] = std::uint32_t(keys.size());
        keys.shrink_to_fit();
    }
    /** The remembered sub-folders, by the index of their entry, ascending. */
    std::vector<std::pair<std::uint32_t, std::unique_ptr<Node>>> children;

    void take(std::string&& newNames, std::vector<RawEntry>&& newEntries)
    {
        ownNames = std::move(newNames);
        ownEntries = std::move(newEntries);
        names = ownNames.data();
        namesSize = static_cast<std::uint32_t>(ownNames.size());
        entries = ownEntries.data();
        count = static_cast<std::uint32_t>(ownEntries.size());
        std::string().swap(keys);
        std::vector<std::uint32_t>().swap(keyAt);
        wantedFor = 0;
        std::vector<std::uint32_t>().swap(wanted);
        std::vector<QString>().swap(wantedTexts);
    }

    void forget()
    {
        known = racy = false;
        subFolders = 0;
        take({}, {});
        ownNames.shrink_to_fit();
        children.clear();
        children.shrink_to_fit();
    }

    std::string_view name(std::uint32_t index) const
    {
        return {names + entries[index].offset, entries[index].length};
    }
};

/** The cache file, mapped while the cache lives (loaded nodes' names lie in it). */
struct Mapping {
    void* at = nullptr;
    std::size_t size = 0;
    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping()
    {
        if (at)
            ::munmap(at, size);
    }
    const char* data() const { return static_cast<const char*>(at); }
};

struct Root {
    std::mutex mutex; // held by the walk of this folder
    Node node;
    std::uint64_t lastUse = 0; // when it was last walked (Impl::uses)
    QByteArray path;           // the path it was last walked by
    QString text;              // the folder text it was last walked by
    std::uint32_t textGeneration = 1; // counts the changes of text (Node::text)
};

/** The key of a starting folder: its identity, so that every path to it shares one tree. */
QByteArray rootKey(const struct stat& st)
{
    const std::uint64_t id[2] = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    return QByteArray(reinterpret_cast<const char*>(id), sizeof id);
}

/** At most this many starting folders are kept; the ones walked longest ago go first. */
constexpr std::size_t kMaxRoots = 64;

timespec coarseNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// ---- the file ----

constexpr char kMagic[8] = {'S', 'H', 'F', 'C', 'A', 'C', 'H', 'E'};
constexpr std::uint32_t kVersion = 2;
constexpr qsizetype kHeaderSize = 32; // magic, version, uid, payload size, checksum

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
    /** The file's number of each entry test (Impl::testIds) the nodes remember; absent: not written. */
    std::unordered_map<std::uint32_t, std::uint32_t> testNumbers;
    template <typename T> void put(T value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void varint(std::uint64_t value)
    {
        while (value >= 0x80) {
            out.append(char(value | 0x80));
            value >>= 7;
        }
        out.append(char(value));
    }

    void node(const Node& n)
    {
        put<std::uint8_t>(std::uint8_t((n.known ? 1 : 0) | (n.racy ? 2 : 0)));
        if (!n.known)
            return;
        put(n.stamp.device);
        put(n.stamp.inode);
        put(n.stamp.mtimeSec);
        put(n.stamp.mtimeNsec);
        put(n.stamp.ctimeSec);
        put(n.stamp.ctimeNsec);
        entries += n.count;
        varint(n.count);
        varint(n.namesSize);
        out.append(n.names, n.namesSize);
        const qsizetype bits = out.size();
        out.append(qsizetype((n.count + 7) / 8), '\0');
        for (std::uint32_t i = 0; i < n.count; ++i) {
            if (n.entries[i].isFolder)
                out[bits + i / 8] = char(out[bits + i / 8] | (1 << (i % 8)));
        }
        const auto test = testNumbers.find(n.wantedFor);
        if (n.wantedFor == 0 || test == testNumbers.end()) {
            varint(0);
        } else { // the entries that passed it: ascending, each as the step from the one before
            varint(test->second);
            varint(n.wanted.size());
            std::uint32_t next = 0;
            for (const std::uint32_t index : n.wanted) {
                varint(index - next);
                next = index + 1;
            }
        }
        varint(n.children.size());
    }

    /** A tree, depth first without recursion: a node, then each child's entry index and tree. */
    void tree(const Node& root)
    {
        std::vector<std::pair<const Node*, std::size_t>> stack;
        node(root);
        stack.emplace_back(&root, 0);
        while (!stack.empty()) {
            const Node* parent = stack.back().first;
            const std::size_t i = stack.back().second++;
            if (i == parent->children.size()) {
                stack.pop_back();
                continue;
            }
            const auto& [index, child] = parent->children[i];
            varint(index);
            node(*child);
            stack.emplace_back(child.get(), 0);
        }
    }
};

/** Reads what Writer wrote, checking every step; any fault makes ok false. */
class Reader {
public:
    Reader(const char* data, std::size_t size) : m_at(data), m_end(data + size) {}
    bool ok = true;
    std::uint32_t tests = 0; // entry tests the file names (numbered from 1)
    /** Where the entries of the nodes read go (room for `room` of them). */
    RawEntry* arena = nullptr;
    std::uint64_t room = 0;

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
        for (int shift = 0; shift < 64; shift += 7) {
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

    /** One node; childCount gets how many children follow. */
    bool node(Node& n, std::uint64_t& childCount)
    {
        const auto flags = get<std::uint8_t>();
        childCount = 0;
        if (!ok || flags > 3)
            return ok = false;
        n.known = flags & 1;
        n.racy = flags & 2;
        if (!n.known)
            return ok;
        n.stamp.device = get<std::uint64_t>();
        n.stamp.inode = get<std::uint64_t>();
        n.stamp.mtimeSec = get<std::int64_t>();
        n.stamp.mtimeNsec = get<std::uint32_t>();
        n.stamp.ctimeSec = get<std::int64_t>();
        n.stamp.ctimeNsec = get<std::uint32_t>();
        const std::uint64_t count = varint();
        const std::uint64_t size = varint();
        // Each name has a byte and its NUL at least.
        if (!ok || count > room || size > left() || count * 2 > size || size >= (1ULL << 32))
            return ok = false;
        const char* blob = bytes(size);
        const auto* bits = reinterpret_cast<const unsigned char*>(bytes((count + 7) / 8));
        if (!blob || !bits)
            return ok = false;
        RawEntry* entries = arena;
        const char* at = blob;
        const char* end = blob + size;
        if (std::memchr(blob, '/', size)) // no name holds one
            return ok = false;
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto* nul = static_cast<const char*>(std::memchr(at, '\0', std::size_t(end - at)));
            if (!nul || nul == at)
                return ok = false;
            const bool folder = bits[i / 8] & (1 << (i % 8));
            entries[i] = RawEntry{std::uint32_t(at - blob), std::uint32_t(nul - at), folder};
            n.subFolders += folder && at[0] != '.' ? 1 : 0;
            at = nul + 1;
        }
        if (at != end)
            return ok = false;
        arena += count;
        room -= count;
        n.names = blob;
        n.namesSize = std::uint32_t(size);
        n.entries = entries;
        n.count = std::uint32_t(count);
        n.wantedFor = std::uint32_t(varint());
        if (n.wantedFor > tests)
            return ok = false;
        if (n.wantedFor != 0) {
            const std::uint64_t wanted = varint();
            if (!ok || wanted > count)
                return ok = false;
            n.wanted.resize(std::size_t(wanted));
            std::uint64_t next = 0;
            for (std::uint32_t& index : n.wanted) {
                next += varint();
                if (next >= count)
                    return ok = false;
                index = std::uint32_t(next++);
            }
        }
        childCount = varint();
        return ok = ok && childCount <= count;
    }

    /** A tree as Writer::tree wrote it. */
    bool tree(Node& root)
    {
        struct Open {
            Node* node;
            std::uint64_t left;
            std::int64_t lastIndex;
        };
        std::vector<Open> stack;
        std::uint64_t children = 0;
        if (!node(root, children))
            return false;
        root.children.reserve(std::size_t(children));
        stack.push_back({&root, children, -1});
        while (!stack.empty()) {
            Open& top = stack.back();
            if (top.left == 0) {
                stack.pop_back();
                continue;
            }
            --top.left;
            const std::uint64_t index = varint();
            Node* parent = top.node;
            // Children come by ascending index, each a folder entry not beginning with ".".
            if (!ok || std::int64_t(index) <= top.lastIndex || index >= parent->count
                || !parent->entries[index].isFolder || parent->name(std::uint32_t(index))[0] == '.')
                return ok = false;
            top.lastIndex = std::int64_t(index);
            auto child = std::make_unique<Node>();
            Node* raw = child.get();
            parent->children.emplace_back(std::uint32_t(index), std::move(child));
            if (!node(*raw, children))
                return false;
            raw->children.reserve(std::size_t(children));
            stack.push_back({raw, children, -1}); // `top` is not used after this
        }
        return ok;
    }

private:
    const char* m_at;
    const char* m_end;
};

/** The file mapped when it is a plain file of ours; null otherwise. */
std::unique_ptr<Mapping> mapOwnFile(const QString& file)
{
    const QByteArray path = PathToBytes(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<Mapping> mapping;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && st.st_size >= kHeaderSize && st.st_size < (qint64(1) << 32)) {
        void* at = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (at != MAP_FAILED) {
            mapping = std::make_unique<Mapping>();
            mapping->at = at;
            mapping->size = std::size_t(st.st_size);
        }
    }
    ::close(fd);
    return mapping;
}

/** Makes the cache file's folder (and a missing parent), readable by the user only. */
void makeFolderFor(const QString& file)
{
    const QByteArray path = PathToBytes(file);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return;
    const QByteArray folder = path.left(slash);
    if (::mkdir(folder.constData(), 0700) == 0 || errno != ENOENT)
        return;
    const qsizetype up = folder.lastIndexOf('/');
    if (up > 0)
        ::mkdir(folder.left(up).constData(), 0700);
    ::mkdir(folder.constData(), 0700);
}

} // namespace

// ---- the cache ----

struct FolderCache::Impl {
    QString file;
    std::mutex mutex; // the roots, the file
    // What the nodes read from the file point into (kept while the cache lives).
    std::unique_ptr<Mapping> mapping;
    std::unique_ptr<RawEntry[]> loadedEntries;
    std::map<QByteArray, std::shared_ptr<Root>> roots;
    bool loadTried = false;
    bool loaded = false;
    std::atomic<bool> dirty {false};
    std::atomic<qint64> read {0};
    std::atomic<qint64> reused {0};
    std::uint64_t uses = 0; // walks begun
    /** The visitors' entry tests (EntryTestName) met so far, numbered from 1. */
    std::map<QByteArray, std::uint32_t> testIds;

    std::uint32_t testId(const QByteArray& name)
    {
        if (name.isEmpty())
            return 0;
        const auto [it, added] = testIds.emplace(name, std::uint32_t(testIds.size() + 1));
        return it->second;
    }
    std::function<timespec()> clock = coarseNow;

    /** Drops the starting folders that are gone, then the oldest beyond kMaxRoots. */
    void pruneRoots()
    {
        for (auto it = roots.begin(); it != roots.end();) {
            struct stat st {};
            const bool there = ::stat(it->second->path.constData(), &st) == 0 && S_ISDIR(st.st_mode)
                               && rootKey(st) == it->first;
            it = there ? std::next(it) : roots.erase(it);
        }
        while (roots.size() > kMaxRoots) {
            auto oldest = std::min_element(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
                return a.second->lastUse < b.second->lastUse;
            });
            roots.erase(oldest);
        }
    }

    void loadOnce()
    {
        if (loadTried)
            return;
        loadTried = true;
        if (file.isEmpty())
            return;
        mapping = mapOwnFile(file);
        loaded = mapping && parse(mapping->data(), mapping->size);
        if (!loaded) {
            roots.clear();
            testIds.clear();
            loadedEntries.reset();
            mapping.reset();
        }
    }

    bool parse(const char* data, std::size_t dataSize)
    {
        if (dataSize < std::size_t(kHeaderSize) || std::memcmp(data, kMagic, 8) != 0)
            return false;
        Reader header(data + 8, kHeaderSize - 8);
        const auto version = header.get<std::uint32_t>();
        const auto uid = header.get<std::uint32_t>();
        const auto size = header.get<std::uint64_t>();
        const auto sum = header.get<std::uint64_t>();
        const char* payload = data + kHeaderSize;
        if (version != kVersion || uid != ::geteuid() || size != std::uint64_t(dataSize - kHeaderSize)
            || sum != checksumOf(payload, size))
            return false;
        Reader in(payload, size);
        const auto entries = in.get<std::uint64_t>();
        if (!in.ok || entries > size / 2)
            return false;
        loadedEntries = std::make_unique_for_overwrite<RawEntry[]>(std::size_t(entries));
        in.arena = loadedEntries.get();
        in.room = entries;
        // The entry tests, numbered as testIds numbers them (the map is empty still).
        in.tests = in.get<std::uint32_t>();
        if (!in.ok || in.tests > size)
            return false;
        for (std::uint32_t i = 1; i <= in.tests; ++i) {
            const auto length = in.get<std::uint32_t>();
            const char* name = in.ok ? in.bytes(length) : nullptr;
            if (!name || length == 0 || !testIds.emplace(QByteArray(name, length), i).second)
                return false;
        }
        const auto count = in.get<std::uint32_t>();
        for (std::uint32_t i = 0; in.ok && i < count; ++i) {
            const char* key = in.bytes(16);
            const auto length = in.get<std::uint32_t>();
            const char* path = in.ok ? in.bytes(length) : nullptr;
            if (!key || !path || length == 0 || std::memchr(path, '\0', length))
                return false;
            auto root = std::make_shared<Root>();
            root->path = QByteArray(path, length);
            if (!in.tree(root->node))
                return false;
            root->lastUse = i; // the file keeps them oldest first
            roots[QByteArray(key, 16)] = std::move(root);
        }
        return in.ok && in.atEnd();
    }

    /** The entry tests the nodes remember, numbered from 1 for the file. */
    void writeTests(Writer& w)
    {
        std::vector<bool> used(testIds.size() + 1);
        for (const auto& [key, root] : roots) {
            std::lock_guard lock(root->mutex);
            std::vector<const Node*> stack {&root->node};
            while (!stack.empty()) {
                const Node* n = stack.back();
                stack.pop_back();
                if (n->known && n->wantedFor < used.size())
                    used[n->wantedFor] = true;
                for (const auto& child : n->children)
                    stack.push_back(child.second.get());
            }
        }
        used[0] = false;
        std::vector<const QByteArray*> written;
        for (const auto& [name, id] : testIds) {
            if (used[id]) {
                written.push_back(&name);
                w.testNumbers[id] = std::uint32_t(written.size());
            }
        }
        w.put<std::uint32_t>(std::uint32_t(written.size()));
        for (const QByteArray* name : written) {
            w.put<std::uint32_t>(std::uint32_t(name->size()));
            w.out.append(*name);
        }
    }

    QByteArray serialise()
    {
        Writer w;
        w.out.reserve(1 << 20);
        std::vector<std::pair<const QByteArray*, Root*>> byUse;
        for (const auto& [path, root] : roots)
            byUse.emplace_back(&path, root.get());
        std::sort(byUse.begin(), byUse.end(),
                  [](const auto& a, const auto& b) { return a.second->lastUse < b.second->lastUse; });
        w.put<std::uint64_t>(0); // the number of entries, known at the end
        writeTests(w);
        w.put<std::uint32_t>(std::uint32_t(byUse.size()));
        for (const auto& [key, root] : byUse) {
            std::lock_guard lock(root->mutex);
            w.out.append(*key);
            w.put<std::uint32_t>(std::uint32_t(root->path.size()));
            w.out.append(root->path);
            w.tree(root->node);
        }
        std::memcpy(w.out.data(), &w.entries, 8);
        QByteArray file(kHeaderSize, '\0');
        char* h = file.data();
        std::memcpy(h, kMagic, 8);
        const std::uint32_t uid = ::geteuid();
        const std::uint64_t size = std::uint64_t(w.out.size());
        const std::uint64_t sum = checksumOf(w.out.constData(), size);
        std::memcpy(h + 8, &kVersion, 4);
        std::memcpy(h + 12, &uid, 4);
        std::memcpy(h + 16, &size, 8);
        std::memcpy(h + 24, &sum, 8);
        file.append(w.out);
        return file;
    }
};

namespace {

/** One folder being walked through the cache. */
struct CachedFrame {
    Node* node = nullptr;
    QString folder;
    std::size_t pathLength = 0; // the folder's system path: CachedWalk::m_path up to this
    std::size_t next = 0;
    std::size_t child = 0; // where the next sub-folder lies in node->children
    /** How the visitor's entry test is met: not at all, by node->wanted, or by making it. */
    enum class Test { None, Use, Make } test = Test::None;
    std::size_t wantedAt = 0; // the next of node->wanted (Use)
    bool skips = false;       // (Use) every sub-folder entry has its child node: others need no look
    int fd = -1;           // open while its sub-folders are walked (first levels only)

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

/**
 * A walk through the cache: the same steps as WalkFolder's, each folder's
 * entries taken from its node when its stamp shows no change, else read
 * (and remembered).
 */
class CachedWalk {
public:
    CachedWalk(FolderCache::Impl& cache, const WalkOptions& options, WalkVisitor& visitor,
               std::uint32_t testId)
        : m_cache(cache), m_options(options), m_visitor(visitor), m_keys(visitor.WantsMatchKeys()),
          m_testId(testId)
    {
    }
    ~CachedWalk()
    {
        for (CachedFrame& frame : m_frames)
            frame.close();
    }

    /** Walks folder (path), a folder whose look is st. */
    bool run(Node& root, const QString& folder, const QByteArray& path, const struct stat& st,
             std::uint32_t textGeneration)
    {
        m_textGeneration = textGeneration;
        if (root.textGeneration != m_textGeneration)
            setText(root, folder);
        m_checkDevice = m_options.sameFileSystem;
        m_device = st.st_dev;
        m_path.assign(path.constData(), std::size_t(path.size()));
        if (!enter(root, folder, -1, nullptr, &st))
            return true;
        while (m_depth > 0) {
            CachedFrame& top = m_frames[m_depth - 1];
            Node& node = *top.node;
            if (top.next >= node.count) {
                const CachedFrame::Test test = top.test;
                if (test == CachedFrame::Test::Make) {
                    node.wantedFor = m_testId;
                    node.wanted.shrink_to_fit();
                    m_cache.dirty = true; // the file keeps it
                }
                top.close();
                --m_depth;
                if (test != CachedFrame::Test::None) { // entries may have been passed over
                    m_visitor.Pump();
                    if (m_visitor.Cancelled())
                        return false;
                }
                continue;
            }
            if (top.test == CachedFrame::Test::Use && top.skips) {
                // Only the entries that passed and the sub-folders need a look.
                const std::size_t wanted = top.wantedAt < node.wanted.size() ? node.wanted[top.wantedAt] : node.count;
                while (top.child < node.children.size() && node.children[top.child].first < top.next)
                    ++top.child;
                const std::size_t sub = m_options.subFolders && top.child < node.children.size()
                                            ? node.children[top.child].first
                                            : node.count;
                top.next = std::max(top.next, std::min(wanted, sub));
                if (top.next >= node.count)
                    continue;
            }
            const auto index = static_cast<std::uint32_t>(top.next++);
            const RawEntry raw = node.entries[index];
            const char* name = node.names + raw.offset;
            bool give = true;
            const QString* text = nullptr;
            if (top.test == CachedFrame::Test::Use) {
                give = top.wantedAt < node.wanted.size() && node.wanted[top.wantedAt] == index;
                text = give ? &node.wantedTexts[top.wantedAt] : nullptr;
                top.wantedAt += give ? 1 : 0;
            }
            if (give) {
                DirEntry entry = entryAt(node, index, top.test != CachedFrame::Test::Use);
                entry.text = text;
                if (top.test == CachedFrame::Test::Make) {
                    give = m_visitor.EntryWanted(entry);
                    if (give)
                        node.wanted.push_back(index);
                }
                entry.wanted = top.test != CachedFrame::Test::None;
                if (give) {
                    m_visitor.Entry(top.folder, entry);
                    m_visitor.Pump();
                    if (m_visitor.Cancelled())
                        return false;
                }
            }
            if (!raw.isFolder || name[0] == '.' || !m_options.subFolders)
                continue;
            // The sub-folder's system path, as ChildSystemPath joins it.
            m_path.resize(top.pathLength);
            if (m_path.empty() || m_path.back() != '/')
                m_path += '/';
            m_path.append(name, raw.length);
            // The one look at the folder: by name in its open parent (as it is opened).
            struct stat cst {};
            bool statted = false;
            if (m_path.size() < PATH_MAX)
                statted = (top.fd >= 0 ? ::fstatat(top.fd, name, &cst, AT_SYMLINK_NOFOLLOW)
                                       : ::stat(m_path.c_str(), &cst))
                          == 0;
            const bool isFolder = statted && S_ISDIR(cst.st_mode);
            if (m_checkDevice) {
                unsigned long device = cst.st_dev;
                if (!isFolder && !WalkDeviceOf(top.fd, name, currentPath(), &device))
                    continue; // as the live walk, which asks the same way
                if (device != m_device)
                    continue;
            }
            Node& child = childAt(top, index, isFolder ? &cst : nullptr);
            if (child.textGeneration != m_textGeneration)
                setText(child, JoinFolderBytes(top.folder, name, raw.length));
            enter(child, child.text, top.fd, name, isFolder ? &cst : nullptr); // `top` is not used after this
        }
        return true;
    }

private:
    /** Gives node its text in this walk's generation (the texts of its entries go with the old one). */
    void setText(Node& node, const QString& text)
    {
        node.text = text;
        node.textGeneration = m_textGeneration;
        std::vector<QString>().swap(node.wantedTexts);
    }

    /** The system path of the folder entered last (m_path; valid until it changes). */
    QByteArray currentPath() const { return QByteArray::fromRawData(m_path.data(), qsizetype(m_path.size())); }

    /**
     * Entry index of node, with its match key when it is to be tested
     * (withKey), the visitor wants keys and the node keeps them.
     */
    DirEntry entryAt(Node& node, std::uint32_t index, bool withKey)
    {
        const RawEntry raw = node.entries[index];
        DirEntry entry{node.names + raw.offset, raw.length, raw.isFolder};
        if (withKey && m_keys && node.searches >= 2) {
            if (node.keyAt.empty())
                node.makeKeys();
            const std::uint32_t at = node.keyAt[index];
            if (!(at & Node::kNoKey)) {
                entry.key = node.keys.data() + at;
                entry.keyLength = (node.keyAt[index + 1] & ~Node::kNoKey) - at;
            }
        }
        return entry;
    }

    /** How the frame of node meets the visitor's entry test (node's entries as they are now). */
    void chooseTest(CachedFrame& frame, Node& node)
    {
        frame.wantedAt = 0;
        frame.test = CachedFrame::Test::None;
        if (m_testId == 0)
            return;
        if (node.wantedFor == m_testId) {
            frame.test = CachedFrame::Test::Use;
            frame.skips = node.children.size() == node.subFolders;
            if (node.wantedTexts.size() != node.wanted.size()) {
                node.wantedTexts.resize(node.wanted.size());
                for (std::size_t i = 0; i < node.wanted.size(); ++i) {
                    const RawEntry raw = node.entries[node.wanted[i]];
                    node.wantedTexts[i] = JoinFolderBytes(node.text, node.names + raw.offset, raw.length);
                }
            }
            return;
        }
        node.wantedFor = 0; // made again, whole, by this walk
        node.wanted.clear();
        std::vector<QString>().swap(node.wantedTexts);
        frame.test = CachedFrame::Test::Make;
    }

    /**
     * The node of the sub-folder of top's entry index, a folder whose look is
     * st (null: not a folder now). A new one is the node of the same folder
     * (device and inode) under its old name when this walk left that one
     * behind (a folder renamed or moved): what it holds stays as long as its
     * stamp does, only its texts and those of its sub-folders are made anew.
     */
    Node& childAt(CachedFrame& top, std::uint32_t index, const struct stat* st)
    {
        auto& children = top.node->children;
        while (top.child < children.size() && children[top.child].first < index)
            ++top.child;
        if (top.child == children.size() || children[top.child].first != index) {
            std::unique_ptr<Node> node;
            if (st && !m_leftBehind.empty()) {
                const auto found = m_leftBehind.find({std::uint64_t(st->st_dev), std::uint64_t(st->st_ino)});
                if (found != m_leftBehind.end()) {
                    node = std::move(found->second);
                    m_leftBehind.erase(found);
                    forgetTexts(*node);
                }
            }
            children.emplace(children.begin() + qsizetype(top.child), index,
                             node ? std::move(node) : std::make_unique<Node>());
        }
        return *children[top.child].second;
    }

    /** Drops the texts of node and all below it (made again as the walk reaches them). */
    static void forgetTexts(Node& node)
    {
        std::vector<Node*> stack {&node};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            n->textGeneration = 0;
            std::vector<QString>().swap(n->wantedTexts);
            for (auto& child : n->children)
                stack.push_back(child.second.get());
        }
    }

    /** Starts the walk of a folder: FolderStarted, then its entries; false when it has none to walk. */
    bool enter(Node& node, const QString& text, int parentFd, const char* name, const struct stat* st)
    {
        if (m_depth == m_frames.size())
            m_frames.emplace_back();
        CachedFrame& frame = m_frames[m_depth];
        frame.close();
        frame.node = &node;
        frame.folder = text;
        frame.pathLength = m_path.size();
        frame.next = 0;
        frame.child = 0;
        m_visitor.FolderStarted(frame.folder);
        if (m_keys && node.searches < 2)
            ++node.searches;
        const bool keepOpen = m_options.subFolders && m_depth < kOpenLevels;
        if (st && node.known && !node.racy && node.stamp == stampOf(*st)) {
            ++m_cache.reused;
            if (node.count == 0)
                return false;
            chooseTest(frame, node);
            if (keepOpen && node.subFolders > 0) {
                frame.fd = OpenWalkFolder(currentPath(), parentFd, name);
                if (frame.fd < 0) { // it cannot be read now: neither can the live walk
                    node.forget();
                    m_cache.dirty = true;
                    return false;
                }
            }
            ++m_depth;
            return true;
        }
        if (!read(node, frame, parentFd, name, keepOpen, st) || node.count == 0) {
            frame.close();
            return false;
        }
        chooseTest(frame, node);
        ++m_depth;
        return true;
    }

    static bool sameEntries(const Node& node, const std::string& names, const std::vector<RawEntry>& entries)
    {
        if (entries.size() != node.count || names.size() != node.namesSize
            || std::memcmp(names.data(), node.names, names.size()) != 0)
            return false;
        for (std::uint32_t i = 0; i < node.count; ++i) {
            if (entries[i].isFolder != node.entries[i].isFolder)
                return false;
        }
        return true;
    }

    /**
     * Gives node the entries read; sub-folders that are still there keep
     * their nodes (matched by name), the others are left behind for childAt.
     */
    void replaceEntries(Node& node, const std::string& names, const std::vector<RawEntry>& entries)
    {
        std::unordered_map<std::string_view, std::unique_ptr<Node>> old;
        for (auto& [index, child] : node.children)
            old.emplace(node.name(index), std::move(child));
        std::vector<std::pair<std::uint32_t, std::unique_ptr<Node>>> children;
        std::uint32_t subFolders = 0;
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            const char* n = names.data() + entries[i].offset;
            if (!entries[i].isFolder || n[0] == '.')
                continue;
            ++subFolders;
            if (old.empty())
                continue;
            const auto found = old.find(std::string_view(n, entries[i].length));
            if (found != old.end() && found->second)
                children.emplace_back(i, std::move(found->second));
        }
        for (auto& [name, child] : old) {
            if (child && child->known)
                m_leftBehind[{child->stamp.device, child->stamp.inode}] = std::move(child);
        }
        old.clear(); // before the names they point into go
        node.take(std::string(names), std::vector<RawEntry>(entries)); // copies of exactly their size
        node.children = std::move(children);
        node.subFolders = subFolders;
    }

    /**
     * Reads a folder into its node; false (and the node forgotten) when it
     * cannot be opened. The stamp is the look taken before it was opened
     * (looked then): a change after it, or another folder put in its place
     * meanwhile, gives another stamp next time, so the folder is read again.
     */
    bool read(Node& node, CachedFrame& frame, int parentFd, const char* name, bool keepOpen,
              const struct stat* looked)
    {
        ++m_cache.read;
        m_cache.dirty = true;
        const timespec now = m_cache.clock();
        struct stat st {};
        bool statted = false;
        if (looked && S_ISDIR(looked->st_mode)) {
            st = *looked;
            statted = true;
        }
        const int fd = OpenWalkFolder(currentPath(), parentFd, name);
        if (fd < 0) {
            node.forget();
            return false;
        }
        if (!statted)
            statted = ::fstat(fd, &st) == 0; // before the entries: a later change shows
        std::string& names = m_names;
        std::vector<RawEntry>& entries = m_entries;
        names.clear();
        entries.clear();
        ReadOpenFolder(fd, names, entries);
        // The same entries as before (a folder read again only for the racy
        // rule, or changed and changed back) keep all that was made of them.
        if (!sameEntries(node, names, entries))
            replaceEntries(node, names, entries);
        node.known = statted;
        if (statted) {
            node.stamp = stampOf(st);
            const std::int64_t newest = std::max(nanoseconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
                                                 nanoseconds(st.st_ctim.tv_sec, st.st_ctim.tv_nsec));
            node.racy = newest >= nanoseconds(now.tv_sec, now.tv_nsec) - FolderCache::kRacyWindowNs;
        }
        if (keepOpen)
            frame.fd = fd;
        else
            ::close(fd);
        return true;
    }

    FolderCache::Impl& m_cache;
    const WalkOptions& m_options;
    WalkVisitor& m_visitor;
    const bool m_keys;
    const std::uint32_t m_testId; // the visitor's entry test (Impl::testIds), 0: none
    std::vector<CachedFrame> m_frames; // [0, m_depth) are walked; those beyond keep their buffers
    std::string m_path; // the system path of the folder looked at last (NUL-terminated)
    /** Known sub-folders of folders read again that were gone by their names, by device and inode. */
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<Node>> m_leftBehind;
    std::string m_names; // what read() reads into
    std::vector<RawEntry> m_entries;
    std::size_t m_depth = 0;
    bool m_checkDevice = false;
    unsigned long m_device = 0;
    std::uint32_t m_textGeneration = 0;
};

/** What a folder text holds in memory: its characters and their block's header. */
qint64 textBytes(const QString& text)
{
    return text.isNull() ? 0 : qint64(sizeof(QArrayData)) + 2 * (text.capacity() + 1);
}

void addStats(const Node& node, FolderCache::Stats& stats)
{
    std::vector<const Node*> stack {&node};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        stats.folders += n->known ? 1 : 0;
        stats.entries += n->count;
        stats.nameBytes += qint64(n->namesSize) - n->count;
        // Names read from the file lie in its mapping (counted by the caller), the entries in one block.
        stats.memoryBytes += qint64(sizeof(Node) + n->ownNames.capacity()
                                    + (n->ownEntries.empty() ? n->count : n->ownEntries.capacity())
                                          * sizeof(RawEntry)
                                    + n->keys.capacity() + textBytes(n->text)
                                    + qint64(n->wantedTexts.capacity() * sizeof(QString))
                                    + (n->keyAt.capacity() + n->wanted.capacity()) * sizeof(std::uint32_t)
                                    + n->children.capacity() * sizeof(n->children[0]));
        for (const QString& text : n->wantedTexts)
            stats.memoryBytes += textBytes(text);
        for (const auto& child : n->children)
            stack.push_back(child.second.get());
    }
}

} // namespace

FolderCache::FolderCache(QString file) : d(std::make_unique<Impl>())
{
    d->file = std::move(file);
}

FolderCache::~FolderCache() = default;

const QString& FolderCache::File() const
{
    return d->file;
}

bool FolderCache::Walk(const QString& folder, const WalkOptions& options, WalkVisitor& visitor)
{
    const QByteArray path = WalkSystemPath(folder);
    struct stat st {};
    if (path.size() >= PATH_MAX || ::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        WalkOptions live = options; // nothing there to remember
        live.cache = nullptr;
        return WalkFolder(folder, live, visitor);
    }
    std::shared_ptr<Root> root;
    const QByteArray testName = visitor.EntryTestName();
    std::uint32_t testId = 0;
    {
        std::lock_guard lock(d->mutex);
        d->loadOnce(); // numbers the entry tests the file remembers
        testId = d->testId(testName);
        std::shared_ptr<Root>& slot = d->roots[rootKey(st)];
        if (!slot)
            slot = std::make_shared<Root>();
        root = slot;
        if (root->path != path) {
            root->path = path;
            d->dirty = true;
        }
        if (root->text != folder) {
            root->text = folder;
            ++root->textGeneration; // the nodes' texts were formed from another one
        }
        root->lastUse = ++d->uses + (std::uint64_t(1) << 32); // after all those read from the file
    }
    std::lock_guard lock(root->mutex);
    CachedWalk walk(*d, options, visitor, testId);
    return walk.run(root->node, folder, path, st, root->textGeneration);
}

bool FolderCache::Save(QString* error)
{
    std::lock_guard lock(d->mutex);
    if (d->file.isEmpty() || !d->dirty)
        return true;
    d->dirty = false;
    d->pruneRoots();
    const QByteArray data = d->serialise();
    makeFolderFor(d->file);
    if (WriteFileAtomically(d->file, data, error))
        return true;
    d->dirty = true;
    return false;
}

FolderCache::Stats FolderCache::CurrentStats() const
{
    Stats stats;
    std::lock_guard lock(d->mutex);
    for (const auto& [path, root] : d->roots) {
        std::lock_guard rootLock(root->mutex);
        addStats(root->node, stats);
        stats.memoryBytes += path.capacity() + root->path.capacity() + qint64(sizeof(Root));
    }
    if (d->mapping)
        stats.memoryBytes += qint64(d->mapping->size);
    stats.foldersRead = d->read;
    stats.foldersReused = d->reused;
    stats.loaded = d->loaded;
    return stats;
}

void FolderCache::SetClockForTests(std::function<timespec()> clock)
{
    d->clock = std::move(clock);
}

// ---- the program's shared cache ----

namespace {
std::mutex g_sharedMutex;
std::shared_ptr<FolderCache> g_shared;
} // namespace

QString DefaultFolderCacheFile()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Songhound/folders.cache");
}

std::shared_ptr<FolderCache> SharedFolderCache()
{
    std::lock_guard lock(g_sharedMutex);
    return g_shared;
}

void SetSharedFolderCache(bool on, const QString& file)
{
    std::lock_guard lock(g_sharedMutex);
    if (on) {
        if (!g_shared || g_shared->File() != file)
            g_shared = std::make_shared<FolderCache>(file);
        return;
    }
    // A walk still running keeps its cache in memory until it ends; the file goes now.
    if (g_shared && !g_shared->File().isEmpty())
        ::unlink(PathToBytes(g_shared->File()).constData());
    g_shared.reset();
    if (!file.isEmpty())
        ::unlink(PathToBytes(file).constData());
}

void SaveSharedFolderCache()
{
    if (const std::shared_ptr<FolderCache> cache = SharedFolderCache())
        cache->Save();
}
