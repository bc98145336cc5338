#include "mp3/mpegstream.h"

#include "mp3/mpegendtags.h"
#include "mp3/mpegframesearch.h"
#include "mp3/mpegreader.h"
#include "mp3/mpegwalk.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace mpegscan;

namespace {

constexpr qint64 kWrongTagSearch = 1 << 20; // how far past a tag's declared end audio is looked for
constexpr int kMaxId3v2Tags = 16;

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

qint64 MpegStreamInfo::averageBitRate() const
{
    if (!found || durationNum <= 0 || durationDen <= 0 || audioEnd <= audioStart)
        return 0;
    // bytes * 8 / (num / den), in floating point: the product can pass 64 bits for long files.
    return std::llround(double(audioEnd - audioStart) * 8.0 * double(durationDen) / double(durationNum));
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
    qint64 end = std::min(region.end, AudioEnd(r, size, info));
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

    info.variableBitRate = vbr.present && !vbr.constant;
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
        info.variableBitRate = true;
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
