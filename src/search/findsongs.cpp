/*
 * Collects the paths of matching songs during a folder walk and keeps the caller's progress and
 * cancel state in step with it. FindSongs builds a cancel token, an observer over the shared state
 * and a hold on the shared cache, then FindSongsInto runs WalkFolder with a visitor. The visitor
 * appends and counts matches, while the observer's callbacks copy a set CancelFlag into the token
 * that the visitor's Cancelled reads.
 */
#include "search/findsongs.h"

#include "core/appstate.h"
#include "core/canceltoken.h"
#include "core/pathbytes.h"
#include "core/settingsflags.h"
#include "search/foldercache.h"
#include "search/folderwalker.h"
#include "search/namematcher.h"

namespace {

class SongVisitor final : public WalkVisitor {
public:
    SongVisitor(const SearchTerms& terms, SearchObserver& observer, const CancelToken& cancel,
                SongMatches matches)
        : m_observer(observer), m_cancel(cancel), m_matches(matches),
          m_matcher(terms.FirstTerm, terms.SecondTerm),
          m_testName(terms.FirstTerm.toUtf8() + '\0' + terms.SecondTerm.toUtf8())
    {
    }

    void FolderStarted(const QString& folder) override { showFolder(folder); }

    void Entry(const QString& folder, const DirEntry& entry) override
    {
        // Needed besides FolderStarted: after a sub-folder ends, the walk resumes the parent's
        // entries without announcing the parent again.
        showFolder(folder);
        // A set wanted means the cache has already applied this test, so the matcher need not run
        // twice.
        if (!entry.wanted && !m_matcher.Matches(entry.name, entry.length, entry.key, entry.keyLength))
            return;
        if (entry.text) {
            m_matches.paths.append(*entry.text);
        } else {
            const QString name =
                PathFromBytes(QByteArrayView(entry.name, static_cast<qsizetype>(entry.length)));
            m_matches.paths.append(JoinFolder(folder, name));
        }
        // Counts on from the caller's value; nothing here resets it.
        ++m_matches.count;
        m_observer.MatchCount(m_matches.count);
    }

    void Pump() override { m_observer.Pump(); }

    bool Cancelled() override { return m_cancel.IsCancelled(); }
    bool WantsMatchKeys() const override { return true; }
    // The cache remembers results under this name, so it must change whenever EntryWanted could
    // answer differently. The NUL between the terms keeps "ab" + "c" apart from "a" + "bc".
    QByteArray EntryTestName() const override { return m_testName; }
    bool EntryWanted(const DirEntry& entry) const override
    {
        return m_matcher.Matches(entry.name, entry.length, entry.key, entry.keyLength);
    }

private:
    /** Tells the observer about a folder change (cheap to call per entry). */
    void showFolder(const QString& folder)
    {
        // Compares the address of the text, not its characters; m_shown is never dereferenced.
        if (folder.constData() == m_shown)
            return;
        m_shown = folder.constData();
        m_observer.ReadingFolder(folder);
    }

    SearchObserver& m_observer;
    const CancelToken& m_cancel;
    SongMatches m_matches;
    NameMatcher m_matcher;
    const QByteArray m_testName;
    const QChar* m_shown = nullptr;
};

} // namespace

void FindSongsInto(const QString& folder, const SearchTerms& terms, bool subFolders,
                   bool sameFileSystem, SearchObserver& observer, const CancelToken& cancel,
                   SongMatches matches, FolderCache* cache)
{
    SongVisitor visitor(terms, observer, cancel, matches);
    WalkOptions options;
    options.subFolders = subFolders;
    options.sameFileSystem = sameFileSystem;
    options.cache = cache;
    WalkFolder(folder, options, visitor);
}

HooksObserver::HooksObserver(AppState& state, const SearchHooks& hooks, CancelToken& cancel)
    : m_state(state), m_hooks(hooks), m_cancel(cancel)
{
    // Catches a flag set before the walk begins.
    Sync();
}

void HooksObserver::ReadingFolder(const QString& folder)
{
    if (m_hooks.progress)
        m_hooks.progress->ReadingFolder(folder);
    Sync();
}

void HooksObserver::MatchCount(qint64 count)
{
    if (m_hooks.progress)
        m_hooks.progress->MatchCount(count);
    Sync();
}

void HooksObserver::Pump()
{
    if (m_hooks.pump)
        m_hooks.pump();
    // Comes after the hook, since events run there may set the flag.
    Sync();
}

void HooksObserver::Sync()
{
    // One way only: clearing the flag later does not revive the search.
    if (m_state.CancelFlag)
        m_cancel.Cancel();
}

void FindSongs(const QString& folder, AppState& state, const SearchHooks& hooks,
               bool sameFileSystem)
{
    CancelToken cancel;
    HooksObserver observer(state, hooks, cancel);
    // Holding the pointer keeps the cache alive if it is switched off mid-walk; when null, the
    // walk gets no cache.
    const std::shared_ptr<FolderCache> cache = SharedFolderCache();
    FindSongsInto(folder, SearchTerms{state.FirstTerm, state.SecondTerm},
                  WalksSubFolders(state.IncludeSubFolders), sameFileSystem, observer, cancel,
                  SongMatches{state.ResultPaths, state.ResultCount}, cache.get());
}
