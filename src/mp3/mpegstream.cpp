#include "mp3/mpegstream.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr qint64 kSmallRead = 4096;        // one read at the start, at the end, after a long tag, at a spot
constexpr qint64 kTailRead = 160;          // kept for the ID3v1 reader: ID3v1 (128) and an APE footer (32)
constexpr qint64 kSyncSearchLimit = 65536; // junk searched before giving up on a file
constexpr qint64 kWrongTagSearch = 1 << 20; // how far past a tag's declared end audio is looked for
constexpr qint64 kEndSearchLimit = 1 << 20; // junk after the last frame searched back through
constexpr qint64 kWalkRead = 65536;        // block size of a full frame walk
constexpr qint64 kLongestFreeFrame = 8192; // how far the next free-format header is looked for
constexpr int kMaxId3v2Tags = 16;
constexpr int kMaxTailTags = 8;
constexpr int kMaxRiffChunks = 64;
constexpr int kBitRateSample = 32;         // frames compared at each spot
constexpr int kSpots = 8;                  // spots of a stream without a header whose bit rates are compared

quint32 bigEndian16(const uchar* p)
{
    return (quint32(p[0]) << 8) | quint32(p[1]);
}
quint32 littleEndian32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
bool isSync(const uchar* p)
{
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
}

/** The first k >= from with a sync at p + k and 4 bytes before n; n when there is none. */
qsizetype NextSync(const uchar* p, qsizetype from, qsizetype n)
{
    while (from + 3 < n) {
        const void* ff = std::memchr(p + from, 0xFF, size_t(n - 3 - from));
        if (!ff)
            return n;
        from = static_cast<const uchar*>(ff) - p;
        if ((p[from + 1] & 0xE0) == 0xE0)
            return from;
        ++from;
    }
    return n;
}

/** An open QIODevice as a source. */
class DeviceSource : public MpegSource {
public:
    explicit DeviceSource(QIODevice& device) : m_device(device) {}
    qint64 size() const override { return m_device.size(); }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        if (m_device.pos() != pos && !m_device.seek(pos)) // a seek costs a system call
            return 0;
        return std::max<qint64>(0, m_device.read(out, len));
    }

private:
    QIODevice& m_device;
};

/** Bytes of the file at hand from some position on; keeps its block alive while held. */
struct Span {
    QByteArray block;
    qsizetype begin = 0;
    qsizetype size() const { return block.size() - begin; }
    const uchar* data() const { return reinterpret_cast<const uchar*>(block.constData()) + begin; }
};

/**
 * Reads the file in a few blocks and keeps the last four of them, so that the
 * small look-ups of the analysis (headers, tags) rarely read twice. Nothing
 * outside [0, size) is ever asked of the device.
 */
class RangeReader {
public:
    RangeReader(MpegSource& source, qint64 size) : m_source(source), m_size(size) {}

    qint64 size() const { return m_size; }

    /**
     * True while this file may still have a free-format frame length measured
     * (each measurement searches up to 8 KiB): bounds the work on files full
     * of stray free-format headers.
     */
    bool mayMeasureFreeFormat() { return m_freeFormatBudget-- > 0; }

    /** The bytes at hand from pos on (maybe none); never reads. */
    Span cached(qint64 pos) const
    {
        for (const Block& b : m_blocks) {
            if (!b.data.isEmpty() && pos >= b.pos && pos < b.pos + b.data.size())
                return {b.data, qsizetype(pos - b.pos)};
        }
        return {};
    }

    /**
     * At least len bytes from pos on when the file has them (fewer at its end
     * or after a read error). When they are not at hand, reads a block of
     * max(len, readSize) bytes at pos.
     */
    Span view(qint64 pos, qint64 len, qint64 readSize = kSmallRead)
    {
        if (pos < 0 || pos >= m_size || len <= 0)
            return {};
        len = std::min(len, m_size - pos);
        for (Block& b : m_blocks) {
            if (!b.data.isEmpty() && pos >= b.pos && pos + len <= b.pos + b.data.size()) {
                b.used = ++m_clock;
                return {b.data, qsizetype(pos - b.pos)};
            }
        }
        Block& slot = *std::min_element(m_blocks.begin(), m_blocks.end(),
                                        [](const Block& a, const Block& b) { return a.used < b.used; });
        slot.pos = pos;
        slot.used = ++m_clock;
        const qint64 want = std::min(std::max(len, readSize), m_size - pos);
        if (!slot.data.isDetached()) // a span still holds the old bytes: never copy them
            slot.data = QByteArray();
        slot.data.resize(qsizetype(want)); // reuses the block's memory
        const qint64 got = m_source.readAt(pos, slot.data.data(), want);
        slot.data.resize(qsizetype(std::clamp<qint64>(got, 0, want)));
        if (slot.data.isEmpty())
            return {};
        return {slot.data, 0};
    }

    /**
     * Reads up to len bytes at pos straight into out, past the blocks kept
     * (for a walk over the whole stream); the number read.
     */
    qint64 readInto(qint64 pos, uchar* out, qint64 len)
    {
        if (pos < 0 || pos >= m_size || len <= 0)
            return 0;
        const qint64 want = std::min(len, m_size - pos);
        return std::clamp<qint64>(m_source.readAt(pos, reinterpret_cast<char*>(out), want), 0, want);
    }

    /** Copies n bytes at pos; false when the file does not have them all. */
    bool copy(qint64 pos, qsizetype n, uchar* out)
    {
        const Span s = view(pos, n);
        if (s.size() < n)
            return false;
        std::memcpy(out, s.data(), size_t(n));
        return true;
    }

    /** The same from the bytes at hand only. */
    bool copyCached(qint64 pos, qsizetype n, uchar* out) const
    {
        const Span s = cached(pos);
        if (s.size() < n)
            return false;
        std::memcpy(out, s.data(), size_t(n));
        return true;
    }

    bool startsWith(qint64 pos, const char* text)
    {
        const qsizetype n = qsizetype(std::strlen(text));
        const Span s = view(pos, n);
        return s.size() >= n && std::memcmp(s.data(), text, size_t(n)) == 0;
    }

private:
    struct Block {
        qint64 pos = 0;
        QByteArray data;
        quint64 used = 0;
    };
    MpegSource& m_source;
    qint64 m_size;
    std::array<Block, 4> m_blocks;
    quint64 m_clock = 0;
    int m_freeFormatBudget = 16;
};

/** Total bytes of the ID3v2 tag whose 10-byte header is h, or 0 when h is not one. */
qint64 Id3v2TagSize(const uchar* h)
{
    if (std::memcmp(h, "ID3", 3) != 0 || h[3] < 2 || h[3] == 0xFF || h[4] == 0xFF)
        return 0;
    qint64 size = 0;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) // not syncsafe: a writer put a plain number there
        size = qint64(MpegHeader::bigEndian(h + 6));
    else
        size = (qint64(h[6]) << 21) | (qint64(h[7]) << 14) | (qint64(h[8]) << 7) | qint64(h[9]);
    const bool footer = h[3] == 4 && (h[5] & 0x10);
    return 10 + size + (footer ? 10 : 0);
}

/**
 * Where the audio ends: end less an ID3v1 tag and any APE, Lyrics3 v2 or
 * ID3v2 (with a "3DI" footer) tags before it. tail gets the last (up to) 160
 * bytes of the file.
 */
qint64 AudioEnd(RangeReader& r, qint64 end, QByteArray& tail)
{
    const qint64 size = r.size();
    const qint64 tailStart = std::max<qint64>(0, size - kSmallRead);
    const Span last = r.view(tailStart, size - tailStart);
    const qsizetype keep = qsizetype(std::min<qint64>(kTailRead, last.size()));
    tail = QByteArray(reinterpret_cast<const char*>(last.data()) + last.size() - keep, keep);
    if (end >= 128 && r.startsWith(end - 128, "TAG"))
        end -= 128;
    for (int k = 0; k < kMaxTailTags; ++k) {
        uchar f[32];
        if (end >= 32 && r.copy(end - 32, 32, f) && std::memcmp(f, "APETAGEX", 8) == 0) {
            const quint32 tagSize = littleEndian32(f + 12); // items and footer
            const quint32 flags = littleEndian32(f + 20);
            const qint64 remove = qint64(tagSize) + ((flags & 0x80000000u) ? 32 : 0);
            if (tagSize < 32 || remove > end)
                break;
            end -= remove;
            continue;
        }
        uchar l[15];
        if (end >= 15 && r.copy(end - 15, 15, l) && std::memcmp(l + 6, "LYRICS200", 9) == 0
            && std::all_of(l, l + 6, [](uchar c) { return c >= '0' && c <= '9'; })) {
            qint64 n = 0;
            for (int i = 0; i < 6; ++i)
                n = n * 10 + (l[i] - '0');
            const qint64 remove = n + 15;
            if (remove > end || !r.startsWith(end - remove, "LYRICSBEGIN"))
                break;
            end -= remove;
            continue;
        }
        uchar footer[10];
        if (end >= 20 && r.copy(end - 10, 10, footer) && std::memcmp(footer, "3DI", 3) == 0) {
            footer[0] = 'I'; // the footer repeats the header after its "3DI"
            footer[1] = 'D';
            footer[2] = '3';
            const qint64 remove = Id3v2TagSize(footer);
            if (remove < 20 || remove > end || !r.startsWith(end - remove, "ID3"))
                break;
            end -= remove;
            continue;
        }
        break;
    }
    return end;
}

/** Where the MPEG audio of a file lies: all of it, or the data chunk of a RIFF/WAVE file. */
struct Region {
    qint64 start = 0;
    qint64 end = 0;
    bool riff = false;
};

Region AudioRegion(RangeReader& r)
{
    Region region{0, r.size(), false};
    uchar h[12];
    if (!r.copy(0, 12, h) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
        return region;
    qint64 pos = 12;
    for (int k = 0; k < kMaxRiffChunks && pos + 8 <= r.size(); ++k) {
        uchar c[8];
        if (!r.copy(pos, 8, c))
            break;
        const qint64 length = littleEndian32(c + 4);
        if (std::memcmp(c, "data", 4) == 0) {
            region.riff = true;
            region.start = pos + 8;
            region.end = std::min(r.size(), region.start + length);
            break;
        }
        pos += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return region;
}

std::optional<MpegHeader> HeaderAt(RangeReader& r, qint64 pos, int freeLength, bool mayRead = true)
{
    uchar b[4];
    if (!(mayRead ? r.copy(pos, 4, b) : r.copyCached(pos, 4, b)))
        return std::nullopt;
    return MpegHeader::decode(b, freeLength);
}

/**
 * The header at pos when it starts a frame of a stream ending at end: the
 * next header follows at its frame length with the same version, layer and
 * sampling rate, or the audio ends there. needThird asks the same of the
 * next frame too (for a candidate found after skipping other bytes).
 * freeLength: the unpadded frame length of a free-format stream.
 */
std::optional<MpegHeader> AcceptFrame(RangeReader& r, qint64 pos, qint64 end, bool needThird,
                                      int freeLength = 0, bool mayRead = true)
{
    const std::optional<MpegHeader> h = HeaderAt(r, pos, freeLength, mayRead);
    if (!h)
        return std::nullopt;
    qint64 at = pos;
    MpegHeader current = *h;
    for (int chained = 0; chained < (needThird ? 2 : 1); ++chained) {
        const qint64 next = at + current.frameLength;
        if (next == end)
            return h;
        if (next + 4 > end)
            return std::nullopt;
        const std::optional<MpegHeader> n = HeaderAt(r, next, freeLength, mayRead);
        if (!n || !h->sameStream(n->raw))
            return std::nullopt;
        at = next;
        current = *n;
    }
    return h;
}

/**
 * A free-format frame at pos, its length measured to the next header of the
 * same stream (and free format, channel mode) and confirmed by the frame
 * after that.
 */
std::optional<MpegHeader> AcceptFreeFormatFrame(RangeReader& r, qint64 pos, qint64 end, bool mayRead = true)
{
    uchar b[4];
    if (!(mayRead ? r.copy(pos, 4, b) : r.copyCached(pos, 4, b)))
        return std::nullopt;
    const quint32 raw = MpegHeader::bigEndian(b);
    if (!MpegHeader::isFreeFormat(raw) || !r.mayMeasureFreeFormat())
        return std::nullopt;
    constexpr quint32 kSame = MpegHeader::kStreamMask | 0xF0C0u; // and bit-rate index 0, channel mode
    const int slot = ((raw >> 17) & 3) == 3 ? 4 : 1;
    const int padding = ((raw >> 9) & 1) ? slot : 0;
    const qint64 limit = std::min(end, pos + kLongestFreeFrame);
    int tries = 0;
    for (qint64 q = pos + 8; q + 4 <= limit && tries < 4; ++q) {
        const Span s = mayRead ? r.view(q, std::min<qint64>(4, limit - q), kSmallRead) : r.cached(q);
        if (s.size() < 4)
            return std::nullopt;
        const uchar* p = s.data();
        const qsizetype n = qsizetype(std::min<qint64>(s.size(), limit - q));
        qsizetype k = 0;
        while (k + 3 < n && !(isSync(p + k) && (MpegHeader::bigEndian(p + k) & kSame) == (raw & kSame)))
            ++k;
        if (k + 3 >= n) {
            q += std::max<qsizetype>(k - 1, 0);
            continue;
        }
        q += k;
        ++tries;
        const int freeLength = int(q - pos) - padding;
        if (const std::optional<MpegHeader> h = AcceptFrame(r, pos, end, true, freeLength, mayRead))
            return h;
    }
    return std::nullopt;
}

/** A frame with a standard bit rate or a free-format one (see AcceptFrame). */
std::optional<MpegHeader> AcceptAnyFrame(RangeReader& r, qint64 pos, qint64 end, bool needThird,
                                         bool mayRead = true)
{
    if (std::optional<MpegHeader> h = AcceptFrame(r, pos, end, needThird, 0, mayRead))
        return h;
    return AcceptFreeFormatFrame(r, pos, end, mayRead);
}

struct FoundFrame {
    qint64 pos;
    MpegHeader header;
};

/**
 * The first acceptable frame in [start, min(limit, end)) of a stream ending
 * at end. A frame right at start needs its next frame to match; one found
 * further on needs two (unless trustStart is false, when every one needs two).
 */
std::optional<FoundFrame> FindFirstFrame(RangeReader& r, qint64 start, qint64 limit, qint64 end, bool trustStart)
{
    limit = std::min(end, limit);
    qint64 readSize = kSmallRead;
    qint64 i = start;
    while (i + 4 <= limit) {
        Span s = r.cached(i);
        if (s.size() < 4) {
            s = r.view(i, std::min(limit - i, readSize), readSize);
            readSize = kSyncSearchLimit; // the common case needs one small read; junk gets larger ones
            if (s.size() < 4)
                return std::nullopt;
        }
        const qsizetype n = qsizetype(std::min<qint64>(s.size(), limit - i));
        const uchar* p = s.data();
        for (qsizetype k = NextSync(p, 0, n); k < n; k = NextSync(p, k + 1, n)) {
            const qint64 pos = i + k;
            const bool needThird = !(trustStart && pos == start);
            if (const std::optional<MpegHeader> h = AcceptAnyFrame(r, pos, end, needThird))
                return FoundFrame{pos, *h};
        }
        i += std::max<qsizetype>(n - 3, 1);
    }
    return std::nullopt;
}

/** Frame count of a Xing/Info or VBRI header in the frame at pos. */
struct VbrHeader {
    bool present = false;  // the frame is a header frame (it carries no audio)
    bool vbri = false;
    bool constant = false; // "Info": the encoder wrote a constant bit rate
    qint64 frames = 0;     // 0: no count
    qint64 bytes = 0;      // 0: no byte count (else the bytes of the stream, this frame included)
};

VbrHeader ReadVbrHeader(RangeReader& r, qint64 pos, const MpegHeader& h)
{
    VbrHeader v;
    if (h.layer != 1) // Layer III only
        return v;
    const int len = h.frameLength;
    uchar b[24];
    const int xing = h.xingOffset();
    if (xing + 8 <= len && r.copy(pos + xing, 8, b)
        && (std::memcmp(b, "Xing", 4) == 0 || std::memcmp(b, "Info", 4) == 0)) {
        v.present = true;
        v.constant = b[0] == 'I';
        const quint32 flags = MpegHeader::bigEndian(b + 4);
        int field = xing + 8;
        uchar f[4];
        if (flags & 1) {
            if (field + 4 <= len && r.copy(pos + field, 4, f))
                v.frames = MpegHeader::bigEndian(f);
            field += 4;
        }
        if ((flags & 2) && field + 4 <= len && r.copy(pos + field, 4, f))
            v.bytes = MpegHeader::bigEndian(f);
        return v;
    }
    constexpr int kVbri = 36;
    if (kVbri + 18 <= len && r.copy(pos + kVbri, 18, b) && std::memcmp(b, "VBRI", 4) == 0
        && bigEndian16(b + 4) == 1) {
        v.present = true;
        v.vbri = true;
        v.bytes = MpegHeader::bigEndian(b + 10);
        v.frames = MpegHeader::bigEndian(b + 14);
    }
    return v;
}

/**
 * True when the frame count of a header can be believed for a stream of
 * streamBytes bytes from the header frame on: the file holds no more than the
 * header says (plus 1/16, else it is likely two files joined), and the count
 * is not several times what the bytes could hold.
 */
bool CountBelievable(const VbrHeader& v, const MpegHeader& h, qint64 streamBytes)
{
    if (v.frames <= 0)
        return false;
    if (v.bytes > 0 && streamBytes > v.bytes + v.bytes / 16)
        return false;
    return v.frames * h.shortestFrameLength() <= 4 * streamBytes;
}

/** True when the header says the stream holds more bytes than the file has: a cut file. */
bool StreamCut(const VbrHeader& v, const MpegHeader& h, qint64 streamBytes)
{
    return v.bytes > 0 && streamBytes + 2 * qint64(h.frameLength) < v.bytes;
}

/**
 * Where the audio really ends before end: at end when a chain of frames runs
 * up to it (or into it: a cut last frame), else at the end of the last chain
 * of frames found searching back from end (bytes after it are junk). end
 * itself when no chain turns up within the search limit. stream is the first
 * frame, whose free-format length (if any) the chains share.
 */
qint64 EndOfLastFrames(RangeReader& r, qint64 start, qint64 end, const MpegHeader& stream)
{
    const int freeLength = stream.freeLength();
    qint64 blockEnd = end;
    qint64 readSize = kSmallRead;
    // The first block is the one read with the tags at the end of the file.
    const qint64 tailBlock = r.size() - kSmallRead;
    qint64 blockStart = std::max(start, tailBlock < end - 4 ? tailBlock : end - kSmallRead);
    while (blockEnd > start && end - blockEnd < kEndSearchLimit) {
        const Span s = r.view(blockStart, blockEnd - blockStart, readSize);
        if (s.size() < blockEnd - blockStart)
            return end;
        const uchar* p = s.data();
        qint64 lastChainEnd = -1;
        const qsizetype n = qsizetype(blockEnd - blockStart);
        for (qint64 k = NextSync(p, 0, n); k < n; k = NextSync(p, qsizetype(k), n)) {
            const qint64 first = blockStart + k;
            const std::optional<MpegHeader> h = HeaderAt(r, first, freeLength);
            qint64 at = first;
            int count = 0;
            if (h) {
                for (std::optional<MpegHeader> f = h; f && h->sameStream(f->raw);
                     f = HeaderAt(r, at, freeLength)) {
                    // The frames run to the end (the last one maybe cut short by it).
                    if (at + f->frameLength == end || (at + f->frameLength > end && count > 0))
                        return end;
                    if (at + f->frameLength > end)
                        break;
                    at += f->frameLength;
                    ++count;
                    if (at + 4 > end)
                        break;
                }
            }
            if (h && count >= (stream.sameStream(h->raw) ? 2 : 3)) {
                lastChainEnd = at;
                k = at - blockStart;
            } else {
                ++k;
            }
        }
        if (lastChainEnd >= 0)
            return lastChainEnd;
        if (blockStart == start)
            break;
        blockEnd = blockStart + 3; // a header across the block boundary is seen in the next block
        readSize = kSyncSearchLimit;
        blockStart = std::max(start, blockEnd - readSize);
    }
    return end;
}

/**
 * Walks up to kBitRateSample frames of first's stream from pos, using only
 * the bytes at hand; true when one of them has another bit rate.
 */
bool BitRateVaries(RangeReader& r, qint64 pos, qint64 end, const MpegHeader& first)
{
    for (int k = 0; k < kBitRateSample && pos + 4 <= end; ++k) {
        const std::optional<MpegHeader> h = HeaderAt(r, pos, first.freeLength(), false);
        if (!h || !first.sameStream(h->raw))
            return false;
        if (h->bitRateIndex != first.bitRateIndex)
            return true;
        pos += h->frameLength;
    }
    return false;
}

/**
 * Looks at a block of the audio from pos on for frames of another bit rate or
 * of another stream than first's (files joined together).
 */
bool SpotVaries(RangeReader& r, qint64 pos, qint64 end, const MpegHeader& first)
{
    // Enough for a frame of first's size to be found and confirmed by two more.
    const qint64 want = std::clamp<qint64>(3 * qint64(first.frameLength) + 8, 1024, kSmallRead);
    const Span s = r.view(pos, std::min(want, end - pos), want);
    const qsizetype n = qsizetype(std::min<qint64>(s.size(), end - pos));
    for (qsizetype k = NextSync(s.data(), 0, n); k < n; k = NextSync(s.data(), k + 1, n)) {
        // Larger frames than first's may need a read more.
        std::optional<MpegHeader> h = AcceptFrame(r, pos + k, end, true, first.freeLength());
        if (!h)
            h = AcceptFreeFormatFrame(r, pos + k, end, false);
        if (!h)
            continue;
        if (!first.sameStream(h->raw) || h->freeFormat != first.freeFormat)
            return true;
        return h->bitRateIndex != first.bitRateIndex || BitRateVaries(r, pos + k, end, first);
    }
    return false;
}

/**
 * True when frames sampled at kSpots spots spread evenly over the audio
 * (its start and its end among them) differ in bit rate or stream.
 */
bool BitRateVariesAnywhere(RangeReader& r, qint64 audioStart, qint64 end, const MpegHeader& first)
{
    if (BitRateVaries(r, audioStart, end, first))
        return true;
    const qint64 length = end - audioStart;
    if (length <= kSmallRead)
        return false;
    // The last spot is the block read with the tags at the end of the file.
    if (SpotVaries(r, std::max(audioStart, std::min(end, r.size() - kSmallRead)), end, first))
        return true;
    for (int i = 1; i < kSpots - 1; ++i) {
        if (SpotVaries(r, audioStart + length * i / (kSpots - 1), end, first))
            return true;
    }
    return false;
}

/**
 * The next frame at or after pos that a following frame confirms (two of
 * them for a stream other than current's); nothing when none.
 */
std::optional<FoundFrame> FindStreamAgain(RangeReader& r, qint64 pos, qint64 end, const MpegHeader& current)
{
    while (pos + 4 <= end) {
        const Span w = r.view(pos, 4, kWalkRead);
        if (w.size() < 4)
            return std::nullopt;
        const uchar* p = w.data();
        const qsizetype n = qsizetype(std::min<qint64>(w.size(), end - pos));
        qsizetype k = NextSync(p, 0, n);
        for (; k < n; k = NextSync(p, k + 1, n)) {
            if (const std::optional<MpegHeader> c = AcceptFrame(r, pos + k, end, false, current.freeLength());
                c && current.sameStream(c->raw))
                return FoundFrame{pos + k, *c};
            if (const std::optional<MpegHeader> c = AcceptAnyFrame(r, pos + k, end, true))
                return FoundFrame{pos + k, *c};
        }
        pos += std::max<qsizetype>(n - 3, 1); // a header across the block's end is seen in the next one
    }
    return std::nullopt;
}

/** Frames counted by a walk, and their playing time. */
struct WalkCount {
    qint64 frames = 0;
    std::array<qint64, 12> samples{}; // by version code * 3 + sampling-rate index
};

/**
 * Counts the frames from pos to end, finding the stream again after damage
 * (an ID3v2 tag in the middle, as joined files have, is skipped by its size).
 */
WalkCount WalkFrames(RangeReader& r, qint64 pos, qint64 end, MpegHeader current)
{
    WalkCount count;
    qint64 lostAt = -1;
    const auto block = std::make_unique_for_overwrite<uchar[]>(size_t(kWalkRead)); // one buffer for the walk
    // Within one stream a frame's length depends only on its bit-rate index and
    // padding bit: each of those 32 lengths is decoded once (0 = not yet).
    std::array<int, 32> lengths{};
    while (pos + 4 <= end) {
        const qint64 got = r.readInto(pos, block.get(), std::min(kWalkRead, end - pos));
        if (got < 4)
            break;
        const uchar* p = block.get();
        const int freeLength = current.freeLength();
        const int samples = current.samplesPerFrame;
        const size_t rate = size_t(current.version * 3 + current.sampleRateIndex);
        qint64 off = 0;
        bool lost = false;
        bool done = false;
        while (off + 4 <= got) {
            const quint32 raw = MpegHeader::bigEndian(p + off);
            if (!current.sameStream(raw)) {
                lost = true;
                break;
            }
            int& length = lengths[((raw >> 12) & 15) << 1 | ((raw >> 9) & 1)];
            if (length == 0) {
                const std::optional<MpegHeader> h = MpegHeader::decode(raw, freeLength);
                if (!h || h->frameLength <= 0) {
                    lost = true;
                    break;
                }
                length = h->frameLength;
            }
            if (pos + off + length > end) {
                done = true; // a cut-off last frame does not play
                break;
            }
            ++count.frames;
            count.samples[rate] += samples;
            off += length;
        }
        pos += off;
        if (done)
            break;
        if (lost) {
            uchar tag[10];
            if (r.copy(pos, 10, tag)) {
                if (const qint64 tagSize = Id3v2TagSize(tag); tagSize > 0) {
                    pos += tagSize;
                    continue;
                }
            }
            // Another stream may start right here (joined files); never twice at the same place.
            const std::optional<FoundFrame> again = FindStreamAgain(r, pos == lostAt ? pos + 1 : pos, end, current);
            lostAt = pos;
            if (!again)
                break;
            pos = again->pos;
            current = again->header;
            lengths = {};
        }
    }
    return count;
}

} // namespace

qint64 MpegStreamInfo::seconds() const
{
    if (durationDen <= 0 || durationNum <= 0)
        return 0;
    return (2 * durationNum + durationDen) / (2 * durationDen);
}

qint64 MpegStreamInfo::milliseconds() const
{
    if (durationDen <= 0 || durationNum <= 0)
        return 0;
    return (2000 * durationNum + durationDen) / (2 * durationDen);
}

MpegStreamInfo AnalyzeMpegStream(QIODevice& device)
{
    if (!device.isReadable() || device.isSequential())
        return MpegStreamInfo{};
    DeviceSource source(device);
    return AnalyzeMpegStream(source);
}

MpegStreamInfo AnalyzeMpegStream(MpegSource& source)
{
    MpegStreamInfo info;
    const qint64 size = source.size();
    info.fileSize = std::max<qint64>(0, size);
    if (size <= 0)
        return info;
    RangeReader r(source, size);
    r.view(0, kSmallRead);
    const Region region = AudioRegion(r);
    qint64 end = std::min(region.end, AudioEnd(r, size, info.tail));
    info.audioEnd = end;

    // ID3v2 tags at the start, skipped by their declared sizes.
    qint64 pos = region.start;
    qint64 firstTag = -1;
    for (int count = 0; count < kMaxId3v2Tags && pos + 10 <= end; ++count) {
        uchar h[10];
        if (!r.copy(pos, 10, h))
            break;
        const qint64 tagSize = Id3v2TagSize(h);
        if (tagSize == 0)
            break;
        if (firstTag < 0)
            firstTag = pos;
        pos += tagSize;
    }

    std::optional<FoundFrame> found;
    if (pos < end)
        found = FindFirstFrame(r, pos, pos + kSyncSearchLimit, end, true);
    if (!found && firstTag >= 0) {
        // A tag that declares a wrong size: look inside it, then further past it, more strictly.
        found = FindFirstFrame(r, firstTag + 10, firstTag + 10 + kSyncSearchLimit, end, false);
        if (!found && pos < end)
            found = FindFirstFrame(r, pos + kSyncSearchLimit - 3, pos + kWrongTagSearch, end, false);
    }
    if (!found)
        return info;

    const MpegHeader headerFrame = found->header;
    info.found = true;
    info.headerFrameOffset = found->pos;
    info.audioStart = found->pos;
    info.first = headerFrame;
    end = std::max(found->pos + 4, EndOfLastFrames(r, found->pos, end, headerFrame));
    info.audioEnd = std::min(end, info.audioEnd);
    end = info.audioEnd;

    const VbrHeader vbr = ReadVbrHeader(r, found->pos, headerFrame);
    if (vbr.present) {
        info.audioStart = std::min(end, found->pos + headerFrame.frameLength);
        if (const std::optional<MpegHeader> next = HeaderAt(r, info.audioStart, headerFrame.freeLength());
            next && headerFrame.sameStream(next->raw))
            info.first = *next;
    }
    const MpegHeader& first = info.first;
    const qint64 streamBytes = end - found->pos;
    const bool cut = vbr.present && StreamCut(vbr, headerFrame, streamBytes);

    if (vbr.present && !cut && CountBelievable(vbr, headerFrame, streamBytes)) {
        info.frames = vbr.frames;
        info.lengthSource = vbr.vbri ? MpegLengthSource::VbriHeader : MpegLengthSource::XingHeader;
        info.durationNum = vbr.frames * first.samplesPerFrame;
        info.durationDen = first.sampleRate;
        return info;
    }

    // A cut file of variable bit rate has its frames counted; any other is sampled first.
    const bool variable = (cut && !vbr.constant) || BitRateVariesAnywhere(r, info.audioStart, end, first);
    if (variable) {
        const WalkCount walk = WalkFrames(r, info.audioStart, end, first);
        info.frames = walk.frames;
        info.lengthSource = MpegLengthSource::FrameWalk;
        // The time of each sampling rate's samples, over a common denominator when rates differ.
        constexpr qint64 kAllRates = 14'112'000; // least common multiple of the nine sampling rates
        int rates = 0;
        for (size_t i = 0; i < walk.samples.size(); ++i) {
            if (walk.samples[i] == 0)
                continue;
            const qint64 rate = FrequencyTable[i / 3][i % 3];
            info.durationNum += walk.samples[i] * (kAllRates / rate);
            info.durationDen = rate;
            ++rates;
        }
        if (rates > 1)
            info.durationDen = kAllRates;
        else if (rates == 1)
            info.durationNum /= kAllRates / info.durationDen;
        return info;
    }

    constexpr qint64 kLargestStream = qint64(1) << 50; // keeps every product below in range
    const qint64 bytes = std::clamp<qint64>(end - info.audioStart, 0, kLargestStream);
    const qint64 bitRate = first.bitRate;
    const qint64 rate = first.sampleRate;
    const qint64 spf = first.samplesPerFrame;
    info.lengthSource = MpegLengthSource::ByteCount;
    info.durationNum = bytes * 8;
    info.durationDen = bitRate;
    info.frames = std::llround(double(bytes) * 8 * double(rate) / (double(bitRate) * double(spf)));
    return info;
}
