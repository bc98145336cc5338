#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

/**
 * The ID3v1 tag: the 128-byte block at the very end of an MP3 file. Text
 * fields hold the characters of their ISO-8859-1 bytes, exactly as stored
 * (trailing spaces or zero bytes included); a field read from a file is always
 * its full width.
 */
struct TagInfo {
    QString Tag;     // 3 characters: "TAG" when the block is a tag
    QString Title;   // 30
    QString Artist;  // 30
    QString Album;   // 30
    QString Year;    // 4
    QString Comment; // 30; an ID3v1.1 tag ends it with a zero character and the track byte
    quint8 Genre = 0; // index into Genres(); 126 to 255 have no name
};

/** Size of the tag block and widths of its fields, in bytes (one byte per character). */
namespace TagLayout {
inline constexpr int kSize = 128;
inline constexpr int kTitle = 30;
inline constexpr int kArtist = 30;
inline constexpr int kAlbum = 30;
inline constexpr int kYear = 4;
inline constexpr int kComment = 30;
} // namespace TagLayout

/** Genre byte written when no genre is chosen (it has no name). */
inline constexpr quint8 kNoGenre = 255;

/** The 126 genre names, indexes 0 ("Blues") to 125 ("Dance Hall"). */
const QStringList& Genres();
/** The genre table, ready for use (it is constant; kept for callers that fill it before use). */
const QStringList& FillGenres();
/**
 * The name players show for a genre number: Genres() at 0 to 125, the
 * extended names (126 "Goa" to 191 "Psybient") above; empty for 192 to 255.
 */
QString ExtendedGenreName(quint8 genre);
/** The name of a genre byte as ExtendedGenreName gives it; empty text for no tag. */
QString GenreName(std::optional<quint8> genre);

/**
 * True when the last 128 bytes of the file at path form a tag ("TAG", case
 * and bytes exact); only then is tag overwritten with its fields. False for a
 * missing path, a folder or anything but a plain file, a file shorter than
 * 128 bytes, or a read error. Reads only the last 128 bytes.
 */
[[nodiscard]] bool ReadTag(const QString& path, TagInfo& tag);

/**
 * Writes a tag built from the texts and genre byte into the existing MP3
 * file at path: over its last 128 bytes when they are a tag, else appended
 * after its last byte (SaveSongTags: atomic, every other byte kept, any
 * ID3v2 tag untouched). Texts longer than their fields are cut, shorter ones
 * filled with spaces; characters without a Latin-1 form become '?'. False on
 * any failure: a missing path, a folder, a read-only file, a file without
 * MPEG audio, or an error while writing (the file is then as it was).
 */
[[nodiscard]] bool WriteTag(const QString& path, const QString& artist, const QString& title,
                            const QString& album, const QString& comment, const QString& year,
                            quint8 genre);

/** The genre byte of the file's tag; nothing (not 0, which is "Blues") when it has no tag or cannot be read. */
std::optional<quint8> GetTagGenre(const QString& path);

/**
 * The existence test of ReadTag and WriteTag: an existing plain file (a link
 * to one counts; folders, devices and pipes do not). On Windows a hidden
 * file counts as missing too; elsewhere "hidden" has no meaning here (a name
 * beginning with "." is an ordinary file).
 */
bool TagFileExists(const QString& path);

/** The tag in a 128-byte block; false (tag untouched) when block is not 128 bytes starting with "TAG". */
[[nodiscard]] bool TagFromBlock(QByteArrayView block, TagInfo& tag);
/** Only the genre byte of that tag (no text decoded); nothing when block is not a tag. */
std::optional<quint8> TagGenreFromBlock(QByteArrayView block);
/** The 128-byte block of a tag with these fields (cut or space-filled, Latin-1). */
QByteArray TagBlock(const QString& artist, const QString& title, const QString& album,
                    const QString& comment, const QString& year, quint8 genre);
/** ReadTag over a device open for reading with random access. */
[[nodiscard]] bool ReadTagFrom(QIODevice& device, TagInfo& tag);
/** WriteTag's in-place update over a device open for reading and writing with random access. */
[[nodiscard]] bool WriteTagTo(QIODevice& device, const QByteArray& block);

/** The ID3v1.1 track number of a comment (zero character then a non-zero byte at its end), if any. */
std::optional<quint8> CommentTrack(const QString& comment);
/**
 * comment made to carry track as ID3v1.1 does: cut or space-filled to 28
 * characters, then a zero character and the track byte.
 */
QString CommentWithTrack(const QString& comment, quint8 track);
