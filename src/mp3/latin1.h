#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one place where ID3v1 text changes between bytes and characters. ID3v1
// fields are ISO-8859-1 on disk: one byte is one character, all 256 of them
// (a zero byte and an ID3v1.1 track byte included), in both directions.

/** The characters of ISO-8859-1 bytes, one per byte. */
QString Latin1ToText(QByteArrayView bytes);

/**
 * ISO-8859-1 bytes of text, one per character (a surrogate pair is one
 * character); a character without a Latin-1 form becomes '?'.
 */
QByteArray TextToLatin1(QStringView text);

/** True when every character of text has a Latin-1 form. */
bool IsLatin1Text(QStringView text);
