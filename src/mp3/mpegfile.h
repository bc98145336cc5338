#pragma once

#include "mp3/mpegstream.h"

#include <QString>

#include <functional>
#include <optional>

/**
 * Opens the plain file at path for reading (a folder, pipe or device is not
 * opened), analyses it with AnalyzeMpegStream and closes it. Nothing when it
 * cannot be opened. On POSIX systems the whole analysis runs on one file
 * descriptor (open, fstat, pread, close): no buffering layer in between.
 */
std::optional<MpegStreamInfo> AnalyzeMpegFile(const QString& path);

/** Opens the plain file at path for reading and hands it to read; false when it cannot be opened. */
bool ReadFromFile(const QString& path, const std::function<void(MpegSource&)>& read);
