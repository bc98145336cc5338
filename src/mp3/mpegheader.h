#pragma once

#include <QtGlobal>

#include <optional>

/**
 * Bit rates in kbit/s, indexed by the 4-bit bit-rate index (0 to 15) and the
 * code (low bit of the version code) * 4 + layer code. Codes 7, 6, 5 are
 * MPEG-1 Layer I, II, III; codes 3, 2, 1 are MPEG-2 and MPEG-2.5 Layer I, II,
 * III. 0 everywhere else: index 0 (free format), index 15 (forbidden) and the
 * reserved layer (codes 0 and 4).
 */
extern const int BitRateTable[16][8];

/**
 * Sampling rates in Hz, indexed by the version code (0 MPEG-2.5, 1 reserved,
 * 2 MPEG-2, 3 MPEG-1) and the 2-bit sampling-rate index. Index 3 holds the
 * marker kReservedFrequency; the reserved version is all 0.
 */
extern const int FrequencyTable[4][4];
inline constexpr int kReservedFrequency = 99999;

/**
 * One 4-byte MPEG audio frame header, decoded. Built only by decode(), which
 * refuses headers that cannot start a frame, so every value here is usable:
 * bitRate and sampleRate are never 0.
 */
struct MpegHeader {
    quint32 raw = 0;             // the 4 bytes, big-endian
    quint8 version = 0;          // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    quint8 layer = 0;            // 1 Layer III, 2 Layer II, 3 Layer I
    bool crcProtected = false;   // protection bit 0: a 16-bit CRC follows the header
    quint8 bitRateIndex = 0;     // 1 to 14
    quint8 sampleRateIndex = 0;  // 0 to 2
    bool padding = false;
    bool privateBit = false;
    quint8 channelMode = 0;      // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    quint8 modeExtension = 0;
    bool copyright = false;
    bool original = false;
    quint8 emphasis = 0;
    int bitRate = 0;             // bit/s
    int sampleRate = 0;          // Hz
    int samplesPerFrame = 0;     // 384, 1152 or 576
    int frameLength = 0;         // bytes, header, CRC and padding included
    bool freeFormat = false;     // bit-rate index 0: the length was measured, the bit rate derived from it

    /**
     * The header in the 4 bytes, or nothing when they cannot start a frame:
     * no sync, reserved version or layer, forbidden bit-rate index, reserved
     * sampling rate. A free-format header (bit-rate index 0) is accepted only
     * with the length of its stream's unpadded frames, measured between two
     * frames (freeLength > 0); its bit rate is worked out from that length
     * to the nearest kbit/s.
     */
    static std::optional<MpegHeader> decode(quint32 raw, int freeLength = 0);
    /** The same from 4 bytes in file order. */
    static std::optional<MpegHeader> decode(const uchar* bytes, int freeLength = 0);
    /** True when raw has a sync and usable fields but bit-rate index 0 (free format). */
    static bool isFreeFormat(quint32 raw);
    /** The frame length of a usable header with a standard bit rate (as decode gives it); 0 for free format. */
    static int frameLengthOf(quint32 raw);
    /** The 4 bytes read big-endian. */
    static quint32 bigEndian(const uchar* bytes)
    {
        return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
    }

    /** Bits that every frame of one stream shares: sync, version, layer, sampling rate. */
    static constexpr quint32 kStreamMask = 0xFFFE0C00u;
    /** True when raw could be the header of the next frame of this stream. */
    bool sameStream(quint32 other) const { return (raw & kStreamMask) == (other & kStreamMask); }

    /** Offset from the frame start of a Xing/Info tag (Layer III): 36, 21 or 13 bytes. */
    int xingOffset() const;
    /** The shortest frame this stream can have (bit-rate index 1, no padding; a free-format stream's own length). */
    int shortestFrameLength() const;
    /** The longest frame this stream can have (the top bit rate, padded; a free-format stream's own padded length). */
    int longestFrameLength() const;
    /** Unpadded frame length of a free-format stream (0 for any other). */
    int freeLength() const { return freeFormat ? frameLength - (padding ? paddingSlot() : 0) : 0; }
    /** Bytes a padding bit adds: 4 in Layer I, else 1. */
    int paddingSlot() const { return layer == 3 ? 4 : 1; }
};

/** Frame length in bytes for a layer code, version code, bit rate (bit/s), sampling rate (Hz) and padding. */
int MpegFrameLength(quint8 layer, quint8 version, int bitRate, int sampleRate, bool padding);
/** Samples per frame for a layer code and version code: 384, 1152, or 576 (Layer III of MPEG-2 and 2.5). */
int MpegSamplesPerFrame(quint8 layer, quint8 version);
