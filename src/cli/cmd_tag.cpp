// songhound-cli tag FILE [--title T] [--artist A] [--album B] [--year Y] [--comment C] [--genre N|NAME]

#include "cli/climessages.h"
#include "cli/commands.h"
#include "core/pathbytes.h"
#include "cli/tagfields.h"
#include "mp3/latin1.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "mp3/songtags.h"
#include "mp3/tagedit.h"
#include "mp3/tagsave.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One text option of the command line and what was given for it. An unset value means the option
// was not given and the field stays; a set but empty one, as from "--title=", empties the field.
struct TagField {
    const char* option; // "--title"
    const char* name;   // "title", for messages
    int width;
    std::optional<QString> value;
};

/** A genre byte from a number 0 to 255 or a genre name (letter case ignored); "" or "none" is no genre. */
std::optional<quint8> ParseGenre(const QString& text)
{
    // This is a successful result: an unset return value means the text was not understood.
    if (text.isEmpty() || text.compare(u"none"_s, Qt::CaseInsensitive) == 0)
        return kNoGenre;
    bool isNumber = false;
    // A text that reads as a number is never looked up as a name, so "300" is refused at once.
    // "-1" does not convert to an unsigned number, goes on to the names and fails there unless one
    // matches.
    const uint number = text.toUInt(&isNumber);
    if (isNumber)
        return number <= 255 ? std::optional<quint8>(quint8(number)) : std::nullopt;
    const QStringList& genres = FillGenres();
    // A name's position in the list is its genre byte, so the list's order matters.
    for (qsizetype i = 0; i < genres.size(); ++i) {
        if (genres.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return quint8(i);
    }
    return std::nullopt;
}

} // namespace

int CmdTag(const QStringList& args, CliIo& io)
{
    std::array<TagField, 5> fields = {{
        {"--title", "title", TagLayout::kTitle, {}},
        {"--artist", "artist", TagLayout::kArtist, {}},
        {"--album", "album", TagLayout::kAlbum, {}},
        {"--year", "year", TagLayout::kYear, {}},
        {"--comment", "comment", TagLayout::kComment, {}},
    }};
    // Indexes into fields, in the same order as its rows; change both together. These are not the
    // TagLayout constants of the same names, which are widths.
    enum { kTitle, kArtist, kAlbum, kYear, kComment };
    std::optional<QString> genreText;
    QString path;
    bool havePath = false;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A single dash does not make an option, so "-x" is a file name. A file whose name starts
        // with "--" has to follow "--".
        if (optionsEnded || !arg.startsWith(u"--")) {
            if (havePath) {
                io.err << "songhound-cli: tag takes one FILE (see --help)\n";
                return CliExit::kBadInput;
            }
            path = arg;
            havePath = true;
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        QString option = arg;
        std::optional<QString> value;
        // Splits at the first '=' only: "--title=a=b" gives the option "--title" and the value
        // "a=b". Without '=' the value stays unset and is taken from the next argument below.
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
            option = arg.left(eq);
            value = arg.mid(eq + 1);
        }
        // Points at the place the value goes to, in fields or genreText; still null after the
        // lookups, it marks an unknown option. An option given twice overwrites its earlier value.
        std::optional<QString>* target = nullptr;
        for (TagField& f : fields) {
            if (option == QLatin1StringView(f.option))
                target = &f.value;
        }
        if (option == u"--genre")
            target = &genreText;
        if (!target) {
            io.err << "songhound-cli: unknown option '" << option << "' for tag (see --help)\n";
            return CliExit::kBadInput;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                io.err << "songhound-cli: " << option << " needs a value\n";
                return CliExit::kBadInput;
            }
            // The next argument is the value whatever it looks like, and the increment keeps it
            // from being read as an option or as FILE.
            value = args.at(++i);
        }
        *target = *value;
    }

    if (!havePath) {
        io.err << "songhound-cli: tag needs a FILE (see --help)\n";
        return CliExit::kBadInput;
    }
    // Tests whether options were given, not whether their texts are empty: an empty --genre alone
    // is a valid request to remove the genre.
    const bool anyField = genreText || std::any_of(fields.begin(), fields.end(),
                                                   [](const TagField& f) { return f.value.has_value(); });
    if (!anyField) {
        io.err << "songhound-cli: tag needs at least one of --title, --artist, --album, --year, "
                  "--comment, --genre\n";
        return CliExit::kBadInput;
    }
    // Stays unset when --genre was not given, which differs from kNoGenre, the request for no
    // genre. A wrong genre ends the command before the file is read.
    std::optional<quint8> genre;
    if (genreText) {
        genre = ParseGenre(*genreText);
        if (!genre) {
            io.err << "songhound-cli: unknown genre '" << *genreText
                   << "' (a number 0 to 255 or a genre name)\n";
            return CliExit::kBadInput;
        }
    }
    const PathInfo info = PathInfoOf(path);
    if (!info.exists || !info.isFile) {
        io.err << (info.exists ? "songhound-cli: not a file: " : "songhound-cli: no such file: ");
        PutPath(io.err, path);
        io.err << '\n';
        return CliExit::kBadInput;
    }

    // Start from the fields the file shows, so that those not given stay as they are.
    const SongTags read = ReadSongTags(path);
    const bool hasV2 = read.v2.has_value();
    // Narrowed before the loop below, which compares the new comment with this width.
    if (read.v1 && CommentTrack(read.v1->Comment))
        fields[kComment].width = TagLayout::kComment - 2; // ID3v1.1 keeps its track number

    for (const TagField& f : fields) {
        if (!f.value)
            continue;
        // With an ID3v2 tag the whole text goes there; only the ID3v1 copy is cut.
        const char* tagName = hasV2 ? " in the ID3v1 tag" : "";
        if (!IsLatin1Text(*f.value))
            io.err << "songhound-cli: characters of the " << f.name
                   << " without a Latin-1 form are written as '?'" << tagName << "\n";
        // Measured after the conversion to Latin-1, as the width counts the bytes of the ID3v1
        // field. These are warnings only: the command goes on to save.
        if (TextToLatin1(*f.value).size() > f.width)
            io.err << "songhound-cli: the " << f.name << " is cut to " << f.width << " characters" << tagName
                   << "\n";
    }
    // Each given value replaces the shown one, even when it is empty; the others keep what the
    // file shows. With only "--year 1999", title, artist, album and comment go into the plan as
    // they were read.
    ShownFields typed = FieldsAsShown(read);
    typed.title = fields[kTitle].value.value_or(typed.title);
    typed.artist = fields[kArtist].value.value_or(typed.artist);
    typed.album = fields[kAlbum].value.value_or(typed.album);
    typed.year = fields[kYear].value.value_or(typed.year);
    typed.comment = fields[kComment].value.value_or(typed.comment);
    if (genre)
        typed.genre = ExtendedGenreName(*genre); // no genre (255) removes the ID3v2 genre too
    // The plan needs the tags as read beside the wanted fields; its ID3v1 part and its edit are
    // then saved in one call.
    const TagSavePlan plan = PlanTagSave(read, typed, genre);
    const TagSaveResult saved = SaveSongTags(path, plan.id3v1, plan.edit);
    if (!saved.ok()) {
        io.err << "songhound-cli: cannot write the tag of ";
        PutPath(io.err, path);
        io.err << ": " << saved.reason << "; the file is unchanged\n";
        return CliExit::kBadInput;
    }
    TagInfo written;
    // Read again from the file, so the output shows what was stored, cuts and '?' included, and
    // not what was typed.
    if (ReadTag(path, written))
        PrintTagFields(written, io.out);
    if (const std::optional<Id3v2Tag> v2 = ReadId3v2Tag(path))
        PrintId3v2Fields(*v2, io.out);
    return CliExit::kOk;
}
