/*
 * Finds the byte range of a file that holds the audio. From the end it peels off tags one at a
 * time, each pass moving the end back and looking again from there; from the start it walks RIFF
 * chunks to the data chunk. Sizes stored in the file are checked against the available range
 * before they shorten it.
 */
#include "mp3/mpegendtags.h"

#include <algorithm>
#include <cstring>

namespace mpegscan {

namespace {
// Bounds for the two loops, so a damaged or odd file cannot make them run long.
constexpr int kMaxTailTags = 8;
constexpr int kMaxRiffChunks = 64;
} // namespace

qint64 Id3v2TagSize(const uchar* h)
{
    if (std::memcmp(h, "ID3", 3) != 0 || h[3] < 2 || h[3] == 0xFF || h[4] == 0xFF)
        return 0;
    qint64 size = 0;
    // Syncsafe bytes carry 7 bits each: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and the header makes
    // the total 267.
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) // not syncsafe: a writer put a plain number there
        size = qint64(MpegHeader::bigEndian(h + 6));
    else
        size = (qint64(h[6]) << 21) | (qint64(h[7]) << 14) | (qint64(h[8]) << 7) | qint64(h[9]);
    const bool footer = h[3] == 4 && (h[5] & 0x10);
    return 10 + size + (footer ? 10 : 0);
}

qint64 AudioEnd(RangeReader& r, qint64 end, MpegStreamInfo& info)
{
    const qint64 size = r.size();
    const qint64 tailStart = std::max<qint64>(0, size - kEndRead);
    const Span last = r.view(tailStart, size - tailStart);
    info.tailSize = qsizetype(std::min<qint64>(qint64(info.tailBytes.size()), last.size()));
    std::memcpy(info.tailBytes.data(), last.data() + last.size() - info.tailSize, size_t(info.tailSize));
    if (end >= 128 && r.startsWith(end - 128, "TAG"))
        end -= 128;
    // The tags may come in any order, since each removal starts a new pass that tries all three
    // kinds at the new end.
    for (int k = 0; k < kMaxTailTags; ++k) {
        uchar f[32];
        if (end >= 32 && r.copy(end - 32, 32, f) && std::memcmp(f, "APETAGEX", 8) == 0) {
            const quint32 tagSize = littleEndian32(f + 12); // items and footer
            const quint32 flags = littleEndian32(f + 20);
            // The stored size leaves out the optional 32-byte header, whose presence the top flag
            // bit tells.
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
            // The six digits count neither themselves nor the 9-byte marker: "000100" removes 115
            // bytes, provided "LYRICSBEGIN" stands at that place.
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
            // A header and a footer alone take 20 bytes; a smaller result, including 0 for an
            // invalid header, cannot be such a tag.
            if (remove < 20 || remove > end || !r.startsWith(end - remove, "ID3"))
                break;
            end -= remove;
            continue;
        }
        break;
    }
    return end;
}

Region AudioRegion(RangeReader& r)
{
    // The whole file is the answer unless a data chunk is found below.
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
            // The header may claim more bytes than the file has, so the end is capped at the file
            // size.
            region.end = std::min(r.size(), region.start + length);
            break;
        }
        pos += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return region;
}

} // namespace mpegscan
