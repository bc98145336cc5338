#pragma once

#include "mp3/id3v2tag.h"
#include "mp3/mpegstream.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The Length, Size and Genre cells of a Results row, as texts. Each call
// reads the file again; none shows a message.

/**
 * The file's length in bytes / 1000 (not 1024), rounded to the nearest
 * whole number with halves away from zero, thousands grouped with the
 * user's separator, then " KB": 4000000 bytes give "4,000 KB", 1499 "1 KB",
 * 1500 "2 KB". Empty when path is not an existing plain file.
 */
QString SizeText(const QString& path);

/**
 * The playing time as "hh:mm:ss" (a day or more wraps around); "Error" when
 * the file opens but holds no acceptable MPEG frame ("00:00:00" for a song
 * shorter than half a second); "Unknown" when it cannot be opened (missing,
 * a folder).
 */
QString LengthText(const QString& path);

/** The genre a player shows (ShownGenre: the ID3v2 tag's, else the ID3v1 tag's); empty without either. */
QString GenreText(const QString& path);

/** The three cells of one row. */
struct SongDetailTexts {
    QString size;   // SizeText
    QString length; // LengthText
    QString genre;  // the genre text
};

/**
 * SizeText, LengthText and the genre text of path at once, opening the file
 * only once: what filling a row needs (the texts are the same as the three
 * calls give, in half the time).
 */
SongDetailTexts SongDetails(const QString& path);

/** What one opening of a song gives: the MPEG analysis and the ID3v2 tag. */
struct SongReading {
    MpegStreamInfo info;
    std::optional<Id3v2Tag> v2;
};

/**
 * Opens path once and reads the ID3v2 tag (the fields asked for), then runs
 * the analysis on the same descriptor, which finds the blocks the tag reader
 * read at hand. Nothing when path is not a plain file that opens.
 */
std::optional<SongReading> ReadSong(const QString& path, Id3v2Fields fields);
/** The same over a source already open. */
SongReading ReadSong(MpegSource& source, Id3v2Fields fields);

/**
 * The last 128 bytes of the file as the analysis read them, where an ID3v1
 * tag lies (TagFromBlock, TagGenreFromBlock); empty when the file is shorter
 * or its end could not be read, and on Windows for a hidden file (whose tag
 * is not read).
 */
QByteArrayView Id3v1Block(const QString& path, const MpegStreamInfo& info);

/** The three cells of one row from one reading of its file (what SongDetails gives). */
SongDetailTexts SongDetailsOf(const QString& path, const SongReading& song);
