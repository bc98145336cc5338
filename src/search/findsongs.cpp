#include "search/findsongs.h"

#include "core/cancelflag.h"
#include "search/foldercache.h"
#include "search/folderwalker.h"
#include "search/namematcher.h"

namespace {

/**
 * The name test of a search, remembered by a folder cache under its terms and
 * choices. With folder names, a folder's state tells which terms the folders
 * above an entry hold (whole computer: the entry's own folder in its low bits,
 * its parent in the next two).
 */
class SongTest final : public RememberedTest {
public:
    SongTest(const SearchTerms& terms, const MatchChoices& choices)
        : m_matcher(terms.FirstTerm, terms.SecondTerm, choices.foldAccents), m_choices(choices),
          // The rules' version, then everything the answer depends on.
          m_key(QByteArray("songs 3\0", 8)
                + char('0' + (choices.foldAccents ? 1 : 0) + (choices.folderNames ? 2 : 0)
                       + (choices.folderNames && choices.wholeComputer ? 4 : 0))
                + '\0' + terms.FirstTerm.toUtf8() + '\0' + terms.SecondTerm.toUtf8())
    {
    }
    QByteArray Key() const override { return m_key; }
    bool Passes(const DirEntry& entry) const override { return m_matcher.Matches(entry.name, entry.length); }
    bool LooksAtFolders() const override { return m_choices.folderNames; }
    std::uint8_t FolderState(std::uint8_t parent, const char* name, std::size_t length) const override
    {
        const unsigned terms = m_matcher.TermsIn(name, length);
        if (m_choices.wholeComputer)
            return std::uint8_t(terms | (parent & NameMatcher::kBothTerms) << 2);
        return std::uint8_t(parent | terms);
    }
    bool Passes(const DirEntry& entry, std::uint8_t state) const override
    {
        return m_matcher.Matches(entry.name, entry.length, (state | state >> 2) & NameMatcher::kBothTerms);
    }

private:
    NameMatcher m_matcher;
    const MatchChoices m_choices;
    const QByteArray m_key;
};

/** Where the songs found go: the matches, the observer, the stop request. */
class SongSink final : public FoundVisitor {
public:
    SongSink(SearchObserver& observer, const CancelFlag& cancel, SongMatches matches)
        : m_observer(observer), m_cancel(cancel), m_matches(matches)
    {
    }

    void FolderStarted(const QString& folder) override { showFolder(folder); }
    void Found(const QString& folder, const QString& path) override
    {
        showFolder(folder);
        m_matches.paths.append(path);
        ++m_matches.count;
        m_observer.MatchCount(m_matches.count);
    }
    void Pump() override { m_observer.Pump(); }
    bool Cancelled() override { return m_cancel.IsCancelled(); }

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
    const CancelFlag& m_cancel;
    SongMatches m_matches;
    const QChar* m_shown = nullptr;
};

} // namespace

void FindSongs(const QString& folder, const SearchTerms& terms, bool subFolders,
               bool sameFileSystem, SearchObserver& observer, const CancelFlag& cancel,
               SongMatches matches, FolderCache* cache, const MatchChoices& choices, const WalkSkips* skipped)
{
    const SongTest test(terms, choices);
    SongSink sink(observer, cancel, matches);
    const WalkOptions options{subFolders, sameFileSystem, skipped};
    if (cache)
        cache->Find(folder, options, test, sink);
    else
        FindLive(folder, options, test, sink);
}
