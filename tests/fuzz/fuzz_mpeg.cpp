// Frame analysis over any bytes: never crashes, never reads outside the
// input, never hangs, and what it reports lies inside the input. One reading
// of the tag and the analysis on one source (what a Results row and
// songhound-cli info use) finds exactly what each finds alone.

#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
#include "mp3/id3v2tag.h"
#include "mp3/mpegstream.h"
#include "results/songdetails.h"

#include <QBuffer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

/** The input as a source; traps on a read outside it. */
class InputSource final : public MpegSource {
public:
    explicit InputSource(const QByteArray& bytes) : m_bytes(bytes) {}
    qint64 size() const override { return m_bytes.size(); }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        // A read may end exactly at the end of the input: with 10 bytes, position 8 and length 2
        // pass, while length 3 traps. Trapping, rather than returning a short count, makes an
        // overrun by the reader visible.
        if (pos < 0 || len < 0 || pos + len > m_bytes.size())
            __builtin_trap();
        std::memcpy(out, m_bytes.constData() + pos, size_t(len));
        return len;
    }

private:
    // Held by reference, not copied, so the array must outlive this source.
    const QByteArray& m_bytes;
};

// The first frame is compared through its raw value only, not through the fields derived from it.
bool SameAnalysis(const MpegStreamInfo& a, const MpegStreamInfo& b)
{
    return a.fileSize == b.fileSize && a.found == b.found && a.headerFrameOffset == b.headerFrameOffset
           && a.audioStart == b.audioStart && a.audioEnd == b.audioEnd && a.frames == b.frames
           && a.lengthSource == b.lengthSource && a.variableBitRate == b.variableBitRate
           && a.durationNum == b.durationNum && a.durationDen == b.durationDen && a.first.raw == b.first.raw
           && a.tail() == b.tail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wraps the fuzzer's memory without copying it, so data must stay valid while these bytes are
    // in use.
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
        // The header frame must begin before the end of the input, but the audio may be empty:
        // audioStart equal to audioEnd passes.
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
    // The refresh must succeed for every input that gets here, even one in which no frame was
    // found.
    if (!mp3.refresh(buffer) || mp3.FileSize() != n || mp3.seconds() < 0)
        __builtin_trap();
    if (FileInfoText(mp3).count(QStringLiteral("\r\n")) != 11)
        __builtin_trap();

    InputSource source(bytes);
    // An odd input size asks for all fields, an even one for the genre only. The separate tag
    // reading below has to make the same choice, or the two results could not be compared.
    const SongReading song = ReadSong(source, size % 2 ? Id3v2Fields::All : Id3v2Fields::GenreOnly);
    if (!SameAnalysis(song.info, info))
        __builtin_trap();
    const std::optional<Id3v2Tag> alone = ReadId3v2Tag(bytes, size % 2 ? Id3v2Fields::All : Id3v2Fields::GenreOnly);
    // Presence is compared first, so song.v2 is dereferenced only when both readings have a tag.
    if (bool(song.v2) != bool(alone)
        || (alone && (song.v2->genre != alone->genre || song.v2->title != alone->title
                      || song.v2->frames.size() != alone->frames.size())))
        __builtin_trap();
    const QByteArrayView v1 = Id3v1Block(QString(), song.info);
    // Compares contents, not addresses; an empty view is accepted as no block.
    if (!v1.isEmpty() && v1 != QByteArrayView(bytes).last(128))
        __builtin_trap();
    return 0;
}
