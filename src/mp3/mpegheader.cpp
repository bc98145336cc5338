#include "mp3/mpegheader.h"

#include <algorithm>
#include <array>

// Columns: code 0 (reserved layer), 1 V2 L3, 2 V2 L2, 3 V2 L1, 4 (reserved layer),
// 5 V1 L3, 6 V1 L2, 7 V1 L1. "V2" stands for MPEG-2 and MPEG-2.5 alike.
const int BitRateTable[16][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 8, 8, 32, 0, 32, 32, 32},
    {0, 16, 16, 48, 0, 40, 48, 64},
    {0, 24, 24, 56, 0, 48, 56, 96},
    {0, 32, 32, 64, 0, 56, 64, 128},
    {0, 40, 40, 80, 0, 64, 80, 160},
    {0, 48, 48, 96, 0, 80, 96, 192},
    {0, 56, 56, 112, 0, 96, 112, 224},
    {0, 64, 64, 128, 0, 112, 128, 256},
    {0, 80, 80, 144, 0, 128, 160, 288},
    {0, 96, 96, 160, 0, 160, 192, 320},
    {0, 112, 112, 176, 0, 192, 224, 352},
    {0, 128, 128, 192, 0, 224, 256, 384},
    {0, 144, 144, 224, 0, 256, 320, 416},
    {0, 160, 160, 256, 0, 320, 384, 448},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

const int FrequencyTable[4][4] = {
    {11025, 12000, 8000, kReservedFrequency},
    {0, 0, 0, 0},
    {22050, 24000, 16000, kReservedFrequency},
    {44100, 48000, 32000, kReservedFrequency},
};

int MpegSamplesPerFrame(quint8 layer, quint8 version)
{
    switch (layer) {
    case 3:
        return 384;
    case 2:
        return 1152;
    case 1:
        return version == 3 ? 1152 : 576;
    default:
        return 0;
    }
}

int MpegFrameLength(quint8 layer, quint8 version, int bitRate, int sampleRate, bool padding)
{
    if (sampleRate <= 0 || bitRate <= 0)
        return 0;
    const qint64 br = bitRate;
    const int pad = padding ? 1 : 0;
    if (layer == 3) // a slot is 4 bytes; the division truncates before the slots are counted
        return int((12 * br / sampleRate + pad) * 4);
    const int bytesPerBit = MpegSamplesPerFrame(layer, version) / 8; // 144 or 72
    return int(bytesPerBit * br / sampleRate + pad);
}

namespace {

/**
 * The frame length of every header with a standard bit rate, indexed by its
 * bits 9 to 20 (padding, sampling rate, bit rate, protection, layer,
 * version); 0 where those do not make a frame. Saves decode a division.
 */
const std::array<quint16, 4096> kFrameLengths = [] {
    std::array<quint16, 4096> lengths{};
    for (quint32 bits = 0; bits < 4096; ++bits) {
        const auto version = quint8((bits >> 10) & 3);
        const auto layer = quint8((bits >> 8) & 3);
        const quint32 bitRateIndex = (bits >> 3) & 15;
        const quint32 sampleRateIndex = (bits >> 1) & 3;
        if (version == 1 || layer == 0 || sampleRateIndex == 3)
            continue;
        const int bitRate = BitRateTable[bitRateIndex][(version & 1) * 4 + layer] * 1000;
        lengths[bits] = quint16(MpegFrameLength(layer, version, bitRate, FrequencyTable[version][sampleRateIndex],
                                                (bits & 1) != 0));
    }
    return lengths;
}();

} // namespace

int MpegHeader::frameLengthOf(quint32 raw)
{
    return kFrameLengths[(raw >> 9) & 0xFFF];
}

std::optional<MpegHeader> MpegHeader::decode(const uchar* bytes, int freeLength)
{
    return decode(bigEndian(bytes), freeLength);
}

bool MpegHeader::isFreeFormat(quint32 raw)
{
    const quint32 version = (raw >> 19) & 3;
    return (raw & 0xFFE00000u) == 0xFFE00000u && version != 1 && ((raw >> 17) & 3) != 0
           && ((raw >> 12) & 15) == 0 && ((raw >> 10) & 3) != 3;
}

std::optional<MpegHeader> MpegHeader::decode(quint32 raw, int freeLength)
{
    // Sync, then the reserved version, layer, bit rate and sampling rate codes,
    // before anything is filled in: most words a search tries fail here.
    if ((raw & 0xFFE00000u) != 0xFFE00000u || ((raw >> 19) & 3) == 1 || ((raw >> 17) & 3) == 0
        || ((raw >> 12) & 15) == 15 || ((raw >> 10) & 3) == 3)
        return std::nullopt;
    MpegHeader h;
    h.raw = raw;
    h.version = quint8((raw >> 19) & 3);
    h.layer = quint8((raw >> 17) & 3);
    h.crcProtected = ((raw >> 16) & 1) == 0;
    h.bitRateIndex = quint8((raw >> 12) & 15);
    h.sampleRateIndex = quint8((raw >> 10) & 3);
    h.padding = ((raw >> 9) & 1) != 0;
    h.privateBit = ((raw >> 8) & 1) != 0;
    h.channelMode = quint8((raw >> 6) & 3);
    h.modeExtension = quint8((raw >> 4) & 3);
    h.copyright = ((raw >> 3) & 1) != 0;
    h.original = ((raw >> 2) & 1) != 0;
    h.emphasis = quint8(raw & 3);
    if (h.version == 1 || h.layer == 0 || h.sampleRateIndex == 3)
        return std::nullopt;
    h.sampleRate = FrequencyTable[h.version][h.sampleRateIndex];
    h.samplesPerFrame = MpegSamplesPerFrame(h.layer, h.version);
    if (h.bitRateIndex == 0) {
        // Free format: frames of freeLength bytes (slots of 4 in Layer I), one slot more when padded.
        constexpr int kLongestFreeFrame = 1 << 16;
        if (freeLength < 8 || freeLength > kLongestFreeFrame || (h.layer == 3 && freeLength % 4 != 0))
            return std::nullopt;
        h.freeFormat = true;
        h.frameLength = freeLength + (h.padding ? h.paddingSlot() : 0);
        const qint64 bitsPerSecond = qint64(freeLength) * 8 * h.sampleRate / h.samplesPerFrame;
        h.bitRate = int(std::max<qint64>(1, (bitsPerSecond + 500) / 1000)) * 1000;
        return h;
    }
    h.bitRate = BitRateTable[h.bitRateIndex][(h.version & 1) * 4 + h.layer] * 1000;
    if (h.bitRate == 0)
        return std::nullopt;
    h.frameLength = frameLengthOf(raw);
    return h;
}

int MpegHeader::xingOffset() const
{
    const bool mono = channelMode == 3;
    if (version == 3)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

int MpegHeader::shortestFrameLength() const
{
    if (freeFormat)
        return freeLength();
    const int lowest = BitRateTable[1][(version & 1) * 4 + layer] * 1000;
    return MpegFrameLength(layer, version, lowest, sampleRate, false);
}

int MpegHeader::longestFrameLength() const
{
    if (freeFormat)
        return freeLength() + paddingSlot();
    const int highest = BitRateTable[14][(version & 1) * 4 + layer] * 1000;
    return MpegFrameLength(layer, version, highest, sampleRate, true);
}
