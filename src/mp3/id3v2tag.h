#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class MpegSource;

/** One frame of an ID3v2 tag as it lies in the file. */
struct Id3v2FrameSpot {
    QByteArray id;      // "TIT2" ("TT2" in a v2.2 tag)
    qint64 offset = 0;  // its header, from the start of the file (of the tag's bytes when unsynchronised)
    qint64 size = 0;    // header and data, as stored
};

/**
 * An ID3v2 tag (v2.2, v2.3 or v2.4) and the fields a player shows from it.
 * Text is whole (no width limit); a field the tag lacks is empty. genre is
 * the TCON (TCO) frame's text as stored; GenreFromTcon resolves it.
 */
struct Id3v2Tag {
    int major = 0;          // 2, 3 or 4
    int revision = 0;
    quint8 flags = 0;       // the header's flags byte
    qint64 offset = 0;      // the header, from the start of the file
    qint64 size = 0;        // the whole tag: header, extended header, frames, padding, footer
    bool appended = false;  // found at the end of the file by its footer
    bool unsynchronised = false; // the whole tag (v2.2, v2.3) is unsynchronised: frame spots are in the
                                 // resynchronised bytes
    qint64 framesEnd = 0;   // where the last frame ends (padding follows up to the tag's end)
    QList<Id3v2FrameSpot> frames;
    qsizetype commentFrame = -1; // the entry of frames whose text comment shows

    QString title;   // TIT2 / TT2
    QString artist;  // TPE1 / TP1
    QString album;   // TALB / TAL
    QString year;    // TDRC (v2.4), TYER (v2.3), TYE (v2.2): the whole date as stored
    QString comment; // the first COMM / COM without a description (those with one hold other programs' data)
    QString genre;   // TCON / TCO as stored ("(17)", "Rock", ...)
    QString track;   // TRCK / TRK ("3", "3/12")

    /** "2.2", "2.3" or "2.4" (the revision is not shown). */
    QString VersionText() const;
};

/** How much of a tag to read: every field, or only the genre (the Results cell), which stops at TCON. */
enum class Id3v2Fields { All, GenreOnly };

/**
 * The ID3v2 tag of the file in source: the one at its start (after a RIFF
 * header's "id3 " chunk it is not looked for), else a v2.4 tag appended at
 * its end with a footer (before an ID3v1 tag). Frames of interest are read;
 * every other frame (cover art, say) is skipped by its size without being
 * read. Compressed and encrypted frames are skipped; unsynchronisation (of
 * the tag or of a frame) and extended headers are understood. Sizes that
 * point past the tag or the file end the walk there: nothing outside the tag
 * and the file is ever read. Nothing when the file has no tag.
 */
std::optional<Id3v2Tag> ReadId3v2Tag(MpegSource& source, Id3v2Fields fields = Id3v2Fields::All);

/** The same for the file at path (a plain file only). */
std::optional<Id3v2Tag> ReadId3v2Tag(const QString& path, Id3v2Fields fields = Id3v2Fields::All);

/** The same over the bytes of a whole file in memory. */
std::optional<Id3v2Tag> ReadId3v2Tag(const QByteArray& file, Id3v2Fields fields = Id3v2Fields::All);

/**
 * A TCON text as players show it: "(17)", "17", "(17)Rock" and "Rock" give
 * "Rock"; "(RX)" "Remix", "(CR)" "Cover"; several values (a v2.4 list, or
 * "(17)(6)") are joined by "; ". Numbers 0 to 191 give their names; other
 * text is kept as it is.
 */
QString GenreFromTcon(const QString& tcon);

/**
 * The data of a whole frame (header included) of a tag of version major as
 * the reader takes it: after its grouping byte and data length indicator,
 * resynchronised when the frame (or, in v2.4, the tag: tagUnsync) is
 * unsynchronised; empty for a compressed or encrypted frame.
 */
QByteArray Id3v2FrameContent(QByteArrayView frame, int major, bool tagUnsync);

/** Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF. */
QByteArray Resynchronised(const QByteArray& bytes);

/**
 * The text of an ID3v2 text field: encoding byte 0 ISO-8859-1, 1 UTF-16
 * with a byte-order mark, 2 UTF-16BE, 3 UTF-8. Several values (separated by
 * zero characters) are returned one per list entry.
 */
QStringList Id3v2TextValues(quint8 encoding, QByteArrayView data);
