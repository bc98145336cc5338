#pragma once

// The tags and containers around the MPEG audio of a file: ID3v2 tags, the
// tags at the end (ID3v1, APE, Lyrics3 v2, ID3v2 with a footer) and RIFF/WAVE.
// Internal to the MPEG analysis.

#include "mp3/mpegreader.h"

namespace mpegscan {

/** Total bytes of the ID3v2 tag whose 10-byte header is h, or 0 when h is not one. */
qint64 Id3v2TagSize(const uchar* h);

/**
 * Where the audio ends: end less an ID3v1 tag and any APE, Lyrics3 v2 or
 * ID3v2 (with a "3DI" footer) tags before it. Reads the last 2 KiB of the
 * file, more only when they show a tag; info gets their last 160 bytes.
 */
qint64 AudioEnd(RangeReader& r, qint64 end, MpegStreamInfo& info);

/** Where the MPEG audio of a file lies: all of it, or the data chunk of a RIFF/WAVE file. */
struct Region {
    qint64 start = 0;
    qint64 end = 0;
    bool riff = false;
};

Region AudioRegion(RangeReader& r);

} // namespace mpegscan
