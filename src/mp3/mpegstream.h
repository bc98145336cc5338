#pragma once

#include "mp3/mpegheader.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <array>

class QIODevice;

/** How the playing time of a stream was found. */
enum class MpegLengthSource {
    None,       // no acceptable frame: no length
    XingHeader, // frame count of a Xing or Info header
    VbriHeader, // frame count of a VBRI header
    FrameWalk,  // variable bit rate without a header: every frame counted
    ByteCount,  // constant bit rate: audio bytes at the first frame's bit rate
};

/** What AnalyzeMpegStream found in one file. Offsets are bytes from the start of the file. */
struct MpegStreamInfo {
    qint64 fileSize = 0;        // size of the whole file (0 for a device without random access)
    std::array<char, 160> tailBytes; // the last 160 bytes of the file (all of a shorter one), as read
    qsizetype tailSize = 0;
    bool found = false;         // an acceptable frame was found; everything below needs it
    MpegHeader first;           // the first audio frame (the one after a Xing/Info/VBRI frame)
    qint64 headerFrameOffset = -1; // the first accepted frame, a Xing/Info/VBRI frame or audio
    qint64 audioStart = -1;     // where the first audio frame starts
    qint64 audioEnd = 0;        // where the audio ends: before the tags at the end (ID3v1, APE, Lyrics3,
                                // ID3v2 with a footer), before bytes after the last frame, or at the
                                // end of a RIFF/WAVE file's data chunk
    qint64 frames = 0;          // audio frames (counted, from a header, or estimated from the bytes)
    MpegLengthSource lengthSource = MpegLengthSource::None;
    bool variableBitRate = false; // a Xing (not Info) or VBRI header, or frames of different bit rates
    qint64 durationNum = 0;     // playing time = durationNum / durationDen seconds, exactly
    qint64 durationDen = 1;

    /** The last bytes of the file as read (ID3v1 and an APE footer): the first tailSize of tailBytes. */
    QByteArrayView tail() const { return QByteArrayView(tailBytes.data(), tailSize); }
    /** Playing time rounded to the nearest second (halves up); 0 without a frame. */
    qint64 seconds() const;
    /** Playing time rounded to the nearest millisecond. */
    qint64 milliseconds() const;
    /** The audio's average bit rate in bit/s (its bytes over its playing time), rounded; 0 without a frame. */
    qint64 averageBitRate() const;
};

/** The bytes of one file, read at any position (a plain file, a buffer). */
class MpegSource {
public:
    virtual ~MpegSource() = default;
    /** Length in bytes. */
    virtual qint64 size() const = 0;
    /** Reads up to len bytes at pos into out; the number read, 0 at the end or after an error. */
    virtual qint64 readAt(qint64 pos, char* out, qint64 len) = 0;
};

/**
 * Finds the first real MPEG audio frame of the file open in device and works
 * out the playing time. ID3v2 tags at the start are skipped by their declared
 * size (when no frame follows within 64 KiB, the search goes on inside the
 * tag, then up to 1 MiB past it); a RIFF/WAVE file is timed by its data
 * chunk. A frame header counts only when the next header follows at its frame
 * length with the same version, layer and sampling rate (or the audio ends
 * there), and, when other bytes precede it, a third one too; a free-format
 * frame's length is measured to the next matching header. The audio ends
 * before the tags at the end of the file and before any bytes after its last
 * chain of frames.
 *
 * The frame count comes from a Xing/Info or VBRI header when there is a
 * believable one (not a cut file, whose header counts more bytes than it
 * holds, nor files joined after it). Otherwise frames are sampled at eight
 * spots spread over the audio: when their bit rates (or streams) differ every
 * frame is counted, else the audio bytes are timed at the first frame's bit
 * rate.
 *
 * Reads a few blocks of at most 4 KiB (4 KiB at the start, 2 KiB at the end,
 * the start of the audio after a long ID3v2 tag, the spots of a stream
 * without a header); more only for damaged files (junk before or after the
 * audio, a wrong tag size), and the whole stream only when its frames are
 * counted. Never reads outside [0, size()).
 */
MpegStreamInfo AnalyzeMpegStream(MpegSource& source);
/** The same over a device open for reading and random access (a sequential one gives no frame). */
MpegStreamInfo AnalyzeMpegStream(QIODevice& device);
