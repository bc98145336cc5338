/*
 * Works out what a save writes by comparing the fields typed with the fields shown. PlanTagSave
 * rebuilds the whole ID3v1 block but collects just the changed fields as ID3v2 edits. Its caller
 * must pass the same tags the typed fields started from, or untouched fields would count as
 * changed.
 */
#include "mp3/tagedit.h"

#include "mp3/latin1.h"
#include "mp3/moduletag.h"
#include "mp3/songtags.h"

namespace {
constexpr int kCommentRoomWithTrack = TagLayout::kComment - 2; // a zero byte and the track byte
}

QString TagFieldText(const QString& field)
{
    QStringView text = field;
    // Cut before trimming: spaces in front of the zero are trailing ones only after the cut.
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

std::optional<quint8> GenreByteOf(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    // The match is exact and case-sensitive, so "blues" does not find "Blues".
    const qsizetype index = Genres().indexOf(name);
    return index >= 0 ? std::optional<quint8>(quint8(index)) : std::nullopt;
}

TagSavePlan PlanTagSave(const SongTags& read, const ShownFields& typed, std::optional<quint8> genreByte)
{
    const ShownFields shown = FieldsAsShown(read);
    const std::optional<TagInfo>& v1 = read.v1;
    TagSavePlan plan;
    const auto field = [&](const QString& was, const QString& now, QString TagInfo::*v1Field,
                           std::optional<QString>& edit) {
        // The raw ID3v1 text, not the shown one, which may be trimmed or come from the ID3v2 tag.
        if (now == was)
            return v1 ? (*v1).*v1Field : now;
        // A cleared field becomes an edit holding an empty string, distinct from no edit.
        edit = now;
        return now;
    };
    const QString title = field(shown.title, typed.title, &TagInfo::Title, plan.edit.title);
    const QString artist = field(shown.artist, typed.artist, &TagInfo::Artist, plan.edit.artist);
    const QString album = field(shown.album, typed.album, &TagInfo::Album, plan.edit.album);
    const QString year = field(shown.year, typed.year, &TagInfo::Year, plan.edit.year);
    QString comment = field(shown.comment, typed.comment, &TagInfo::Comment, plan.edit.comment);
    // An unchanged comment still carries its track bytes from the raw field; a retyped one needs
    // them put back.
    if (plan.edit.comment)
        comment = CommentToWrite(comment, v1 ? CommentTrack(v1->Comment) : std::nullopt);
    quint8 genre = v1 ? v1->Genre : GenreByteOf(shown.genre).value_or(kNoGenre);
    if (genreByte) {
        genre = *genreByte;
        if (typed.genre != shown.genre)
            plan.edit.genre = typed.genre;
    }
    plan.id3v1 = TagBlock(artist, title, album, comment, year, genre);
    if (!read.v2)
        plan.edit = {};
    return plan;
}
