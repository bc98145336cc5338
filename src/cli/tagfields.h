#pragma once

#include <QString>

class QTextStream;
struct TagInfo;

/**
 * A tag field as a terminal shows it: the text before the first zero
 * character, without trailing spaces, other control characters as '?'.
 */
QString TagFieldForDisplay(const QString& field);

/** Prints the fields of a tag, one "ID3v1 <field>:  <value>" line each (a track line for ID3v1.1). */
void PrintTagFields(const TagInfo& tag, QTextStream& out);
