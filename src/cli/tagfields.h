#pragma once

#include <QString>

class QTextStream;
struct TagInfo;
struct Id3v2Tag;

/**
 * A tag field as a terminal shows it: the text before the first zero
 * character, without trailing spaces, other control characters as '?'.
 */
QString TagFieldForDisplay(const QString& field);

/** Prints the fields of a tag, one "ID3v1 <field>:  <value>" line each (a track line for ID3v1.1). */
void PrintTagFields(const TagInfo& tag, QTextStream& out);

/**
 * Prints the ID3v2 tag's version and fields, one "ID3v2 <field>:  <value>"
 * line each (whole text, control characters as '?'); the genre as stored,
 * then what it shows in parentheses when that differs ("(17) (Rock)").
 */
void PrintId3v2Fields(const Id3v2Tag& tag, QTextStream& out);
