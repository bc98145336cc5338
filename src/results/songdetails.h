#pragma once

#include <QString>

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
