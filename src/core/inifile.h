#pragma once

#include <QString>

/**
 * INI files in the Windows profile format: "[Section]" lines, then "Key=Value"
 * lines. Section and key names match without regard to letter case or to the
 * blanks around them (as QString::trimmed sees blanks); only the first of
 * duplicate sections is searched and the first of duplicate keys wins.
 * Lines starting with ';' or '#' are comments. Files are UTF-8, with or without
 * a byte-order mark (a rewrite keeps it); readers accept CR LF, LF and CR line
 * ends.
 */

/**
 * Value of key in section of file, whole, without surrounding blanks. def when
 * the file, section or key is missing, or when file is not a plain file.
 */
QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& def = QString());

/**
 * Sets key in section of file to value. Every CR and LF in value is first
 * replaced by a space, in the caller's own text. An existing key is changed in
 * place; a missing file, section or key is created. Every other line keeps its
 * bytes and line end. The file is replaced atomically. False when it could not
 * be written (the caller decides whether that matters), and, with the file left
 * alone, for a section or key the format cannot hold: a line break in either,
 * ']' in the section, '=' in the key, or a key beginning with ';', '#' or '['.
 */
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   QString& value);

/** The same for a value the caller does not need back. */
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value);
