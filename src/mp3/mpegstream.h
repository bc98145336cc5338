#pragma once

#include "mp3/mpegheader.h"

#include <QByteArray>
#include <QtGlobal>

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
    QByteArray tail;            // the last 160 bytes of the file (all of a shorter one), as read
    bool found = false;         // an acceptable frame was found; everything below needs it
    MpegHeader first;           // the first audio frame (the one after a Xing/Info/VBRI frame)
    qint64 headerFrameOffset = -1; // the first accepted frame, a Xing/Info/VBRI frame or audio
    qint64 audioStart = -1;     // where the first audio frame starts
    qint64 audioEnd = 0;        // where the audio ends: the file size less ID3v1, APE and Lyrics3 tags
    qint64 frames = 0;          // audio frames (counted, from a header, or estimated from the bytes)
    MpegLengthSource lengthSource = MpegLengthSource::None;
    qint64 durationNum = 0;     // playing time = durationNum / durationDen seconds, exactly
    qint64 durationDen = 1;

    /** Playing time rounded to the nearest second (halves up); 0 without a frame. */
    qint64 seconds() const;
    /** Playing time rounded to the nearest millisecond. */
    qint64 milliseconds() const;
};

/**
 * Finds the first real MPEG audio frame of the file open in device and works
 * out the playing time. ID3v2 tags at the start are skipped by their declared
 * size; a frame header counts only when the next header follows at its frame
 * length with the same version, layer and sampling rate (or the audio ends
 * there), and, when other bytes precede it, a third one too. The frame count
 * comes from a Xing/Info or VBRI header when there is a believable one;
 * without one, a stream whose frames show different bit rates has its frames
 * counted one by one, and any other stream is timed by its audio bytes (ID3v1,
 * APE and Lyrics3 tags at the end left out) at its first frame's bit rate.
 *
 * Reads a few blocks of at most 4 KiB (the start, the last 160 bytes, the
 * start of the audio after a long ID3v2 tag, the middle of a stream without a
 * header); up to 64 KiB more when no frame turns up at once, and the whole
 * stream only for variable bit rate without a header. The device must be open
 * for reading and random access; it is never read outside [0, size()).
 */
MpegStreamInfo AnalyzeMpegStream(QIODevice& device);
