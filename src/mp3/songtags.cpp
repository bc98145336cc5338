/*
 * Merges a song's ID3v2 and ID3v1 tags into one set of shown fields, deciding field by field, so
 * the title can come from one tag and the album from the other.
 */
#include "mp3/songtags.h"

#include "mp3/mpegfile.h"
#include "mp3/mpegstream.h"
#include "mp3/tagedit.h"

namespace {

QString Pick(const QString& v2, const std::optional<TagInfo>& v1, QString TagInfo::*field)
{
    if (!v2.isEmpty())
        return v2;
    return v1 ? TagFieldText((*v1).*field) : QString();
}

} // namespace

QString ShownGenre(const std::optional<Id3v2Tag>& v2, std::optional<quint8> v1Genre)
{
    if (v2 && !v2->genre.isEmpty()) {
        // A genre text that resolves to nothing falls through to the ID3v1 byte, as if the ID3v2
        // tag had no genre.
        if (QString genre = GenreFromTcon(v2->genre); !genre.isEmpty())
            return genre;
    }
    return GenreName(v1Genre);
}

ShownFields FieldsAsShown(const SongTags& tags)
{
    // A const lvalue like the tag's own fields, so the conditionals below yield references and
    // copy no string.
    static const QString kNone;
    const Id3v2Tag* v2 = tags.v2 ? &*tags.v2 : nullptr;
    ShownFields shown;
    shown.title = Pick(v2 ? v2->title : kNone, tags.v1, &TagInfo::Title);
    shown.artist = Pick(v2 ? v2->artist : kNone, tags.v1, &TagInfo::Artist);
    shown.album = Pick(v2 ? v2->album : kNone, tags.v1, &TagInfo::Album);
    shown.year = Pick(v2 ? v2->year : kNone, tags.v1, &TagInfo::Year);
    shown.comment = Pick(v2 ? v2->comment : kNone, tags.v1, &TagInfo::Comment);
    shown.genre = ShownGenre(tags.v2, tags.v1 ? std::optional<quint8>(tags.v1->Genre) : std::nullopt);
    return shown;
}

SongTags ReadSongTags(const QString& path)
{
    SongTags tags;
    TagInfo v1;
    if (ReadTag(path, v1))
        tags.v1 = v1;
    tags.v2 = ReadId3v2Tag(path);
    return tags;
}
