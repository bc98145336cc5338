#include "results/songdetails.h"

#include "mp3/clsmp3time.h"
#include "mp3/displayformat.h"
#include "mp3/moduletag.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString SizeText(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    const qint64 kilobytes = (info.size() + 500) / 1000; // halves away from zero
    return GroupedNumberText(kilobytes) + u" KB"_s;
}

QString LengthText(const QString& path)
{
    clsMP3time mp3;
    mp3.setFileName(path);
    if (!mp3.refresh())
        return u"Unknown"_s;
    if (mp3.seconds() != 0)
        return HhMmSsText(mp3.seconds());
    return u"Error"_s;
}

QString GenreText(const QString& path)
{
    return GenreName(GetTagGenre(path));
}
