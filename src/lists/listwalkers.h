#pragma once

#include "search/folderwalker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include "lists/listprogress.h"

class FolderCache;

class CancelFlag;

/** Where one list walk puts its songs, whom it tells, and what ends it. */
struct ListCollector {
    QStringList& entries;
    qint64& count;
    ListProgress& progress;
    const CancelFlag& cancel;
};

// The two walkers that collect songs for the song lists. They follow the
// walking rules of the search (WalkFolder: depth first, hidden folders and
// folder links never entered, the progress's Pump and the stop request after
// every entry) but match no search text: every name longer than four
// characters whose last three are "mp3" in any letter case is a song, folders
// included. Each song adds one entry to the collector's entries and one to its
// count; the walk ends at the next entry once the collector's cancel is set.

/**
 * Adds a text entry per song under folder to collector.entries: the name
 * less its last four characters, then CR LF. Returns false when stopped.
 */
bool CollectTextList(const QString& folder, const WalkOptions& options,
                     const ListCollector& collector, FolderCache* cache = nullptr);

/**
 * The folders the songs of an HTML list were found in, numbered in the order
 * the walk met them, each with the start of its songs' file: URLs.
 */
class HtmlListFolders {
public:
    /** The number of folder, which is added when new (asking again for the last one is cheap). */
    qsizetype Number(const QString& folder);
    qsizetype Count() const { return m_folders.size(); }
    /** The folder as the walk formed it ("" is the root). */
    const QString& Folder(qsizetype number) const { return m_folders.at(number); }
    /** "file:///abs/folder/": percent-encoded, taken from the current folder when relative. */
    const QString& UrlStart(qsizetype number) const { return m_urlStarts.at(number); }

private:
    QStringList m_folders;
    QStringList m_urlStarts;
    QHash<QString, qsizetype> m_numbers;
    qsizetype m_last = -1;
};

/**
 * Adds an HTML entry per song under folder: the file name (the sort key), "*",
 * and the number of its folder in folders; when the name is not valid UTF-8,
 * "/" and its bytes percent-encoded follow, so that its link still finds it.
 * The part after the key never holds a "*", so the key ends at the last "*"
 * of an entry even when the file name has one. ExtractSongName makes an
 * entry's link line. Returns false when stopped.
 */
bool CollectHtmlList(const QString& folder, const WalkOptions& options,
                     const ListCollector& collector, HtmlListFolders& folders,
                     FolderCache* cache = nullptr);

/**
 * The link line of an HTML entry, its sort key removed:
 * `<a href="file:///...">title</a><br>` and CR LF, whose target is the song's
 * percent-encoded file: URL and whose text is the escaped title.
 */
QString ExtractSongName(const QString& entry, const HtmlListFolders& folders);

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
 * Sorts HTML entries in the order SortStrings gives the whole entries of the
 * page (sort key and link), letter case ignored: by their sort keys (file name
 * and "*"), equal keys by their songs' folders, equal folders in the order
 * found. Each key and each folder is collated once, so that hundreds of
 * thousands of entries sort in a moment. (Comparing whole entries would differ
 * only in mixing, by folder, names that differ in accents alone.)
 */
void SortHtmlListEntries(QStringList& entries, const HtmlListFolders& folders);
