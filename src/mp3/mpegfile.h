#pragma once

#include "mp3/mpegstream.h"

#include <QString>

#include <optional>

/**
 * Opens the plain file at path for reading (a folder, pipe or device is not
 * opened), analyses it with AnalyzeMpegStream and closes it. Nothing when it
 * cannot be opened. On POSIX systems the whole analysis runs on one file
 * descriptor (open, fstat, pread, close): no buffering layer in between.
 */
std::optional<MpegStreamInfo> AnalyzeMpegFile(const QString& path);
