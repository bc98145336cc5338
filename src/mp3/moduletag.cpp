/*
 * Reads and writes the 128-byte ID3v1 block, and maps genre bytes and ID3v1.1 track numbers to and
 * from it. A read by path passes the existence test, opens the file, takes its last 128 bytes and
 * splits them into a TagInfo. A write renders all the fields into one block, which goes to
 * SaveSongTags for a path or straight onto an open device. Both directions depend on the same
 * field order and widths, so a change to one needs the same change in the other. The track number
 * has no field of its own: it sits in the last two characters of the comment.
 */
#include "mp3/moduletag.h"

#include "core/pathbytes.h"
#include "mp3/latin1.h"
#include "mp3/tagsave.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

/** A field: its Latin-1 bytes cut to width, filled on the right with spaces. */
QByteArray Field(const QString& text, int width)
{
    // The cut comes after the conversion, so width counts bytes and the fill count below cannot go
    // negative. "Help" in a field of 30 gets 26 spaces.
    QByteArray bytes = TextToLatin1(text).left(width);
    bytes.append(width - bytes.size(), ' ');
    return bytes;
}

constexpr int kCommentTrackStart = 28; // ID3v1.1: zero byte at 28, track byte at 29

bool IsTagBlock(QByteArrayView block)
{
    // The size is compared first, so memcmp and the fixed offsets used by callers stay inside the
    // block.
    return block.size() == TagLayout::kSize && std::memcmp(block.data(), "TAG", 3) == 0;
}

} // namespace

bool TagFileExists(const QString& path)
{
    if (!IsPlainFile(path))
        return false;
#ifdef Q_OS_WIN
    if (QFileInfo(path).isHidden())
        return false;
#endif
    return true;
}

const QStringList& Genres()
{
    // A name's position is the number stored in files: inserting, removing or sorting entries
    // would rename the genre of existing tags. New names for higher numbers belong at the end of
    // kExtended.
    static const QStringList kGenres = {
        u"Blues"_s, u"Classic Rock"_s, u"Country"_s, u"Dance"_s, u"Disco"_s, u"Funk"_s,
        u"Grunge"_s, u"Hip-Hop"_s, u"Jazz"_s, u"Metal"_s, u"New Age"_s, u"Oldies"_s,
        u"Other"_s, u"Pop"_s, u"R&B"_s, u"Rap"_s, u"Reggae"_s, u"Rock"_s,
        u"Techno"_s, u"Industrial"_s, u"Alternative"_s, u"Ska"_s, u"Death Metal"_s, u"Pranks"_s,
        u"Soundtrack"_s, u"Euro-Techno"_s, u"Ambient"_s, u"Trip-Hop"_s, u"Vocal"_s, u"Jazz+Funk"_s,
        u"Fusion"_s, u"Trance"_s, u"Classical"_s, u"Instrumental"_s, u"Acid"_s, u"House"_s,
        u"Game"_s, u"Sound Clip"_s, u"Gospel"_s, u"Noise"_s, u"AlternRock"_s, u"Bass"_s,
        u"Soul"_s, u"Punk"_s, u"Space"_s, u"Meditative"_s, u"Instrumental Pop"_s,
        u"Instrumental Rock"_s, u"Ethnic"_s, u"Gothic"_s, u"Darkwave"_s, u"Techno-Industrial"_s,
        u"Electronic"_s, u"Pop-Folk"_s, u"Eurodance"_s, u"Dream"_s, u"Southern Rock"_s,
        u"Comedy"_s, u"Cult"_s, u"Gangsta"_s, u"Top 40"_s, u"Christian Rap"_s, u"Pop/Funk"_s,
        u"Jungle"_s, u"Native American"_s, u"Cabaret"_s, u"New Wave"_s, u"Psychadelic"_s,
        u"Rave"_s, u"Showtunes"_s, u"Trailer"_s, u"Lo-Fi"_s, u"Tribal"_s, u"Acid Punk"_s,
        u"Acid Jazz"_s, u"Polka"_s, u"Retro"_s, u"Musical"_s, u"Rock & Roll"_s, u"Hard Rock"_s,
        u"Folk"_s, u"Folk-Rock"_s, u"National Folk"_s, u"Swing"_s, u"Fast Fusion"_s, u"Bebob"_s,
        u"Latin"_s, u"Revival"_s, u"Celtic"_s, u"Bluegrass"_s, u"Avantgarde"_s, u"Gothic Rock"_s,
        u"Progressive Rock"_s, u"Psychedelic Rock"_s, u"Symphonic Rock"_s, u"Slow Rock"_s,
        u"Big Band"_s, u"Chorus"_s, u"Easy Listening"_s, u"Acoustic"_s, u"Humour"_s, u"Speech"_s,
        u"Chanson"_s, u"Opera"_s, u"Chamber Music"_s, u"Sonata"_s, u"Symphony"_s, u"Booty Bass"_s,
        u"Primus"_s, u"Porn Groove"_s, u"Satire"_s, u"Slow Jam"_s, u"Club"_s, u"Tango"_s,
        u"Samba"_s, u"Folklore"_s, u"Ballad"_s, u"Power Ballad"_s, u"Rhythmic Soul"_s,
        u"Freestyle"_s, u"Duet"_s, u"Punk Rock"_s, u"Drum Solo"_s, u"A capella"_s,
        u"Euro-House"_s, u"Dance Hall"_s,
    };
    return kGenres;
}

const QStringList& FillGenres()
{
    return Genres();
}

QString ExtendedGenreName(quint8 genre)
{
    // The names players give the numbers after the first 126 (one list for every program that shows them).
    static const QStringList kExtended = {
        u"Goa"_s, u"Drum & Bass"_s, u"Club-House"_s, u"Hardcore"_s, u"Terror"_s, u"Indie"_s,
        u"BritPop"_s, u"Afro-Punk"_s, u"Polsk Punk"_s, u"Beat"_s, u"Christian Gangsta Rap"_s,
        u"Heavy Metal"_s, u"Black Metal"_s, u"Crossover"_s, u"Contemporary Christian"_s,
        u"Christian Rock"_s, u"Merengue"_s, u"Salsa"_s, u"Thrash Metal"_s, u"Anime"_s, u"JPop"_s,
        u"Synthpop"_s, u"Abstract"_s, u"Art Rock"_s, u"Baroque"_s, u"Bhangra"_s, u"Big Beat"_s,
        u"Breakbeat"_s, u"Chillout"_s, u"Downtempo"_s, u"Dub"_s, u"EBM"_s, u"Eclectic"_s,
        u"Electro"_s, u"Electroclash"_s, u"Emo"_s, u"Experimental"_s, u"Garage"_s, u"Global"_s,
        u"IDM"_s, u"Illbient"_s, u"Industro-Goth"_s, u"Jam Band"_s, u"Krautrock"_s, u"Leftfield"_s,
        u"Lounge"_s, u"Math Rock"_s, u"New Romantic"_s, u"Nu-Breakz"_s, u"Post-Punk"_s,
        u"Post-Rock"_s, u"Psytrance"_s, u"Shoegaze"_s, u"Space Rock"_s, u"Trop Rock"_s,
        u"World Music"_s, u"Neoclassical"_s, u"Audiobook"_s, u"Audio Theatre"_s,
        u"Neue Deutsche Welle"_s, u"Podcast"_s, u"Indie Rock"_s, u"G-Funk"_s, u"Dubstep"_s,
        u"Garage Rock"_s, u"Psybient"_s,
    };
    // The extended list starts where Genres() ends, so its index is the byte less 126: 130 gives
    // index 4, "Terror". 191 gives 65, the last entry, and 192 gives 66, which is past the end and
    // yields empty text.
    if (genre < Genres().size())
        return Genres().at(genre);
    if (genre - Genres().size() < kExtended.size())
        return kExtended.at(genre - Genres().size());
    return QString();
}

QString GenreName(std::optional<quint8> genre)
{
    return genre ? ExtendedGenreName(*genre) : QString();
}

std::optional<quint8> TagGenreFromBlock(QByteArrayView block)
{
    if (!IsTagBlock(block))
        return std::nullopt;
    return quint8(block.at(127));
}

bool TagFromBlock(QByteArrayView block, TagInfo& tag)
{
    if (!IsTagBlock(block))
        return false;
    // Each offset is the previous one plus that field's width: 3, 33, 63, 93, 97, and 127 for the
    // genre byte. The size check above keeps each slice in range, and nothing is assigned before
    // it passes.
    tag.Tag = Latin1ToText(block.sliced(0, 3));
    tag.Title = Latin1ToText(block.sliced(3, TagLayout::kTitle));
    tag.Artist = Latin1ToText(block.sliced(33, TagLayout::kArtist));
    tag.Album = Latin1ToText(block.sliced(63, TagLayout::kAlbum));
    tag.Year = Latin1ToText(block.sliced(93, TagLayout::kYear));
    tag.Comment = Latin1ToText(block.sliced(97, TagLayout::kComment));
    tag.Genre = quint8(block.at(127));
    return true;
}

QByteArray TagBlock(const QString& artist, const QString& title, const QString& album,
                    const QString& comment, const QString& year, quint8 genre)
{
    QByteArray block;
    block.reserve(TagLayout::kSize);
    // The order on disk puts title before artist, the reverse of the parameters. The parts add up
    // to 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128, the size WriteTagTo insists on.
    block += "TAG";
    block += Field(title, TagLayout::kTitle);
    block += Field(artist, TagLayout::kArtist);
    block += Field(album, TagLayout::kAlbum);
    block += Field(year, TagLayout::kYear);
    block += Field(comment, TagLayout::kComment);
    block += char(genre);
    return block;
}

bool ReadTagFrom(QIODevice& device, TagInfo& tag)
{
    const qint64 size = device.size();
    if (size < TagLayout::kSize || !device.seek(size - TagLayout::kSize))
        return false;
    // A short read needs no check of its own: TagFromBlock refuses a block that is not exactly 128
    // bytes and leaves tag as it was.
    const QByteArray block = device.read(TagLayout::kSize);
    return TagFromBlock(block, tag);
}

bool ReadTag(const QString& path, TagInfo& tag)
{
    if (path.isEmpty() || !TagFileExists(path))
        return false;
    QFile file;
    if (!OpenPathFile(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    return ReadTagFrom(file, tag);
}

bool WriteTagTo(QIODevice& device, const QByteArray& block)
{
    if (block.size() != TagLayout::kSize)
        return false;
    const qint64 size = device.size();
    qint64 at = size; // append unless the last 128 bytes are already a tag
    // With 1000 bytes, the marker is looked for at 872. If it is there, the block overwrites 872
    // to 999 and the size stays; otherwise it goes in at 1000 and the device grows to 1128.
    if (size >= TagLayout::kSize) {
        if (!device.seek(size - TagLayout::kSize))
            return false;
        const QByteArray marker = device.read(3);
        // An unreadable marker must not pass for "no tag", or a second block would be appended
        // behind an existing one.
        if (marker.size() != 3)
            return false;
        if (marker == "TAG")
            at = size - TagLayout::kSize;
    }
    // Reading the marker moved the position, so the seek is needed even when overwriting.
    const bool ok = device.seek(at) && device.write(block) == TagLayout::kSize;
    // Only an append can lengthen the device. QIODevice has no resize, so the rollback applies to
    // a QFileDevice alone.
    if (!ok && at == size) {
        // Undo a partial append: the file keeps exactly its old bytes.
        if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->size() > size)
            file->resize(size);
    }
    return ok;
}

bool WriteTag(const QString& path, const QString& artist, const QString& title,
              const QString& album, const QString& comment, const QString& year, quint8 genre)
{
    // The block is rendered whole, not merged with the old tag: a caller changing one field must
    // pass the current values of the others.
    return SaveSongTags(path, TagBlock(artist, title, album, comment, year, genre), {}).ok();
}

std::optional<quint8> GetTagGenre(const QString& path)
{
    TagInfo tag;
    if (!ReadTag(path, tag))
        return std::nullopt;
    return tag.Genre;
}

std::optional<quint8> CommentTrack(const QString& comment)
{
    // Only a full-width comment can hold a track, and this check also keeps the two at() calls in
    // range.
    if (comment.size() != TagLayout::kComment)
        return std::nullopt;
    const char16_t zero = comment.at(kCommentTrackStart).unicode();
    const char16_t track = comment.at(kCommentTrackStart + 1).unicode();
    // Text that did not come from tag bytes can hold characters above 0xFF; without the last test
    // the cast would cut U+0141 to track 65.
    if (zero != 0 || track == 0 || track > 0xFF)
        return std::nullopt;
    return quint8(track);
}

QString CommentWithTrack(const QString& comment, quint8 track)
{
    // Cutting first keeps the fill count at zero or more, and the result is always 30 characters,
    // as CommentTrack requires. "Live" gets 24 spaces, the zero character and the track. A track
    // of 0 is stored too, but CommentTrack reads it as none.
    QString text = comment.left(kCommentTrackStart);
    text += QString(kCommentTrackStart - text.size(), u' ');
    text += QChar(u'\0');
    text += QChar(char16_t(track));
    return text;
}
