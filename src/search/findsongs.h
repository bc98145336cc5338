#pragma once

#include <QString>

#include <functional>

struct AppState;

/** Where a search reports its progress (the progress window, or nothing). */
class ISearchProgress {
public:
    virtual ~ISearchProgress() = default;
    /** The folder whose entries are being read now. */
    virtual void ReadingFolder(const QString& folder) = 0;
    /** The number of matches so far; called after every match. */
    virtual void MatchCount(qint64 count) = 0;
};

/** What a search is handed besides the shared state. Both may be empty. */
struct SearchHooks {
    ISearchProgress* progress = nullptr;
    /** Lets pending events run; called after every directory entry. */
    std::function<void()> pump;
};

/**
 * Walks folder (without a final separator; "" is the root) for the songs of
 * the running search: every entry whose name matches state.FirstTerm and
 * state.SecondTerm (NameMatcher) is appended to state.ResultPaths as
 * folder + separator + name, in walk order, and counted in state.ResultCount.
 * Sub-folders are walked when state.IncludeSubFolders is exactly "Yes"; folders
 * whose names begin with "." never. Returns at the next entry once
 * state.CancelFlag is set. sameFileSystem keeps the walk on the file system
 * folder lies on (drive roots).
 */
void FindSongs(const QString& folder, AppState& state, const SearchHooks& hooks,
               bool sameFileSystem = false);
