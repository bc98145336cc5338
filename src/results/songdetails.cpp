#include "results/songdetails.h"

#include "core/pathbytes.h"
#include "mp3/clsmp3time.h"
#include "mp3/displayformat.h"
#include "mp3/moduletag.h"
#include "mp3/mpegfile.h"
#include "mp3/mpegstream.h"
#include "mp3/songtags.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString SizeTextOf(qint64 bytes)
{
    return GroupedNumberText((bytes + 500) / 1000, 1, QLocale(), u" KB"); // halves away from zero
}

/** The Length cell of an analysis whose refresh returned true: a song shorter than half a second shows 00:00:00. */
QString LengthTextOf(const clsMP3time& mp3)
{
    return mp3.FrameFound() ? HhMmSsText(mp3.seconds()) : u"Error"_s;
}

/** The same straight from an analysis (the seconds capped as clsMP3time caps them). */
QString LengthTextOf(const MpegStreamInfo& info)
{
    return info.found ? HhMmSsText(std::min<qint64>(info.seconds(), std::numeric_limits<int>::max())) : u"Error"_s;
}

/**
 * Keeps the blocks read through it until stopKeeping, so that the analysis
 * finds at hand what the tag reader has read already (the file's first block,
 * the one after its cover art that holds the start of the audio, the end of a
 * file without a tag at its start). Serves a read only when a kept block
 * holds all of it.
 */
class KeptBlocksSource final : public MpegSource {
public:
    explicit KeptBlocksSource(MpegSource& source) : m_source(source) {}
    qint64 size() const override { return m_source.size(); }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        for (const Block& b : m_blocks) {
            if (b.size > 0 && pos >= b.pos && pos + len <= b.pos + b.size) {
                std::memcpy(out, b.data + (pos - b.pos), size_t(len));
                return len;
            }
        }
        const qint64 n = m_source.readAt(pos, out, len);
        if (m_keeping && n > 0 && n <= qint64(sizeof(Block::data))) {
            Block& b = m_blocks[m_next++ % m_blocks.size()];
            b.pos = pos;
            b.size = n;
            std::memcpy(b.data, out, size_t(n));
        }
        return n;
    }
    /** Later reads are not kept (the analysis keeps its own). */
    void stopKeeping() { m_keeping = false; }

private:
    struct Block {
        qint64 pos = 0;
        qint64 size = 0;
        char data[8192];
    };
    MpegSource& m_source;
    std::array<Block, 3> m_blocks;
    size_t m_next = 0;
    bool m_keeping = true;
};

} // namespace

QString SizeText(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const PathInfo info = PathInfoOf(path);
    if (!info.isFile)
        return QString();
    return SizeTextOf(info.size);
}

QString LengthText(const QString& path)
{
    clsMP3time mp3;
    mp3.setFileName(path);
    if (!mp3.refresh())
        return u"Unknown"_s;
    return LengthTextOf(mp3);
}

QString GenreText(const QString& path)
{
    return ShownGenre(ReadId3v2Tag(path, Id3v2Fields::GenreOnly), GetTagGenre(path));
}

SongReading ReadSong(MpegSource& file, Id3v2Fields fields)
{
    KeptBlocksSource source(file);
    SongReading song;
    song.v2 = ReadId3v2Tag(source, fields); // first: the analysis then reads less
    source.stopKeeping();
    song.info = AnalyzeMpegStream(source);
    return song;
}

std::optional<SongReading> ReadSong(const QString& path, Id3v2Fields fields)
{
    std::optional<SongReading> song;
    ReadFromFile(path, [&](MpegSource& file) { song = ReadSong(file, fields); });
    return song;
}

QByteArrayView Id3v1Block(const QString& path, const MpegStreamInfo& info)
{
#ifdef Q_OS_WIN
    if (!TagFileExists(QFileInfo(path))) // a hidden file's tag is not read
        return {};
#else
    Q_UNUSED(path);
#endif
    // Only the file's true end: a short read of it leaves fewer bytes than the file has there.
    const QByteArrayView tail = info.tail();
    if (tail.size() < TagLayout::kSize || tail.size() != std::min<qint64>(info.fileSize, qint64(info.tailBytes.size())))
        return {};
    return tail.last(TagLayout::kSize);
}

SongDetailTexts SongDetailsOf(const QString& path, const SongReading& song)
{
    SongDetailTexts texts;
    texts.size = SizeTextOf(song.info.fileSize);
    texts.length = LengthTextOf(song.info);
#ifdef Q_OS_WIN
    if (!TagFileExists(QFileInfo(path))) // a hidden file's tag is not read
        return texts;
#endif
    texts.genre = ShownGenre(song.v2, TagGenreFromBlock(Id3v1Block(path, song.info)));
    return texts;
}

SongDetailTexts SongDetails(const QString& path)
{
    // One analysis on one opening of the file gives the size, the length and, from the end it read, the tag.
    const std::optional<SongReading> song = ReadSong(path, Id3v2Fields::GenreOnly);
    if (!song) {
        SongDetailTexts texts;
        texts.length = u"Unknown"_s;
        return texts;
    }
    return SongDetailsOf(path, *song);
}
