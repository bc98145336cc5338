// Frame analysis over any bytes: never crashes, never reads outside the
// input, never hangs, and what it reports lies inside the input.

#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
#include "mp3/mpegstream.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wraps the fuzzer's memory without copying it, so data must stay valid for as long as the
    // buffer is read.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    const MpegStreamInfo info = AnalyzeMpegStream(buffer);
    const qint64 n = qint64(size);
    if (info.audioEnd < 0 || info.audioEnd > n)
        __builtin_trap();
    if (info.found) {
        // The header frame must start before the end of the input, but audioStart may equal
        // audioEnd, so a header with no audio after it passes.
        if (info.headerFrameOffset < 0 || info.headerFrameOffset >= n || info.audioStart < info.headerFrameOffset
            || info.audioStart > info.audioEnd || info.frames < 0 || info.durationDen <= 0
            || info.first.sampleRate <= 0 || info.first.bitRate <= 0 || info.first.frameLength <= 0)
            __builtin_trap();
    } else if (info.seconds() != 0) {
        __builtin_trap();
    }
    if (info.seconds() < 0 || info.milliseconds() < 0)
        __builtin_trap();

    clsMP3time mp3;
    // The buffer is not rewound after the analysis above, and refresh must succeed even when no
    // frame was found.
    if (!mp3.refresh(buffer) || mp3.FileSize() != n || mp3.seconds() < 0)
        __builtin_trap();
    // The count holds for every input, so adding or dropping a line in FileInfoText means changing
    // it here.
    if (FileInfoText(mp3).count(QStringLiteral("\r\n")) != 11)
        __builtin_trap();
    return 0;
}
