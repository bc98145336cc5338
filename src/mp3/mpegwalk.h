#pragma once

// Telling constant from variable bit rate by frames sampled over the audio,
// and counting every frame of a stream. Internal to the MPEG analysis.

#include "mp3/mpegreader.h"

#include <array>

namespace mpegscan {

/**
 * True when frames sampled at eight spots spread evenly over the audio
 * (its start and its end among them) differ in bit rate or stream.
 */
bool BitRateVariesAnywhere(RangeReader& r, qint64 audioStart, qint64 end, const MpegHeader& first);

/** Frames counted by a walk, and their playing time. */
struct WalkCount {
    qint64 frames = 0;
    std::array<qint64, 12> samples{}; // by version code * 3 + sampling-rate index
};

/**
 * Counts the frames from pos to end, finding the stream again after damage
 * (an ID3v2 tag in the middle, as joined files have, is skipped by its size).
 */
WalkCount WalkFrames(RangeReader& r, qint64 pos, qint64 end, MpegHeader current);

} // namespace mpegscan
