#include "results/songdetails.h"

#include "core/pathbytes.h"
#include "mp3/clsmp3time.h"
#include "mp3/displayformat.h"
#include "mp3/moduletag.h"
#include "mp3/mpegstream.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

QString SizeTextOf(qint64 bytes)
{
    return GroupedNumberText((bytes + 500) / 1000) + u" KB"_s; // halves away from zero
}

/** The Length cell of an analysis whose refresh returned true. */
QString LengthTextOf(const clsMP3time& mp3)
{
    return mp3.seconds() != 0 ? HhMmSsText(mp3.seconds()) : u"Error"_s;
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
    return GenreName(GetTagGenre(path));
}

SongDetailTexts SongDetails(const QString& path)
{
    SongDetailTexts texts;
    texts.length = u"Unknown"_s;
    if (path.isEmpty())
        return texts;
    const PathInfo fileInfo = PathInfoOf(path);
    if (!fileInfo.isFile)
        return texts;
    texts.size = SizeTextOf(fileInfo.size);
    QFile file;
    if (!OpenPathFile(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return texts;
    // One analysis gives the length and, from the end of the file it read, the tag.
    const MpegStreamInfo info = AnalyzeMpegStream(file);
    clsMP3time mp3;
    mp3.SetFields(info);
    texts.length = LengthTextOf(mp3);
    TagInfo tag;
    if (TagFileExists(path) && info.tail.size() >= TagLayout::kSize
        && TagFromBlock(QByteArrayView(info.tail).last(TagLayout::kSize), tag))
        texts.genre = GenreName(tag.Genre);
    return texts;
}
