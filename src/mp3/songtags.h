#pragma once

#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"

#include <QString>

#include <optional>

// The one place where a song's two tags meet: every field a window or the
// command line shows comes from the ID3v2 tag when that tag has it, else
// from the ID3v1 tag (as players show them).

/** Both tags of a song, as read. */
struct SongTags {
    std::optional<Id3v2Tag> v2;
    std::optional<TagInfo> v1;
};

/** The fields of a song as a player shows them (whole text, no width limit). */
struct ShownFields {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
    QString genre;
};

/**
 * The genre a player shows: the ID3v2 tag's TCON resolved (GenreFromTcon)
 * when it has one, else the name of the ID3v1 genre byte (ExtendedGenreName;
 * empty without one, for 192 to 255, and without either tag).
 */
QString ShownGenre(const std::optional<Id3v2Tag>& v2, std::optional<quint8> v1Genre);

/** Each field from the ID3v2 tag when it has it, else the ID3v1 field (TagFieldText), else empty. */
ShownFields FieldsAsShown(const SongTags& tags);

/** Both tags of the file at path (each absent when the file has none or cannot be read). */
SongTags ReadSongTags(const QString& path);
