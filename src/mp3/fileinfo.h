#pragma once

#include <QString>

/**
 * The "File Info" text of the MP3 file at path: eleven lines ("Filesize:  ",
 * "Length:  ", "Version:  ", "Encoding:  ", "Audio:  ", "Padding:  ",
 * "Private:  ", "CRC Protection:  ", "Copyrighted:  ", "Original:  ",
 * "Emphasis:  " and their values), each ended by CR LF. Empty when the file
 * cannot be opened; a file without an acceptable frame gives the lines with
 * cleared values (0 seconds, no version or layer, 0 Kb, 0 Hz).
 */
QString FileInfoText(const QString& path);

class clsMP3time;
/** The same text from an analysis already made (refresh returned true). */
QString FileInfoText(const clsMP3time& mp3);
