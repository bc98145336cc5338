#pragma once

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
