#include "mp3/mpegwalk.h"

#include "mp3/mpegendtags.h"
#include "mp3/mpegframesearch.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace mpegscan {

namespace {
constexpr int kBitRateSample = 32; // frames compared at each spot
constexpr int kSpots = 8;          // spots of a stream without a header whose bit rates are compared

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

} // namespace

bool BitRateVariesAnywhere(RangeReader& r, qint64 audioStart, qint64 end, const MpegHeader& first)
{
    if (BitRateVaries(r, audioStart, end, first))
        return true;
    const qint64 length = end - audioStart;
    if (length <= kSmallRead)
        return false;
    // The last spot is the block read with the tags at the end of the file.
    if (SpotVaries(r, std::max(audioStart, std::min(end, r.size() - kEndRead)), end, first))
        return true;
    for (int i = 1; i < kSpots - 1; ++i) {
        if (SpotVaries(r, audioStart + length * i / (kSpots - 1), end, first))
            return true;
    }
    return false;
}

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

} // namespace mpegscan
