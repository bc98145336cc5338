#pragma once

#include "search/folderwalker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include "lists/listprogress.h"

#include <functional>

class FolderCache;

struct AppState;
class CancelToken;

/** Where one list walk puts its songs, whom it tells, and what ends it. */
struct ListCollector {
    QStringList& entries;
    qint64& count;
    ListProgress& progress;
    const CancelToken& cancel;
};

/**
 * A ListProgress over the shared state: forwards every step to inner, and
 * after each turns a set state.CancelFlag into a set cancel (the windows set
 * the flag while events run). A missing folder also goes to onMissing.
 * The flag is first looked at after Starting.
 */
class StateListProgress final : public ListProgress {
public:
    StateListProgress(AppState& state, ListProgress& inner, CancelToken& cancel);
    void Starting() override;
    void Begin(const QString& caption) override;
    void SetCaption(const QString& caption) override;
    void Pump() override;
    void PumpNow() override;
    void End() override;
    void FolderMissing(const QString& folder) override;
    /** Runs when the run is accepted, right after inner's Starting. */
    std::function<void()> onStarting;
    std::function<void(const QString&)> onMissing;

private:
    void sync();

    AppState& m_state;
    ListProgress& m_inner;
    CancelToken& m_cancel;
};

// The two walkers that collect songs for the song lists. They follow the
// walking rules of the search (WalkFolder: depth first, hidden folders and
// folder links never entered, events pumped and the stop request tested after
// every entry) but match no search text: every name longer than four
// characters whose last three are "mp3" in any letter case is a song, folders
// included. Each song adds one entry to state.ListEntries and one to
// state.ResultCount; the walk ends early when state.CancelFlag is set.

/**
 * Adds a text entry per song under folder to collector.entries: the name
 * less its last four characters, then CR LF. Returns false when stopped.
 */
bool CollectTextList(const QString& folder, const WalkOptions& options,
                     const ListCollector& collector, FolderCache* cache = nullptr);

/** CollectTextList into state.ListEntries, stopped by state.CancelFlag. */
bool WalkTextList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress);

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

/** CollectHtmlList into state.ListEntries, stopped by state.CancelFlag. */
bool WalkHtmlList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress, HtmlListFolders& folders);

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
