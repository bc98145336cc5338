/*
 * Turns trees of remembered folders into a flat payload and back, one piece at a time. Going out,
 * the trees are walked twice: once for the totals that stand at the front, then through Writer,
 * which sums each piece as it hands it on; the header comes last because it holds the final size
 * and sum. Coming in, Source refills a buffer and sums what arrives, while Reader draws numbers,
 * names and trees from it and holds them against those totals. Both sides must keep the same field
 * order, and a failure on either stays set in ok.
 */
#include "search/cacheformat.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

constexpr char kMagic[8] = {'S', 'H', 'F', 'C', 'A', 'C', 'H', 'E'};
// The reader accepts this number alone, so a change to the order, width or meaning of any field
// needs a new one; otherwise old files would be read by the wrong rules.
constexpr std::uint32_t kVersion = 4;
constexpr std::size_t kHeaderSize = kCacheHeaderSize;
constexpr std::size_t kPiece = 1 << 18;  // what is read or written at a time
// Must stay no larger than kPiece, since Reader::text asks Source::ensure for a whole key or path
// at once and the buffer holds only one piece.
constexpr std::uint32_t kMaxKey = 1 << 15; // a test's key or a starting folder's path, at most

/** The payload's checksum, fed in pieces of any size. */
class Checksum {
public:
    Checksum() = default;
    void feed(const char* data, std::size_t size)
    {
        while (size > 0 && m_pending > 0) {
            m_tail[m_pending++] = *data++;
            --size;
            if (m_pending == 8) {
                word(m_tail);
                m_pending = 0;
            }
        }
        for (; size >= 8; data += 8, size -= 8)
            word(data);
        std::memcpy(m_tail, data, size);
        m_pending = size;
    }
    // Mixes in the up to seven bytes that do not fill a word, on a copy of the state, so asking
    // for the value does not disturb the sum.
    std::uint64_t value() const
    {
        std::uint64_t h = m_h;
        for (std::size_t i = 0; i < m_pending; ++i)
            h = (h ^ static_cast<unsigned char>(m_tail[i])) * 0x100000001B3ULL;
        return h ^ (h >> 32);
    }

private:
    void word(const char* at)
    {
        // memcpy allows any alignment, and takes the bytes in the machine's own order. The
        // fixed-width numbers of the file are stored that way too, so a file suits only machines
        // of the same byte order.
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        m_h = (m_h ^ w) * 0xFF51AFD7ED558CCDULL;
        m_h ^= m_h >> 29;
    }
    std::uint64_t m_h = 0x9E3779B97F4A7C15ULL;
    char m_tail[8] = {};
    std::size_t m_pending = 0;
};

// Lays out the 32 bytes: magic at 0, version at 8, user id at 12, payload size at 16 and checksum
// at 24. ReadCacheHeader picks the fields up at the same offsets, so the two must change together.
QByteArray headerFor(std::uint64_t size, std::uint64_t sum)
{
    QByteArray header(qsizetype(kHeaderSize), '\0');
    char* h = header.data();
    std::memcpy(h, kMagic, 8);
    const std::uint32_t uid = ::geteuid();
    std::memcpy(h + 8, &kVersion, 4);
    std::memcpy(h + 12, &uid, 4);
    std::memcpy(h + 16, &size, 8);
    std::memcpy(h + 24, &sum, 8);
    return header;
}

using Put = CachePut;

/** Writes the payload in pieces to put, summing it as it goes. */
class Writer {
public:
    explicit Writer(const Put& put) : m_put(put) { m_out.reserve(kPiece + 4096); }
    std::vector<std::uint32_t> numbers; // the file's number of each test id of the cache; 0: not written
    std::uint64_t size = 0;
    bool ok = true;

    template <typename T> void put(T value) { bytes(reinterpret_cast<const char*>(&value), sizeof value); }
    // Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC
    // 02. It only appends to the buffer; the next call of bytes is what sends a buffer that has
    // grown past a piece.
    void varint(std::uint64_t value)
    {
        while (value >= 0x80) {
            m_out.push_back(char(value | 0x80));
            value >>= 7;
        }
        m_out.push_back(char(value));
    }
    void bytes(const char* data, std::size_t n)
    {
        // A large block skips the buffer, but what is already waiting must go first or the payload
        // would be out of order.
        if (n >= kPiece) {
            flush();
            send(data, n);
            return;
        }
        m_out.append(data, n);
        if (m_out.size() >= kPiece)
            flush();
    }
    void flush()
    {
        send(m_out.data(), m_out.size());
        m_out.clear();
    }
    std::uint64_t sum() const { return m_sum.value(); }

    // Writes one folder without its children. An unknown folder ends after the flag byte, with no
    // child count, and the reader then expects no children, so such a node must have none when it
    // gets here.
    void node(const CacheNode& n)
    {
        put<std::uint8_t>(std::uint8_t((n.known ? 1 : 0) | (n.racy ? 2 : 0)));
        if (!n.known)
            return;
        const FolderLook& l = n.look;
        // A time before 1970 is negative and becomes a huge unsigned number, which takes the full
        // ten bytes and is cast back on reading.
        for (const std::uint64_t v : {l.device, l.inode, std::uint64_t(l.mtimeSec), std::uint64_t(l.mtimeNsec),
                                      std::uint64_t(l.ctimeSec), std::uint64_t(l.ctimeNsec), l.fsType, l.fsId})
            varint(v);
        varint(n.count);
        varint(n.namesSize);
        bytes(n.names, n.blockSize());
        // The count goes before the memos, so it is taken in a pass of its own. Its condition must
        // match the skip in the loop below, or the reader would take the wrong number of memos.
        std::size_t memos = 0;
        for (const CacheMemo& memo : n.memos)
            memos += memo.test < numbers.size() && numbers[memo.test] != 0 ? 1 : 0;
        varint(memos);
        for (const CacheMemo& memo : n.memos) {
            if (memo.test >= numbers.size() || numbers[memo.test] == 0)
                continue;
            varint(numbers[memo.test]);
            varint(memo.count);
            // Passed values 3, 4 and 9 are written as 3, 0 and 4, small steps that mostly fit one
            // byte. The values must be strictly ascending, as a step back would wrap around.
            std::uint32_t next = 0; // ascending, each as the step from the one after the last
            for (std::uint32_t i = 0; i < memo.count; ++i) {
                varint(memo.passed[i] - next);
                next = memo.passed[i] + 1;
            }
        }
        varint(n.children.size());
    }

    /** A tree, depth first without recursion: a node, then each child's entry index and tree. */
    void tree(const CacheNode& root)
    {
        // Each stack entry holds a folder and the next child to write, so deep trees use heap
        // memory instead of the call stack.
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

private:
    // After the first failure m_put is not called again, though size and sum still grow; callers
    // can therefore write on and look at ok once at the end.
    void send(const char* data, std::size_t n)
    {
        size += n;
        m_sum.feed(data, n);
        ok = ok && m_put(data, n);
    }
    const Put& m_put;
    std::string m_out;
    Checksum m_sum;
};

/** What the payload counts before its trees: entries, name blocks' bytes, and the tests the memos use. */
void countFor(const std::vector<CacheFileRoot>& roots, std::size_t tests, std::uint64_t& entries,
              std::uint64_t& blocks, std::vector<char>& used)
{
    used.assign(tests, 0);
    for (const CacheFileRoot& root : roots) {
        // The totals are added to, so the caller starts them at zero. Memos of unknown folders are
        // passed over because Writer::node does not write them, which keeps unused tests out of
        // the file.
        std::vector<const CacheNode*> stack {root.node};
        while (!stack.empty()) {
            const CacheNode* n = stack.back();
            stack.pop_back();
            if (n->known) {
                entries += n->count;
                blocks += n->blockSize();
            }
            for (const CacheMemo& memo : n->memos) {
                if (n->known && memo.test > 0 && memo.test < used.size())
                    used[memo.test] = 1;
            }
            for (const CacheChild& child : n->children)
                stack.push_back(child.node.get());
        }
    }
}

} // namespace

bool WriteCachePayload(const std::vector<CacheFileRoot>& roots, const std::vector<QByteArray>& testKeys, const Put& put,
                  QByteArray* header)
{
    std::uint64_t entries = 0;
    std::uint64_t blocks = 0;
    std::vector<char> used;
    countFor(roots, testKeys.size(), entries, blocks, used);
    Writer w(put);
    w.numbers.assign(testKeys.size(), 0);
    w.put(entries);
    w.put(blocks);
    std::uint32_t written = 0;
    // The number of tests stands before their keys, so the used ones are counted first; written is
    // then reset to hand out the numbers.
    for (std::size_t id = 1; id < testKeys.size(); ++id)
        written += used[id] ? 1 : 0;
    w.put(written);
    written = 0;
    for (std::size_t id = 1; id < testKeys.size(); ++id) {
        if (!used[id])
            continue;
        // Numbers in the file run without gaps: if only ids 1 and 3 are used, they become 1 and 2.
        // This must be done before any tree is written, since Writer::node looks the numbers up
        // and leaves out memos whose number is 0.
        w.numbers[id] = ++written;
        w.put(std::uint32_t(testKeys[id].size()));
        w.bytes(testKeys[id].constData(), std::size_t(testKeys[id].size()));
    }
    w.put(std::uint32_t(roots.size()));
    for (const CacheFileRoot& root : roots) {
        // The key goes without a length, because the reader takes exactly 16 bytes; the path must
        // have 1 to kMaxKey bytes and no NUL. Anything else makes the reader turn down the whole
        // file.
        w.bytes(root.key.constData(), std::size_t(root.key.size()));
        w.put(std::uint32_t(root.path.size()));
        w.bytes(root.path.constData(), std::size_t(root.path.size()));
        w.tree(*root.node);
    }
    // The last partial piece has to be sent before the header is made, as size and sum count only
    // bytes that went through send.
    w.flush();
    *header = headerFor(w.size, w.sum());
    return w.ok;
}

namespace {

/** The payload, read in pieces from read (which gives at most the bytes asked for; 0 at its end). */
class Source {
public:
    using Read = CacheRead;
    Source(Read read, std::uint64_t size) : m_read(std::move(read)), m_left(size), m_buffer(kPiece) {}

    /** At least n (at most kPiece) bytes ready; false when the payload has fewer. */
    bool ensure(std::size_t n)
    {
        if (m_end - m_at >= n)
            return true;
        // Unread bytes move to the front to make room for the refill. This overwrites the buffer,
        // so a pointer from take holds only until the next call of ensure or copy.
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
        while (m_end < n && m_left > 0) {
            const std::size_t want = std::size_t(std::min<std::uint64_t>(m_left, kPiece - m_end));
            const std::size_t got = m_read(m_buffer.data() + m_end, want);
            if (got == 0)
                return false; // cut short
            // Bytes are summed when they arrive, not when they are used, so sum covers the whole
            // payload only once m_left is zero.
            m_sum.feed(m_buffer.data() + m_end, got);
            m_end += got;
            m_left -= got;
        }
        return m_end >= n;
    }
    // Does no check of its own: ensure must have returned true for at least n bytes just before.
    const char* take(std::size_t n)
    {
        const char* at = m_buffer.data() + m_at;
        m_at += n;
        return at;
    }
    /** Copies the next n bytes to dest. */
    bool copy(char* dest, std::uint64_t n)
    {
        // Asks for a single byte each round and then takes whatever is buffered, so a name block
        // may be far larger than the buffer.
        while (n > 0) {
            if (!ensure(1))
                return false;
            const std::size_t part = std::size_t(std::min<std::uint64_t>(n, m_end - m_at));
            std::memcpy(dest, take(part), part);
            dest += part;
            n -= part;
        }
        return true;
    }
    std::uint64_t left() const { return m_left + (m_end - m_at); }
    std::uint64_t sum() const { return m_sum.value(); }

private:
    Read m_read;
    std::uint64_t m_left;
    Checksum m_sum;
    std::vector<char> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
};

/** Reads what Writer wrote, checking every step; any fault makes ok false. */
class Reader {
public:
    explicit Reader(Source& in) : m_in(in) {}
    bool ok = true;
    std::uint32_t tests = 0;        // tests the file names (numbered from 1)
    std::uint64_t entriesLeft = 0;
    char* names = nullptr;          // where the name blocks go
    std::uint64_t namesLeft = 0;

    // Once ok is false this gives zero without reading on, as varint does, so callers may read
    // several fields in a row and check ok once before they use them.
    template <typename T> T get()
    {
        T value {};
        if (!ok || !m_in.ensure(sizeof value))
            return fail(value);
        std::memcpy(&value, m_in.take(sizeof value), sizeof value);
        return value;
    }
    std::uint64_t varint()
    {
        std::uint64_t value = 0;
        // Stops after ten bytes (shifts 0 to 63), enough for 64 bits; a number still going on then
        // is a failure.
        for (int shift = 0; shift < 64 && ok && m_in.ensure(1); shift += 7) {
            const auto b = static_cast<unsigned char>(*m_in.take(1));
            value |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return value;
        }
        return fail(std::uint64_t(0));
    }
    /** A key or path of length bytes (at most kMaxKey). */
    QByteArray text(std::uint32_t length)
    {
        if (!ok || length == 0 || length > kMaxKey || !m_in.ensure(length))
            return fail(QByteArray());
        return QByteArray(m_in.take(length), qsizetype(length));
    }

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
        l.device = varint();
        l.inode = varint();
        l.mtimeSec = std::int64_t(varint());
        const std::uint64_t mtimeNsec = varint();
        l.ctimeSec = std::int64_t(varint());
        const std::uint64_t ctimeNsec = varint();
        l.fsType = varint();
        l.fsId = varint();
        l.mtimeNsec = std::uint32_t(mtimeNsec);
        l.ctimeNsec = std::uint32_t(ctimeNsec);
        const std::uint64_t count = varint();
        const std::uint64_t size = varint();
        // The names with their NULs, then one bit per entry that tells a folder, rounded up to
        // bytes: 10 entries take 2 bytes.
        const std::uint64_t block = size + (count + 7) / 8;
        // Each name has a byte and its NUL at least.
        if (!ok || mtimeNsec >= 1'000'000'000 || ctimeNsec >= 1'000'000'000 || count > entriesLeft
            || count * 2 > size || size >= (1ULL << 32) || block > namesLeft || !m_in.copy(names, block))
            return ok = false;
        const char* blob = names;
        const auto* bits = reinterpret_cast<const unsigned char*>(blob + size);
        if (std::memchr(blob, '/', size)) // no name holds one
            return ok = false;
        const char* at = blob;
        const char* end = blob + size;
        offsets.reserve(std::size_t(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            // Walks from NUL to NUL within the block, noting where each name begins; a missing NUL
            // or an empty name fails.
            const auto* nul = static_cast<const char*>(std::memchr(at, '\0', std::size_t(end - at)));
            if (!nul || nul == at)
                return ok = false;
            offsets.push_back(std::uint32_t(at - blob));
            const bool folder = bits[i / 8] & (1 << (i % 8));
            n.subFolders += folder && at[0] != '.' ? 1 : 0;
            at = nul + 1;
        }
        // The names must fill the block exactly, and the spare bits of the last byte must be zero:
        // with 10 entries, bits 2 to 7 of the second byte.
        if (at != end || (count % 8 != 0 && (bits[count / 8] >> (count % 8)) != 0))
            return ok = false;
        entriesLeft -= count;
        names += block;
        namesLeft -= block;
        n.names = blob;
        n.namesSize = std::uint32_t(size);
        n.count = std::uint32_t(count);
        // The memos stand before the child count, as Writer::node puts them. Only folders whose
        // names do not begin with a dot can be children, so subFolders caps the count, and with it
        // what tree reserves.
        return memos(n, offsets) && (childCount = varint(), ok = ok && childCount <= n.subFolders);
    }

    /** A tree as Writer::tree wrote it. */
    bool tree(CacheNode& root)
    {
        // A folder whose children are still being read: how many are to come, the last index seen
        // (-1 before the first, so index 0 passes) and the offsets of its names.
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
            // The node lives on the heap behind a unique_ptr, so this pointer stays good while the
            // stack and the child lists grow.
            CacheNode* parent = top.node;
            // Children come by ascending index, each a folder entry not beginning with ".".
            if (!ok || std::int64_t(index) <= top.lastIndex || index >= parent->count
                || !parent->isFolder(std::uint32_t(index)) || parent->names[top.offsets[index]] == '.')
                return ok = false;
            top.lastIndex = std::int64_t(index);
            CacheChild& child = parent->children.emplace_back();
            child.index = std::uint32_t(index);
            child.offset = top.offsets[index];
            child.node = std::make_unique<CacheNode>();
            CacheNode* raw = child.node.get();
            offsets = {};
            if (!node(*raw, children, offsets))
                return false;
            raw->children.reserve(std::size_t(children));
            stack.push_back({raw, children, -1, std::move(offsets)}); // `top` is not used after this
        }
        return ok;
    }

private:
    template <typename T> T fail(T value)
    {
        ok = false;
        return value;
    }

    /** The node's memos: each passed entry by where its name lies (one of offsets). */
    bool memos(CacheNode& n, const std::vector<std::uint32_t>& offsets)
    {
        const std::uint64_t memos = varint();
        if (!ok || memos > CacheNode::kMemosPerFolder)
            return ok = false;
        for (std::uint64_t m = 0; m < memos; ++m) {
            const std::uint64_t test = varint();
            const std::uint64_t passed = varint();
            if (!ok || test == 0 || test > tests || passed > n.count)
                return ok = false;
            // A test may appear once in a folder; the list is short, being capped by
            // kMemosPerFolder, so a plain search will do.
            for (const CacheMemo& other : n.memos) {
                if (other.test == test)
                    return ok = false;
            }
            CacheMemo& memo = n.memos.emplace_back();
            memo.test = std::uint32_t(test);
            memo.count = std::uint32_t(passed);
            memo.passed.reset(passed > 0 ? new std::uint32_t[passed] : nullptr);
            std::uint64_t next = 0;
            for (std::uint32_t i = 0; i < memo.count; ++i) {
                // Undoes the steps of Writer::node. With the names "ab" and "c" at offsets 0 and
                // 3, steps 0 and 2 give back 0 and 3. The binary search relies on node having
                // collected the offsets in ascending order.
                next += varint();
                if (!ok || next >= n.namesSize || !std::binary_search(offsets.begin(), offsets.end(), next))
                    return ok = false;
                memo.passed[i] = std::uint32_t(next++);
            }
        }
        return true;
    }

    Source& m_in;
};

/** Reads a payload of size bytes from in; false when it is not whole and right (sum: the header's checksum, if any). */
bool readPayload(Source& in, std::uint64_t size, const std::uint64_t* sum, LoadedCacheFile& out)
{
    // Clears out first and fills it during the reading, so after a false return it may hold part
    // of a file and must not be used.
    out = LoadedCacheFile();
    Reader r(in);
    r.entriesLeft = r.get<std::uint64_t>();
    const auto blocks = r.get<std::uint64_t>();
    r.tests = r.get<std::uint32_t>();
    // Totals are checked against the payload's size before memory is set aside for them: an entry
    // takes at least two bytes of names, hence the half.
    if (!r.ok || r.entriesLeft > size / 2 || blocks > size || r.tests > size)
        return false;
    // One block for the names of all folders, which the nodes point into; it must live as long as
    // they do. The extra byte keeps it from being empty when there are no names.
    out.names = std::make_unique_for_overwrite<char[]>(std::size_t(blocks) + 1);
    out.namesSize = std::size_t(blocks);
    r.names = out.names.get();
    r.namesLeft = blocks;
    // Fills index 0, so that the keys line up with the file's numbers from 1. It cannot clash with
    // a real key, as text refuses an empty one.
    out.testKeys.emplace_back();
    for (std::uint32_t i = 1; i <= r.tests; ++i) {
        const QByteArray key = r.text(r.get<std::uint32_t>());
        if (!r.ok || std::find(out.testKeys.begin(), out.testKeys.end(), key) != out.testKeys.end())
            return false;
        out.testKeys.push_back(key);
    }
    const auto count = r.get<std::uint32_t>();
    if (!r.ok || count > size)
        return false;
    for (std::uint32_t i = 0; r.ok && i < count; ++i) {
        // This read goes past Reader and does not set r.ok; an empty key marks the failure instead
        // and is checked below.
        const QByteArray key = in.ensure(16) ? QByteArray(in.take(16), 16) : QByteArray();
        const QByteArray path = r.text(r.get<std::uint32_t>());
        if (key.isEmpty() || !r.ok || path.contains('\0'))
            return false;
        for (const auto& other : out.roots) {
            if (other.key == key)
                return false;
        }
        LoadedCacheFile::Root& root = out.roots.emplace_back();
        root.key = key;
        root.path = path;
        root.node = std::make_unique<CacheNode>();
        if (!r.tree(*root.node))
            return false;
    }
    // The sum is compared last, when left is zero and every byte has been counted in. Bytes left
    // over, or name space not filled, fail as well.
    return r.ok && in.left() == 0 && r.namesLeft == 0 && (!sum || in.sum() == *sum);
}

} // namespace

// h must have kCacheHeaderSize bytes. size and sum are filled even when the result is false, so
// they count only when it is true.
bool ReadCacheHeader(const char* h, std::uint64_t* size, std::uint64_t* sum)
{
    std::uint32_t version = 0;
    std::uint32_t uid = 0;
    std::memcpy(&version, h + 8, 4);
    std::memcpy(&uid, h + 12, 4);
    std::memcpy(size, h + 16, 8);
    std::memcpy(sum, h + 24, 8);
    return std::memcmp(h, kMagic, 8) == 0 && version == kVersion && uid == ::geteuid();
}

bool ReadCachePayload(CacheRead read, std::uint64_t size, const std::uint64_t* sum, LoadedCacheFile& out)
{
    Source in(std::move(read), size);
    return readPayload(in, size, sum, out);
}

namespace {

// Moves the caller's pointer along, so that variable must outlive the Source. It never gives fewer
// bytes than asked for; the bound comes from Source, which asks for no more than the size it was
// told.
Source::Read fromMemory(const char*& at)
{
    return [&at](char* into, std::size_t n) {
        std::memcpy(into, at, n);
        at += n;
        return n;
    };
}

} // namespace

QByteArray SerialiseCacheFile(const std::vector<CacheFileRoot>& roots, const std::vector<QByteArray>& testKeys)
{
    QByteArray payload;
    QByteArray header;
    // This sink cannot refuse a piece, so the result is not looked at.
    WriteCachePayload(roots, testKeys, [&payload](const char* data, std::size_t n) {
        payload.append(data, qsizetype(n));
        return true;
    }, &header);
    return header + payload;
}

QByteArray CacheFileHeader(const char* payload, std::size_t size)
{
    Checksum sum;
    sum.feed(payload, size);
    return headerFor(size, sum.value());
}

bool ParseCacheFile(const char* data, std::size_t dataSize, LoadedCacheFile& out)
{
    std::uint64_t size = 0;
    std::uint64_t sum = 0;
    // The length is checked first, so that the header is read within data and the subtraction
    // cannot wrap.
    if (dataSize < kHeaderSize || !ReadCacheHeader(data, &size, &sum) || size != dataSize - kHeaderSize)
        return false;
    const char* at = data + kHeaderSize;
    Source in(fromMemory(at), size);
    return readPayload(in, size, &sum, out);
}

bool ParseCachePayload(const char* payload, std::size_t size, LoadedCacheFile& out)
{
    const char* at = payload;
    Source in(fromMemory(at), size);
    // With no checksum given, only the structure is checked.
    return readPayload(in, size, nullptr, out);
}

