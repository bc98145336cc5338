#pragma once

#include <QString>

/** The topics of the Help window, one page each. */
enum class HelpTopic { General, Searching, Lists, Favorites, Options, Tags };

/**
 * The text of a help page, lines ended by CR LF: an empty first line, each
 * section heading two spaces, a title and a colon, an empty line after the
 * page's first heading and between sections.
 */
QString HelpPage(HelpTopic topic);
