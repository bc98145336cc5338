#include "search/findsongs.h"

#include "core/appstate.h"
#include "core/pathbytes.h"
#include "search/folderwalker.h"
#include "search/namematcher.h"

namespace {

class SongVisitor final : public WalkVisitor {
public:
    SongVisitor(AppState& state, const SearchHooks& hooks)
        : m_state(state), m_hooks(hooks), m_matcher(state.FirstTerm, state.SecondTerm)
    {
    }

    void FolderStarted(const QString& folder) override { showFolder(folder); }

    void Entry(const QString& folder, const DirEntry& entry) override
    {
        showFolder(folder);
        if (!m_matcher.Matches(entry.name, entry.length))
            return;
        const QString name =
            PathFromBytes(QByteArrayView(entry.name, static_cast<qsizetype>(entry.length)));
        m_state.ResultPaths.append(JoinFolder(folder, name));
        ++m_state.ResultCount;
        if (m_hooks.progress)
            m_hooks.progress->MatchCount(m_state.ResultCount);
    }

    void Pump() override
    {
        if (m_hooks.pump)
            m_hooks.pump();
    }

    bool Cancelled() override { return m_state.CancelFlag; }

private:
    /** Tells the progress about a folder change (cheap to call per entry). */
    void showFolder(const QString& folder)
    {
        if (!m_hooks.progress || folder.constData() == m_shown)
            return;
        m_shown = folder.constData();
        m_hooks.progress->ReadingFolder(folder);
    }

    AppState& m_state;
    const SearchHooks& m_hooks;
    NameMatcher m_matcher;
    const QChar* m_shown = nullptr;
};

} // namespace

void FindSongs(const QString& folder, AppState& state, const SearchHooks& hooks,
               bool sameFileSystem)
{
    SongVisitor visitor(state, hooks);
    WalkOptions options;
    options.subFolders = state.IncludeSubFolders == u"Yes";
    options.sameFileSystem = sameFileSystem;
    WalkFolder(folder, options, visitor);
}
