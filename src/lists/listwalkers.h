#pragma once

#include "search/folderwalker.h"

#include <QString>
#include <QStringList>

struct AppState;
class ListProgress;

// The two walkers that collect songs for the song lists. They follow the
// walking rules of the search (WalkFolder: depth first, hidden folders and
// folder links never entered, events pumped and the stop request tested after
// every entry) but match no search text: every name longer than four
// characters whose last three are "mp3" in any letter case is a song, folders
// included. Each song adds one entry to state.ListEntries and one to
// state.ResultCount; the walk ends early when state.CancelFlag is set.

/**
 * Adds a text entry per song under folder: the name less its last four
 * characters, then CR LF. Returns false when stopped by state.CancelFlag.
 */
bool WalkTextList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress);

/**
 * Adds an HTML entry per song under folder: the file name (the sort key), "*",
 * then a link line `<a href="file:///...">title</a><br>` + CR LF whose target
 * is the song's percent-encoded file: URL and whose text is the escaped title.
 * The link part never holds a "*", so the key ends at the last "*" of an entry
 * even when the file name has one. Returns false when stopped.
 */
bool WalkHtmlList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress);

/**
 * The title of a song file name: the name less its last four characters (a
 * view into name). Empty when the name is no song name for the lists: it must
 * end in "mp3", letter case ignored, and be longer than four characters.
 */
QStringView ListSongTitle(QStringView name);

/**
 * text made safe as HTML element text or attribute value: & < > " ' and "*"
 * become character references, and so do control and non-ASCII characters,
 * so the page is plain ASCII and shows the same under any encoding.
 */
QString HtmlListText(const QString& text);

/** Position of the "*" that ends the sort key of an HTML entry (its last one), or -1. */
qsizetype ListSortKeyEnd(const QString& entry);

/**
 * Sorts HTML entries in the order SortStrings gives them, letter case ignored:
 * by their sort keys (file name and "*"), equal keys by their songs' folders,
 * equal folders in the order found. Each key and each folder is collated once,
 * so that hundreds of thousands of entries sort in a moment. (Comparing whole
 * entries would differ only in mixing, by folder, names that differ in accents
 * alone.)
 */
void SortHtmlListEntries(QStringList& entries);
