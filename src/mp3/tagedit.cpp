#include "mp3/tagedit.h"

#include "mp3/latin1.h"
#include "mp3/moduletag.h"

namespace {
constexpr int kCommentRoomWithTrack = TagLayout::kComment - 2; // a zero byte and the track byte
}

QString TagFieldText(const QString& field)
{
    QStringView text = field;
    if (const qsizetype zero = text.indexOf(QChar(u'\0')); zero >= 0)
        text.truncate(zero);
    while (text.startsWith(u' '))
        text = text.sliced(1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text.toString();
}

quint8 GenreToWrite(std::optional<quint8> chosen, const std::optional<quint8>& read)
{
    if (chosen)
        return *chosen;
    return read.value_or(kNoGenre);
}

QString CommentToWrite(const QString& typed, const std::optional<quint8>& track)
{
    const QByteArray bytes = TextToLatin1(typed);
    if (!track || bytes.size() > kCommentRoomWithTrack)
        return typed;
    // As the bytes that will be stored: one character per byte.
    return CommentWithTrack(Latin1ToText(bytes), *track);
}
