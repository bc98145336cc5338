#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/** The fields an edit changes in an ID3v2 tag: each one set is written, the others stay as they are. */
struct Id3v2Edit {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> year;    // the whole date as typed
    std::optional<QString> comment;
    std::optional<QString> genre;   // the TCON text written, a genre's name ("Rock")

    bool any() const { return title || artist || album || year || comment || genre; }
};

/** Padding given to a tag that outgrows its room. */
inline constexpr int kId3v2GrowthPadding = 1024;

/**
 * The ID3v2 tag in tag (its whole bytes, header to footer) with edit made:
 * each changed field's frame (the one the reader shows) is replaced by one
 * holding the new text, removed when the text is empty, added at the end of
 * the frames when the tag had none; every other frame keeps its bytes and
 * its place. The version stays (v2.2, v2.3, v2.4). Text is written as UTF-8
 * in v2.4, and in v2.2 and v2.3 as ISO-8859-1 when every character has a
 * Latin-1 form, else as UTF-16 with a byte-order mark. The comment keeps its
 * frame's language and description (a new one: "eng", no description).
 *
 * The new tag keeps the old one's size when it fits (its padding takes up
 * the difference), else grows with kId3v2GrowthPadding of padding; a tag with
 * a footer (appended at the end of a file) has no padding and the size its
 * frames need. A tag unsynchronised as a whole (v2.2, v2.3) is written
 * without it (the same frames). An extended header is kept, unless it holds
 * a CRC of the old frames. Nothing (an empty array) when the tag cannot be
 * rewritten: not a tag, or a compressed v2.2 tag.
 */
QByteArray EditedId3v2Tag(const QByteArray& tag, const Id3v2Edit& edit);

/** The data of a text frame holding text, for a tag of version major (encoding byte first). */
QByteArray Id3v2TextData(int major, const QString& text);
