#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct AppState;
class CancelToken;
class FolderCache;
struct SearchTerms;

/** Where a search reports its progress (the progress window, or nothing). */
class ISearchProgress {
public:
    virtual ~ISearchProgress() = default;
    /** The folder whose entries are being read now. */
    virtual void ReadingFolder(const QString& folder) = 0;
    /** The number of matches so far; called after every match. */
    virtual void MatchCount(qint64 count) = 0;
};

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
    /** Called after every directory entry: the place to let pending work run. */
    virtual void Pump() {}
};

/** What a search is handed besides the shared state. Both may be empty. */
struct SearchHooks {
    ISearchProgress* progress = nullptr;
    /** Lets pending events run; called after every directory entry. */
    std::function<void()> pump;
};

/** Where one walk puts its matches: appended to paths, counted in count. */
struct SongMatches {
    QStringList& paths;
    qint64& count;
};

/**
 * Walks folder (without a final separator; "" is the root) for the songs
 * matching terms (NameMatcher): each is appended as folder + separator +
 * name, in walk order, and counted. Sub-folders are walked when subFolders;
 * folders whose names begin with "." never. Returns at the next entry once
 * cancel is set. sameFileSystem keeps the walk on the file system folder lies
 * on (drive roots). With a cache, unchanged folders' names come from it (the
 * matches are the same).
 */
void FindSongsInto(const QString& folder, const SearchTerms& terms, bool subFolders,
                   bool sameFileSystem, SearchObserver& observer, const CancelToken& cancel,
                   SongMatches matches, FolderCache* cache = nullptr);

/**
 * FindSongsInto with the shared state: the terms are state.FirstTerm and
 * state.SecondTerm, matches go to state.ResultPaths and state.ResultCount,
 * sub-folders are walked when state.IncludeSubFolders is exactly "Yes", and
 * the walk ends at the next entry once state.CancelFlag is set. Uses the
 * shared folder cache when it is on.
 */
void FindSongs(const QString& folder, AppState& state, const SearchHooks& hooks,
               bool sameFileSystem = false);

/**
 * A SearchObserver over the shared state's hooks: forwards to hooks, and
 * after every step turns a set state.CancelFlag into a set cancel (the flag
 * is set by the windows while events run).
 */
class HooksObserver : public SearchObserver {
public:
    HooksObserver(AppState& state, const SearchHooks& hooks, CancelToken& cancel);
    void ReadingFolder(const QString& folder) override;
    void MatchCount(qint64 count) override;
    void Pump() override;

protected:
    /** Sets the token when state.CancelFlag is set. */
    void Sync();

    AppState& m_state;

private:
    const SearchHooks& m_hooks;
    CancelToken& m_cancel;
};
