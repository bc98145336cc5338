/*
 * Decides which sync patterns are real MPEG frames and uses that to find the first frame, the end
 * of the last ones and the next frame after a break. A header is believed when its frame length
 * leads to another matching header or exactly to the end of the audio. Free-format headers carry
 * no bit rate, so their length is first measured from the distance to a following header. The
 * searches read in blocks that overlap by three bytes, because a four-byte header may lie across a
 * block's edge.
 */
#include "mp3/mpegframesearch.h"

#include <algorithm>
#include <cstring>

namespace mpegscan {

namespace {
constexpr qint64 kEndSearchLimit = 1 << 20; // junk after the last frame searched back through
constexpr qint64 kLongestFreeFrame = 8192; // how far the next free-format header is looked for
} // namespace

// With mayRead false, only bytes already held by the reader are used, so an empty result can also
// mean that the header is not in memory.
std::optional<MpegHeader> HeaderAt(RangeReader& r, qint64 pos, int freeLength, bool mayRead)
{
    const Span s = mayRead ? r.view(pos, 4) : r.cached(pos);
    if (s.size() < 4)
        return std::nullopt;
    return MpegHeader::decode(s.data(), freeLength);
}

// Follows frame lengths from pos. With 417-byte frames, a header at 1000 needs a matching one at
// 1417 and, when needThird is set, another at 1834. A frame ending exactly at end needs no further
// follower.
std::optional<MpegHeader> AcceptFrame(RangeReader& r, qint64 pos, qint64 end, bool needThird,
                                      int freeLength, bool mayRead)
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
        // Too few bytes remain for another header and the frame did not end on the boundary, so
        // the chain is unproven.
        if (next + 4 > end)
            return std::nullopt;
        const std::optional<MpegHeader> n = HeaderAt(r, next, freeLength, mayRead);
        // Followers are compared with the first header, not with their neighbour, so the chain
        // cannot drift from one kind of stream to another.
        if (!n || !h->sameStream(n->raw))
            return std::nullopt;
        at = next;
        current = *n;
    }
    return h;
}

std::optional<MpegHeader> AcceptFreeFormatFrame(RangeReader& r, qint64 pos, qint64 end, bool mayRead)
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
    // A matching pattern may be audio data by chance, so up to four distances are tried before
    // giving up.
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
            // Together with the loop's own ++q this advances n - 3 bytes: after a 100-byte view q
            // moves by 97, and the last three bytes are looked at again.
            q += std::max<qsizetype>(k - 1, 0);
            continue;
        }
        q += k;
        ++tries;
        // The distance includes this frame's padding, which is taken off to get the base length:
        // 601 bytes with a 1-byte slot gives 600.
        const int freeLength = int(q - pos) - padding;
        // A third header is required because the length was derived from the second one, whose
        // match therefore proves nothing.
        if (const std::optional<MpegHeader> h = AcceptFrame(r, pos, end, true, freeLength, mayRead))
            return h;
    }
    return std::nullopt;
}

std::optional<MpegHeader> AcceptAnyFrame(RangeReader& r, qint64 pos, qint64 end, bool needThird,
                                         bool mayRead)
{
    // The ordinary test comes first, as it needs no measuring; free length 0 means none is known.
    if (std::optional<MpegHeader> h = AcceptFrame(r, pos, end, needThird, 0, mayRead))
        return h;
    return AcceptFreeFormatFrame(r, pos, end, mayRead);
}

std::optional<FoundFrame> FindFirstFrame(RangeReader& r, qint64 start, qint64 limit, qint64 end, bool trustStart)
{
    // limit bounds where a first frame may start, while end bounds the frames that confirm it, so
    // a chain may run past limit.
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
            // A frame right at a trusted start needs one follower; anywhere else two are needed,
            // since a chance match is likelier there.
            const bool needThird = !(trustStart && pos == start);
            if (const std::optional<MpegHeader> h = AcceptAnyFrame(r, pos, end, needThird))
                return FoundFrame{pos, *h};
        }
        i += std::max<qsizetype>(n - 3, 1);
    }
    return std::nullopt;
}

namespace {

/**
 * True when the bytes p[0, n), which end at the end of the audio, hold a
 * frame header of stream's kind whose frame ends right there: the common
 * file, told by a look at each place where a last frame could start.
 */
bool LastFrameEndsThere(const uchar* p, qsizetype n, const MpegHeader& stream)
{
    const quint32 kind = stream.raw & MpegHeader::kStreamMask;
    // Free format has one possible length per padding state; otherwise the bit-rate indexes 1 to
    // 14 are tried.
    const int rates = stream.freeFormat ? 1 : 14;
    for (int i = 0; i < rates; ++i) {
        // The first frame's bit rate first: a constant one ends on it.
        const quint32 bitRateIndex = stream.freeFormat ? 0 : quint32(1 + (stream.bitRateIndex - 1 + i) % 14);
        for (quint32 padding = 0; padding < 2; ++padding) {
            const int length = stream.freeFormat ? stream.freeLength() + int(padding) * stream.paddingSlot()
                                                 : MpegHeader::frameLengthOf(kind | bitRateIndex << 12 | padding << 9);
            if (length < 4 || length > n)
                continue;
            // A last frame of this length must begin exactly length bytes before the end, and its
            // header must state the same bit rate and padding the length was computed from.
            const quint32 raw = MpegHeader::bigEndian(p + n - length);
            if (!stream.sameStream(raw) || ((raw >> 12) & 15) != bitRateIndex || ((raw >> 9) & 1) != padding)
                continue;
            if (const std::optional<MpegHeader> h = MpegHeader::decode(raw, stream.freeLength()); h && h->frameLength == length)
                return true;
        }
    }
    return false;
}

} // namespace

// Searches backwards block by block for the last run of frames and returns where it ends, so that
// junk behind it is left out. Returns end unchanged when the frames reach it, when a read falls
// short, or when no run is found before start or the search limit.
qint64 EndOfLastFrames(RangeReader& r, qint64 start, qint64 end, const MpegHeader& stream)
{
    const int freeLength = stream.freeLength();
    qint64 blockEnd = end;
    qint64 readSize = kSmallRead;
    // The first block is the one read with the tags at the end of the file.
    const qint64 tailBlock = r.size() - kEndRead;
    // When removed tags were so long that the audio ends at or before the tail block, a small
    // block before end is used instead.
    qint64 blockStart = std::max(start, tailBlock < end - 4 ? tailBlock : end - kSmallRead);
    while (blockEnd > start && end - blockEnd < kEndSearchLimit) {
        const Span s = r.view(blockStart, blockEnd - blockStart, readSize);
        if (s.size() < blockEnd - blockStart)
            return end;
        const uchar* p = s.data();
        qint64 lastChainEnd = -1;
        const qsizetype n = qsizetype(blockEnd - blockStart);
        if (blockEnd == end && LastFrameEndsThere(p, n, stream))
            return end;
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
            // Two frames suffice for the known stream, but a different kind needs three. The
            // search then resumes behind the run, so a later run in the block replaces this one.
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

// Looks for the next believable frame from pos on, after the regular chain of frames has broken.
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
            // A frame of the current stream is accepted with one follower. The stricter test below
            // lets a different stream take over, but asks for two followers, or for its frames to
            // end exactly at end.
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

} // namespace mpegscan
