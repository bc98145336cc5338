#pragma once

#include "mp3/id3v2write.h"
#include "mp3/songtags.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct TagInfo;

// What the tag editor window does with a tag, without the window: the text a
// field shows, and what Save Changes writes for the genre and the comment.

/**
 * The text a tag field shows for editing: the characters before its first
 * zero character, without leading and trailing spaces.
 */
QString TagFieldText(const QString& field);

/**
 * The genre byte Save Changes writes: the chosen genre (kNoGenre when the user
 * chose the empty entry); without a choice (the entry shown left as it was)
 * the byte the file had, and kNoGenre (255) when it had no tag. Never 0
 * ("Blues") unless that was chosen or read.
 */
quint8 GenreToWrite(std::optional<quint8> chosen, const std::optional<quint8>& read);

/**
 * The comment Save Changes writes: typed as it stands, made to carry the
 * ID3v1.1 track number that the file's comment had when the typed text
 * leaves room for it (28 characters or fewer); a longer comment takes the
 * room and the track number is dropped.
 */
QString CommentToWrite(const QString& typed, const std::optional<quint8>& track);

/** The byte of a genre name among the list's 126 names (Genres()), if it is one. */
std::optional<quint8> GenreByteOf(const QString& name);

/** What saving writes: the ID3v1 block and the changes to the ID3v2 tag (if the file has one). */
struct TagSavePlan {
    QByteArray id3v1;
    Id3v2Edit edit;
};

/**
 * What saving writes when the user turned the fields shown (FieldsAsShown
 * of read) into typed. A field left as shown is not touched in either tag:
 * the ID3v1 field keeps its bytes, the ID3v2 frame stays. A changed field
 * goes whole into the ID3v2 tag and cut into the ID3v1 tag (keeping an
 * ID3v1.1 track number when there is room). A file without an ID3v1 tag gets
 * one from the fields typed. The genre: not chosen, the ID3v1 byte stays (without an ID3v1 tag: the shown name's byte, else
 * kNoGenre); chosen (genreByte), the ID3v1 byte becomes genreByte and the
 * ID3v2 genre typed.genre when that differs from the one shown (empty
 * removes it).
 */
TagSavePlan PlanTagSave(const SongTags& read, const ShownFields& typed, std::optional<quint8> genreByte);
