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
 * Keeps the blocks read through it, so that the analysis finds at hand what
 * the tag reader has read already (the file's first block, and the one after
 * its cover art that holds the start of the audio). Serves a read only when a
 * kept block holds all of it.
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
        if (n > 0 && n <= qint64(sizeof(Block::data))) {
            Block& b = m_blocks[m_next++ % m_blocks.size()];
            b.pos = pos;
            b.size = n;
            std::memcpy(b.data, out, size_t(n));
        }
        return n;
    }

private:
    struct Block {
        qint64 pos = 0;
        qint64 size = 0;
        char data[8192];
    };
    MpegSource& m_source;
    std::array<Block, 2> m_blocks;
    size_t m_next = 0;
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

SongDetailTexts SongDetails(const QString& path)
{
    SongDetailTexts texts;
    texts.length = u"Unknown"_s;
    // One analysis on one opening of the file gives the size, the length and, from the end it read, the tag.
    std::optional<Id3v2Tag> v2;
    std::optional<MpegStreamInfo> info;
    ReadFromFile(path, [&](MpegSource& file) {
        KeptBlocksSource source(file);
        v2 = ReadId3v2Tag(source, Id3v2Fields::GenreOnly); // first: the analysis then reads less
        info = AnalyzeMpegStream(source);
    });
    if (!info)
        return texts;
    texts.size = SizeTextOf(info->fileSize);
    texts.length = LengthTextOf(*info);
#ifdef Q_OS_WIN
    if (!TagFileExists(QFileInfo(path))) // a hidden file's tag is not read
        return texts;
#endif
    std::optional<quint8> v1Genre;
    if (info->tail().size() >= TagLayout::kSize)
        v1Genre = TagGenreFromBlock(info->tail().last(TagLayout::kSize));
    texts.genre = ShownGenre(v2, v1Genre);
    return texts;
}
