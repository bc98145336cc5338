#pragma once

#include <QString>
#include <QStringList>

class CancelFlag;
class FolderCache;
struct SearchTerms;

/**
 * What a search session reports while it runs, on the thread it runs on.
 * Every step does nothing unless overridden; none may touch a window
 * directly when the session runs off the GUI thread.
 */
class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    /** The folder whose entries are being read now. */
    virtual void ReadingFolder(const QString& /*folder*/) {}
    /** The number of matches so far; called after every match. */
    virtual void MatchCount(qint64 /*count*/) {}
    /** A folder list element is neither a folder nor a drive (trimmed text); the walk goes on. */
    virtual void FolderMissing(const QString& /*folder*/) {}
    /** Called after every directory entry (a whole-computer walk: at least every 15 ms). */
    virtual void Pump() {}
};

/** Where one walk puts its matches: appended to paths, counted in count. */
struct SongMatches {
    QStringList& paths;
    qint64& count;
};

/** How a search's terms are matched besides its text. */
struct MatchChoices {
    /** A term without accented letters matches names whatever their accents. */
    bool foldAccents = true;
    /**
     * A term may also be in the name of a folder between the walked folder
     * and the song (the walked folder's own name never counts); with
     * wholeComputer, only in the song's own folder and its parent.
     */
    bool folderNames = false;
    bool wholeComputer = false;
};

/**
 * Walks folder (without a final separator; "" is the root) for the songs
 * matching terms (NameMatcher, as choices say): each is appended as folder + separator +
 * name, in walk order, and counted. Sub-folders are walked when subFolders;
 * folders whose names begin with "." never. Returns at the next entry once
 * cancel is set. sameFileSystem keeps the walk on the file system folder lies
 * on (drive roots); the folders skipped are left out. With a cache, unchanged folders' names come from it (the
 * matches are the same).
 */
void FindSongs(const QString& folder, const SearchTerms& terms, bool subFolders,
               bool sameFileSystem, SearchObserver& observer, const CancelFlag& cancel,
               SongMatches matches, FolderCache* cache = nullptr, const MatchChoices& choices = {},
               const struct WalkSkips* skipped = nullptr);
