#pragma once

// Builds MPEG audio streams byte by byte for the tests. The tables and
// formulas here are written out again from the format's definition, not
// taken from the program, so that a wrong table in the program shows.

#include <QByteArray>
#include <QtGlobal>

namespace mpegtest {

/** kbit/s by version code (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5), layer code (1 III, 2 II, 3 I) and index 1..14. */
inline int Kbps(int version, int layer, int index)
{
    static const int v1l1[] = {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
    static const int v1l2[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const int v1l3[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int v2l1[] = {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    static const int v2l23[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    if (index < 1 || index > 14)
        return 0;
    if (version == 3)
        return (layer == 3 ? v1l1 : layer == 2 ? v1l2 : v1l3)[index - 1];
    return (layer == 3 ? v2l1 : v2l23)[index - 1];
}

/** Hz by version code and sampling-rate index 0..2. */
inline int Rate(int version, int index)
{
    static const int v1[] = {44100, 48000, 32000};
    static const int v2[] = {22050, 24000, 16000};
    static const int v25[] = {11025, 12000, 8000};
    return (version == 3 ? v1 : version == 2 ? v2 : v25)[index];
}

inline int SamplesPerFrame(int version, int layer)
{
    if (layer == 3)
        return 384;
    if (layer == 2 || version == 3)
        return 1152;
    return 576;
}

struct Fields {
    int version = 3;         // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    int layer = 1;           // 1 III, 2 II, 3 I, 0 reserved
    bool crc = false;        // protection bit 0
    int bitRateIndex = 9;
    int sampleRateIndex = 0;
    bool padding = false;
    bool privateBit = false;
    int mode = 1;            // 0 stereo, 1 joint, 2 dual, 3 mono
    int modeExtension = 0;
    bool copyright = false;
    bool original = true;
    int emphasis = 0;

    int kbps() const { return Kbps(version, layer, bitRateIndex); }
    int rate() const { return Rate(version, sampleRateIndex); }
    int spf() const { return SamplesPerFrame(version, layer); }
};

inline quint32 HeaderWord(const Fields& f)
{
    return 0xFFE00000u | (quint32(f.version) << 19) | (quint32(f.layer) << 17) | (f.crc ? 0u : 1u) << 16
           | (quint32(f.bitRateIndex) << 12) | (quint32(f.sampleRateIndex) << 10)
           | (f.padding ? 1u : 0u) << 9 | (f.privateBit ? 1u : 0u) << 8 | (quint32(f.mode) << 6)
           | (quint32(f.modeExtension) << 4) | (f.copyright ? 1u : 0u) << 3 | (f.original ? 1u : 0u) << 2
           | quint32(f.emphasis);
}

inline QByteArray BigEndian32(quint32 w)
{
    QByteArray b(4, '\0');
    b[0] = char(w >> 24);
    b[1] = char(w >> 16);
    b[2] = char(w >> 8);
    b[3] = char(w);
    return b;
}

inline QByteArray HeaderBytes(const Fields& f)
{
    return BigEndian32(HeaderWord(f));
}

/** Frame length in bytes of f (its padding bit included). */
inline int FrameLength(const Fields& f)
{
    const qint64 br = qint64(f.kbps()) * 1000;
    if (f.layer == 3)
        return int((12 * br / f.rate() + (f.padding ? 1 : 0)) * 4);
    return int(f.spf() / 8 * br / f.rate() + (f.padding ? 1 : 0));
}

/** One frame of f: its header, then zero bytes (no byte 0xFF, so no false sync). */
inline QByteArray Frame(const Fields& f)
{
    QByteArray frame = HeaderBytes(f);
    frame.append(FrameLength(f) - 4, '\0');
    return frame;
}

/**
 * count frames at f's bit rate, padded as an encoder pads them so that their
 * average length is exact: the bytes then time to count * spf / rate seconds.
 */
inline QByteArray CbrFrames(Fields f, int count)
{
    const qint64 br = qint64(f.kbps()) * 1000;
    const qint64 perFrame = f.layer == 3 ? 12 * br : qint64(f.spf() / 8) * br; // slots * rate
    qint64 rest = 0;
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        rest += perFrame % f.rate();
        f.padding = rest >= f.rate();
        if (f.padding)
            rest -= f.rate();
        out += Frame(f);
    }
    return out;
}

/** Offset of the Xing tag in a Layer III frame of f. */
inline int XingOffset(const Fields& f)
{
    if (f.version == 3)
        return f.mode == 3 ? 21 : 36;
    return f.mode == 3 ? 13 : 21;
}

/** A frame of f carrying marker ("Xing"/"Info") at offset with the given flags and fields. */
inline QByteArray XingFrame(const Fields& f, const char* marker, quint32 flags, quint32 frames,
                            quint32 bytes, int offset)
{
    QByteArray frame = Frame(f);
    QByteArray tag(marker, 4);
    tag += BigEndian32(flags);
    if (flags & 1)
        tag += BigEndian32(frames);
    if (flags & 2)
        tag += BigEndian32(bytes);
    frame.replace(offset, tag.size(), tag);
    return frame;
}

/** A frame of f carrying a VBRI header (version 1) at 36. */
inline QByteArray VbriFrame(const Fields& f, quint32 frames, quint32 bytes)
{
    QByteArray frame = Frame(f);
    QByteArray tag("VBRI", 4);
    tag += QByteArray("\x00\x01", 2);          // version 1
    tag += QByteArray("\x00\x00\x00\x50", 4);  // delay, quality
    tag += BigEndian32(bytes);
    tag += BigEndian32(frames);
    tag += QByteArray(8, '\0');
    frame.replace(36, tag.size(), tag);
    return frame;
}

/** An ID3v2 tag: header declaring declaredSize (syncsafe), then body. */
inline QByteArray Id3v2(quint32 declaredSize, const QByteArray& body, int major = 3, int flags = 0)
{
    QByteArray tag("ID3", 3);
    tag += char(major);
    tag += char(0);
    tag += char(flags);
    tag += char((declaredSize >> 21) & 0x7F);
    tag += char((declaredSize >> 14) & 0x7F);
    tag += char((declaredSize >> 7) & 0x7F);
    tag += char(declaredSize & 0x7F);
    tag += body;
    return tag;
}

/**
 * A 128-byte ID3v1 block: the genre byte, and the text fields each filled to
 * its width with fill.
 */
inline QByteArray Id3v1Block(quint8 genre, char fill = '\0', const QByteArray& title = {},
                             const QByteArray& artist = {}, const QByteArray& album = {},
                             const QByteArray& year = {}, const QByteArray& comment = {})
{
    const auto field = [fill](const QByteArray& bytes, int width) {
        QByteArray out = bytes.left(width);
        out.append(width - out.size(), fill);
        return out;
    };
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4)
           + field(comment, 30) + char(genre);
}

/** A 128-byte ID3v1 block with the title and genre, the rest zero. */
inline QByteArray Id3v1(const QByteArray& title, quint8 genre)
{
    return Id3v1Block(genre, '\0', title);
}

/** count MPEG-2.5 Layer III frames, 8 kHz, 8 kbit/s, mono: 72 bytes and 72 ms each. */
inline QByteArray QuietFrames(int count)
{
    Fields quiet;
    quiet.version = 0;
    quiet.bitRateIndex = 1;
    quiet.sampleRateIndex = 2;
    quiet.mode = 3;
    return CbrFrames(quiet, count);
}

} // namespace mpegtest
