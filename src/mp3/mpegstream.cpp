#include "mp3/mpegstream.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>

namespace {

constexpr qint64 kSmallRead = 4096;        // one read at the start, after a long tag, in the middle
constexpr qint64 kTailRead = 160;          // ID3v1 (128) and an APE footer (32) before it
constexpr qint64 kSyncSearchLimit = 65536; // junk searched before giving up on a file
constexpr qint64 kWalkRead = 65536;        // block size of a full frame walk
constexpr int kMaxId3v2Tags = 16;
constexpr int kMaxTailTags = 4;
constexpr int kBitRateSample = 32;         // frames compared when looking for a variable bit rate

quint32 bigEndian16(const uchar* p)
{
    return (quint32(p[0]) << 8) | quint32(p[1]);
}
quint32 littleEndian32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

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
    RangeReader(QIODevice& device, qint64 size) : m_device(device), m_size(size) {}

    qint64 size() const { return m_size; }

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
        slot.data.clear();
        const qint64 want = std::min(std::max(len, readSize), m_size - pos);
        if (m_device.pos() == pos || m_device.seek(pos)) // a seek costs a system call
            slot.data = m_device.read(want);
        if (slot.data.isEmpty())
            return {};
        return {slot.data, 0};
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
    QIODevice& m_device;
    qint64 m_size;
    std::array<Block, 4> m_blocks;
    quint64 m_clock = 0;
};

/**
 * Where the audio ends: the file size less an ID3v1 tag and any APE or
 * Lyrics3 v2 tags before it. tail gets the last (up to) 160 bytes.
 */
qint64 AudioEnd(RangeReader& r, QByteArray& tail)
{
    qint64 end = r.size();
    const qint64 tailStart = std::max<qint64>(0, end - kTailRead);
    const Span last = r.view(tailStart, kTailRead, kTailRead);
    tail = QByteArray(reinterpret_cast<const char*>(last.data()),
                      std::min<qsizetype>(last.size(), qsizetype(end - tailStart)));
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
        break;
    }
    return end;
}

/** Total bytes of the ID3v2 tag whose 10-byte header is h, or 0 when h is not one. */
qint64 Id3v2TagSize(const uchar* h)
{
    if (std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF)
        return 0;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80)
        return 0;
    const qint64 size = (qint64(h[6]) << 21) | (qint64(h[7]) << 14) | (qint64(h[8]) << 7) | qint64(h[9]);
    const bool footer = h[3] == 4 && (h[5] & 0x10);
    return 10 + size + (footer ? 10 : 0);
}

std::optional<MpegHeader> HeaderAt(RangeReader& r, qint64 pos, bool mayRead)
{
    uchar b[4];
    if (!(mayRead ? r.copy(pos, 4, b) : r.copyCached(pos, 4, b)))
        return std::nullopt;
    return MpegHeader::decode(b);
}

/**
 * The header at pos when it starts a frame of a stream ending at end: the
 * next header follows at its frame length with the same version, layer and
 * sampling rate, or the audio ends there. needThird asks the same of the
 * next frame too (for a candidate found after skipping other bytes).
 */
std::optional<MpegHeader> AcceptFrame(RangeReader& r, qint64 pos, qint64 end, bool needThird,
                                      bool mayRead = true)
{
    const std::optional<MpegHeader> h = HeaderAt(r, pos, mayRead);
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
        const std::optional<MpegHeader> n = HeaderAt(r, next, mayRead);
        if (!n || !h->sameStream(n->raw))
            return std::nullopt;
        at = next;
        current = *n;
    }
    return h;
}

struct FoundFrame {
    qint64 pos;
    MpegHeader header;
};

/**
 * The first acceptable frame in [start, min(start + 64 KiB, end)). A frame
 * right at start needs its next frame to match; one found further on needs
 * two (unless trustStart is false, when every one needs two).
 */
std::optional<FoundFrame> FindFirstFrame(RangeReader& r, qint64 start, qint64 end, bool trustStart)
{
    const qint64 limit = std::min(end, start + kSyncSearchLimit);
    qint64 readSize = kSmallRead;
    qint64 i = start;
    while (i + 4 <= limit) {
        Span s = r.cached(i);
        if (s.size() < 4) {
            s = r.view(i, std::min(limit - i, readSize), readSize);
            readSize = kSyncSearchLimit; // the common case needs one small read; junk gets one more
            if (s.size() < 4)
                return std::nullopt;
        }
        const qsizetype n = qsizetype(std::min<qint64>(s.size(), limit - i));
        const uchar* p = s.data();
        for (qsizetype k = 0; k + 3 < n; ++k) {
            if (p[k] != 0xFF || (p[k + 1] & 0xE0) != 0xE0)
                continue;
            const qint64 pos = i + k;
            const bool needThird = !(trustStart && pos == start);
            if (const std::optional<MpegHeader> h = AcceptFrame(r, pos, end, needThird))
                return FoundFrame{pos, *h};
        }
        i += std::max<qsizetype>(n - 3, 1);
    }
    return std::nullopt;
}

/** Frame count of a Xing/Info or VBRI header in the frame at pos. */
struct VbrHeader {
    bool present = false; // the frame is a header frame (it carries no audio)
    bool vbri = false;
    qint64 frames = 0;    // 0: no count
    qint64 bytes = 0;     // 0: no byte count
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

/**
 * Walks up to kBitRateSample frames of first's stream from pos, using only
 * the bytes at hand; true when one of them has another bit rate.
 */
bool BitRateVaries(RangeReader& r, qint64 pos, qint64 end, const MpegHeader& first)
{
    for (int k = 0; k < kBitRateSample && pos + 4 <= end; ++k) {
        const std::optional<MpegHeader> h = HeaderAt(r, pos, false);
        if (!h || !first.sameStream(h->raw))
            return false;
        if (h->bitRateIndex != first.bitRateIndex)
            return true;
        pos += h->frameLength;
    }
    return false;
}

/** Looks at 4 KiB in the middle of the audio for frames of another bit rate. */
bool MiddleBitRateVaries(RangeReader& r, qint64 audioStart, qint64 end, const MpegHeader& first)
{
    const qint64 mid = audioStart + (end - audioStart) / 2;
    const Span s = r.view(mid, kSmallRead);
    for (qsizetype k = 0; k + 3 < s.size(); ++k) {
        const uchar* p = s.data() + k;
        if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
            continue;
        const std::optional<MpegHeader> h = AcceptFrame(r, mid + k, end, true, false);
        if (h && first.sameStream(h->raw))
            return h->bitRateIndex != first.bitRateIndex || BitRateVaries(r, mid + k, end, first);
    }
    return false;
}

/** The next frame of first's stream at or after pos that the frame after it confirms; -1 when none. */
qint64 FindStreamAgain(RangeReader& r, qint64 pos, qint64 end, const MpegHeader& first)
{
    while (pos + 4 <= end) {
        const Span w = r.view(pos, 4, kWalkRead);
        if (w.size() < 4)
            return -1;
        const uchar* p = w.data();
        const qsizetype n = qsizetype(std::min<qint64>(w.size(), end - pos));
        qsizetype k = 0;
        for (; k + 3 < n; ++k) {
            if (p[k] != 0xFF || (p[k + 1] & 0xE0) != 0xE0)
                continue;
            const std::optional<MpegHeader> c = AcceptFrame(r, pos + k, end, false);
            if (c && first.sameStream(c->raw))
                return pos + k;
        }
        pos += std::max<qsizetype>(k, 1);
    }
    return -1;
}

/** Counts the frames of first's stream from pos to end, finding the stream again after damage. */
qint64 WalkFrames(RangeReader& r, qint64 pos, qint64 end, const MpegHeader& first)
{
    qint64 count = 0;
    while (pos + 4 <= end) {
        const Span s = r.view(pos, 4, kWalkRead);
        if (s.size() < 4)
            break;
        // Every frame whose header lies in this block.
        const uchar* p = s.data();
        const qint64 avail = std::min<qint64>(s.size(), end - pos);
        qint64 off = 0;
        bool lost = false;
        bool done = false;
        while (off + 4 <= avail) {
            const std::optional<MpegHeader> h = MpegHeader::decode(p + off);
            if (!h || !first.sameStream(h->raw)) {
                lost = true;
                break;
            }
            if (pos + off + h->frameLength > end) {
                done = true; // a cut-off last frame does not play
                break;
            }
            ++count;
            off += h->frameLength;
        }
        pos += off;
        if (done)
            break;
        if (lost) {
            pos = FindStreamAgain(r, pos + 1, end, first);
            if (pos < 0)
                break;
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
    MpegStreamInfo info;
    if (!device.isReadable() || device.isSequential())
        return info;
    const qint64 size = device.size();
    info.fileSize = size;
    if (size <= 0)
        return info;
    RangeReader r(device, size);
    r.view(0, kSmallRead);
    const qint64 end = AudioEnd(r, info.tail);
    info.audioEnd = end;

    // ID3v2 tags at the start, skipped by their declared sizes.
    qint64 pos = 0;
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
        found = FindFirstFrame(r, pos, end, true);
    if (!found && firstTag >= 0) // a tag that declares a wrong size: look inside it, more strictly
        found = FindFirstFrame(r, firstTag + 10, end, false);
    if (!found)
        return info;

    const MpegHeader headerFrame = found->header;
    info.found = true;
    info.headerFrameOffset = found->pos;
    info.audioStart = found->pos;
    info.first = headerFrame;

    const VbrHeader vbr = ReadVbrHeader(r, found->pos, headerFrame);
    if (vbr.present) {
        info.audioStart = std::min(end, found->pos + headerFrame.frameLength);
        if (const std::optional<MpegHeader> next = HeaderAt(r, info.audioStart, true);
            next && headerFrame.sameStream(next->raw))
            info.first = *next;
    }
    const MpegHeader& first = info.first;
    const qint64 spf = first.samplesPerFrame;
    const qint64 rate = first.sampleRate;

    if (vbr.present && CountBelievable(vbr, headerFrame, end - found->pos)) {
        info.frames = vbr.frames;
        info.lengthSource = vbr.vbri ? MpegLengthSource::VbriHeader : MpegLengthSource::XingHeader;
        info.durationNum = vbr.frames * spf;
        info.durationDen = rate;
        return info;
    }

    bool variable = BitRateVaries(r, info.audioStart, end, first);
    if (!variable && end - info.audioStart > 2 * kSmallRead)
        variable = MiddleBitRateVaries(r, info.audioStart, end, first);
    if (variable) {
        info.frames = WalkFrames(r, info.audioStart, end, first);
        info.lengthSource = MpegLengthSource::FrameWalk;
        info.durationNum = info.frames * spf;
        info.durationDen = rate;
        return info;
    }

    constexpr qint64 kLargestStream = qint64(1) << 50; // keeps every product below in range
    const qint64 bytes = std::clamp<qint64>(end - info.audioStart, 0, kLargestStream);
    const qint64 bitRate = first.bitRate;
    info.lengthSource = MpegLengthSource::ByteCount;
    info.durationNum = bytes * 8;
    info.durationDen = bitRate;
    info.frames = std::llround(double(bytes) * 8 * double(rate) / (double(bitRate) * double(spf)));
    return info;
}
