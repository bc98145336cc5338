#pragma once

// Finding frames: a header that a chain of frames confirms, the first frame
// of a file, the end of its last frames, the stream again after damage.
// Internal to the MPEG analysis.

#include "mp3/mpegreader.h"

#include <optional>

namespace mpegscan {

/** The header in the 4 bytes at pos (only from the bytes at hand unless mayRead). */
std::optional<MpegHeader> HeaderAt(RangeReader& r, qint64 pos, int freeLength, bool mayRead = true);

/**
 * The header at pos when it starts a frame of a stream ending at end: the
 * next header follows at its frame length with the same version, layer and
 * sampling rate, or the audio ends there. needThird asks the same of the
 * next frame too (for a candidate found after skipping other bytes).
 * freeLength: the unpadded frame length of a free-format stream.
 */
std::optional<MpegHeader> AcceptFrame(RangeReader& r, qint64 pos, qint64 end, bool needThird,
                                      int freeLength = 0, bool mayRead = true);

/**
 * A free-format frame at pos, its length measured to the next header of the
 * same stream (and free format, channel mode) and confirmed by the frame
 * after that.
 */
std::optional<MpegHeader> AcceptFreeFormatFrame(RangeReader& r, qint64 pos, qint64 end, bool mayRead = true);

/** A frame with a standard bit rate or a free-format one (see AcceptFrame). */
std::optional<MpegHeader> AcceptAnyFrame(RangeReader& r, qint64 pos, qint64 end, bool needThird,
                                         bool mayRead = true);

struct FoundFrame {
    qint64 pos;
    MpegHeader header;
};

/**
 * The first acceptable frame in [start, min(limit, end)) of a stream ending
 * at end. A frame right at start needs its next frame to match; one found
 * further on needs two (unless trustStart is false, when every one needs two).
 */
std::optional<FoundFrame> FindFirstFrame(RangeReader& r, qint64 start, qint64 limit, qint64 end, bool trustStart);

/**
 * Where the audio really ends before end: at end when a chain of frames runs
 * up to it (or into it: a cut last frame), else at the end of the last chain
 * of frames found searching back from end (bytes after it are junk). end
 * itself when no chain turns up within the search limit. stream is the first
 * frame, whose free-format length (if any) the chains share.
 */
qint64 EndOfLastFrames(RangeReader& r, qint64 start, qint64 end, const MpegHeader& stream);

/**
 * The next frame at or after pos that a following frame confirms (two of
 * them for a stream other than current's); nothing when none.
 */
std::optional<FoundFrame> FindStreamAgain(RangeReader& r, qint64 pos, qint64 end, const MpegHeader& current);

} // namespace mpegscan
