#include "results/songdetails.h"

#include "core/pathbytes.h"
#include "mp3/clsmp3time.h"
#include "mp3/displayformat.h"
#include "mp3/moduletag.h"
#include "mp3/mpegfile.h"
#include "mp3/songtags.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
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
    const std::optional<MpegStreamInfo> info = AnalyzeMpegFile(
        path, [&v2](MpegSource& source) { v2 = ReadId3v2Tag(source, Id3v2Fields::GenreOnly); });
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
