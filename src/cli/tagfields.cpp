/*
 * Writes the ID3v1 and ID3v2 fields of a song as labelled lines for a terminal. Text from a tag
 * passes through Printable, so a line break inside a field cannot split its line. ID3v1 fields are
 * first cut at their zero character and trimmed, while ID3v2 texts keep their whole length.
 */
#include "cli/tagfields.h"

#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"

#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

/** text with every control character as '?' (a text without one is not copied). */
QString Printable(QString text)
{
    if (std::none_of(text.cbegin(), text.cend(), IsControl))
        return text;
    for (QChar& c : text) {
        if (IsControl(c))
            c = u'?';
    }
    return text;
}

} // namespace

QString TagFieldForDisplay(const QString& field)
{
    // Without a zero character indexOf gives -1, and left(-1) returns the whole view. "Abba", two
    // spaces, a zero and "xy" becomes "Abba" once the loop below has run.
    QStringView text = QStringView(field).left(field.indexOf(QChar(u'\0')));
    while (text.endsWith(u' '))
        text.chop(1);
    // Equal sizes mean nothing was cut, so the field itself is passed on without building a new
    // string.
    return Printable(text.size() == field.size() ? field : text.toString());
}

void PrintTagFields(const TagInfo& tag, QTextStream& out)
{
    out << "ID3v1 title:  " << TagFieldForDisplay(tag.Title) << '\n';
    out << "ID3v1 artist:  " << TagFieldForDisplay(tag.Artist) << '\n';
    out << "ID3v1 album:  " << TagFieldForDisplay(tag.Album) << '\n';
    out << "ID3v1 year:  " << TagFieldForDisplay(tag.Year) << '\n';
    out << "ID3v1 comment:  " << TagFieldForDisplay(tag.Comment) << '\n';
    // Takes the raw comment: ID3v1.1 keeps the track number behind a zero character, where the
    // displayed text already ends.
    if (const std::optional<quint8> track = CommentTrack(tag.Comment))
        out << "ID3v1 track:  " << *track << '\n';
    out << "ID3v1 genre:  " << tag.Genre;
    if (const QString name = GenreName(tag.Genre); !name.isEmpty())
        out << " (" << name << ')';
    out << '\n';
}

void PrintId3v2Fields(const Id3v2Tag& tag, QTextStream& out)
{
    out << "ID3v2 version:  " << tag.VersionText() << '\n';
    out << "ID3v2 title:  " << Printable(tag.title) << '\n';
    out << "ID3v2 artist:  " << Printable(tag.artist) << '\n';
    out << "ID3v2 album:  " << Printable(tag.album) << '\n';
    out << "ID3v2 year:  " << Printable(tag.year) << '\n';
    out << "ID3v2 comment:  " << Printable(tag.comment) << '\n';
    out << "ID3v2 track:  " << Printable(tag.track) << '\n';
    // Zero characters separate several genres. They are replaced before Printable, which would
    // turn them into '?'.
    const QString stored = Printable(tag.genre.contains(QChar(u'\0')) ? QString(tag.genre).replace(QChar(u'\0'), u"; "_s)
                                                                      : tag.genre);
    out << "ID3v2 genre:  " << stored;
    if (const QString shown = GenreFromTcon(tag.genre); shown != stored && !shown.isEmpty())
        out << " (" << Printable(shown) << ')';
    out << '\n';
}
