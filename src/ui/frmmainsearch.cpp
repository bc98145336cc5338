// The main window's search: the walk on its own thread, its progress, Stop
// and the outcome.

#include "ui/frmmain.h"

#include "core/appstate.h"
#include "core/pathbytes.h"
#include "core/seams.h"
#include "core/startup.h"
#include "search/searchdriver.h"
#include "ui/backgroundtask.h"
#include "ui/picturebutton.h"
#include "ui/progress.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

/** What the walk has reached: the folder being read and the matches so far. */
struct SearchReach {
    QString folder;
    qint64 count = 0;
};

/** The walk as its thread reports it: into the shared reach, each missing folder asked. */
class WalkObserver final : public SearchObserver {
public:
    WalkObserver(WorkProgress<SearchReach>& reach, const TaskRun& run, IMessages& messages,
                 QWidget* window)
        : m_reach(reach), m_run(run), m_messages(messages), m_window(window)
    {
    }
    void ReadingFolder(const QString& folder) override
    {
        m_reach.Update([&](SearchReach& reach) { reach.folder = folder; });
    }
    void MatchCount(qint64 count) override
    {
        m_reach.Update([&](SearchReach& reach) { reach.count = count; });
    }
    void FolderMissing(const QString& folder) override
    {
        m_run.AskFolderMissing(m_messages, folder, m_window);
    }

private:
    WorkProgress<SearchReach>& m_reach;
    const TaskRun& m_run;
    IMessages& m_messages;
    QWidget* m_window;
};

} // namespace

// ---------------------------------------------------------------- search

void frmMain::Search()
{
    if (m_hub.busy() != UiHub::Busy::Idle)
        return; // one search at a time, none while a list is made
    m_hub.SetBusy(UiHub::Busy::Searching);
    AppState& state = m_hub.state;
    state.SearchText = txtSearch->text();
    state.ResultCount = 0;
    m_hub.CloseResults();
    showWait();
    picSearch->hide();
    picStop->show();
    picStop->repaint();

    SearchRequest request;
    SearchEnd refused = SearchEnd::NoMatch;
    if (!PrepareSearch(state, m_hub.seams.messages, this, request, refused)) {
        endSearch(refused);
        return;
    }
    startWalk(request);
}

void frmMain::startWalk(const SearchRequest& request)
{
    // The walk runs on its own thread; this window shows its progress and
    // each missing folder (the walk waits for the message), and takes its
    // outcome when it ends (walkEnded). The walk holds what it uses: a walk
    // left behind after Stop (stuck on a share that stopped answering) may
    // return long after.
    auto reach = std::make_shared<WorkProgress<SearchReach>>();
    auto outcome = std::make_shared<SearchOutcome>();
    m_walkOutcome = outcome;
    IDrives* drives = &m_hub.seams.drives;
    IMessages* messages = &m_hub.seams.messages;
    const auto walk = [=, this](const TaskRun& run) {
        WalkObserver observer(*reach, run, *messages, this); // the window only as a message's parent
        *outcome = RunSearchSession(request, *drives, observer, run.Flag());
    };
    // The progress window shows what changed since it last looked.
    const auto show = [this, reach, shown = std::make_shared<SearchReach>()] {
        Progress* wait = m_hub.CurrentProgress();
        if (!wait)
            return;
        SearchReach now;
        reach->Read([&now](const SearchReach& at) { now = at; });
        if (now.folder != shown->folder)
            wait->SetDetail(ShownPath(now.folder));
        if (now.count != shown->count)
            wait->SetCount(QString::number(now.count));
        *shown = std::move(now);
    };
    m_walk->Start(walk, show, m_progressInterval);
}

void frmMain::walkEnded()
{
    const std::shared_ptr<SearchOutcome> outcome = std::move(m_walkOutcome);
    if (shuttingDown() || !outcome)
        return; // the program ended during the walk
    if (m_walk->LeftBehind()) {
        // Stopped, and stuck in a system call: its outcome is still its own.
        endSearch(TakeSearchOutcome(m_hub.state, SearchOutcome{}, true));
        return;
    }
    endSearch(TakeSearchOutcome(m_hub.state, std::move(*outcome), m_walk->Cancelled()));
}

void frmMain::endSearch(SearchEnd end)
{
    if (shuttingDown())
        return; // the program ended while a message was shown
    AppState& state = m_hub.state;
    if (end == SearchEnd::Found) {
        // The search's progress window goes before the Results window loads:
        // reading its details shows a progress window of its own.
        closeSearchProgress();
        m_hub.ShowResults();
    } else if (end == SearchEnd::NoMatch) {
        picSearch->show();
        picStop->hide();
        ShowNoMatchMessage(m_hub.seams.messages, state.SearchText, this);
        if (shuttingDown())
            return;
    }
    FinishSearch();
    m_hub.SetBusy(UiHub::Busy::Idle);
    if (end == SearchEnd::Stopped && isVisible() && !isMinimized()) {
        // The progress window has gone: the typing comes back here, into a new search text.
        activateWindow();
        selectSearchText();
    }
}

void frmMain::closeSearchProgress()
{
    Progress* progress = m_hub.CurrentProgress();
    if (progress && progress->Window() == m_searchProgress)
        m_hub.CloseProgress();
    m_searchProgress = nullptr;
}

void frmMain::FinishSearch()
{
    closeSearchProgress();
    // Stop had the focus: it goes to the search box, not to the Search picture
    // that takes Stop's place (Enter there would start the old search again).
    const bool stopFocused = focusWidget() == picStop;
    picStop->hide();
    if (stopFocused)
        selectSearchText();
    picSearch->show();
    AppState& state = m_hub.state;
    state.SearchText.clear();
    WriteLastSearch(state, txtSearch->text());
}

void frmMain::picStop_Click()
{
    if (!IsSearching())
        return;
    // The walk stops at once; the message follows.
    m_walk->Cancel();
    ShowStopMessage(m_hub.seams.messages, this);
    selectSearchText(); // the next keystrokes make a new search text
}

void frmMain::selectSearchText()
{
    FocusSearchBox();
    txtSearch->selectAll();
}

bool frmMain::IsSearching() const
{
    return m_hub.busy() == UiHub::Busy::Searching;
}

bool frmMain::shuttingDown() const
{
    return m_hub.busy() == UiHub::Busy::ShuttingDown;
}

void frmMain::showBusy(UiHub::Busy busy)
{
    // Making a list: no search can start; afterwards the search buttons return.
    if (busy == UiHub::Busy::MakingList) {
        picSearch->hide();
        cmdSearch->hide();
    } else if (busy == UiHub::Busy::Idle) {
        picStop->hide();
        picSearch->show();
        cmdSearch->show();
    }
}

void frmMain::showWait()
{
    Progress* progress = m_hub.NewProgress(this);
    QWidget* wait = progress->Window();
    m_searchProgress = wait;
    // Over the folder frame, centred across the main window.
    const Twips::Rect main = Twips::OuterRect(this);
    const QPoint shape2 = Shape2->mapTo(this, QPoint(0, 0));
    const double top =
        main.top + Twips::NonClientHeight(this) + Twips::FromPixelsY(shape2.y()) + 20;
    const double left = main.left + main.width / 2 - Twips::FromPixelsX(wait->width()) / 2;
    Twips::MoveOuter(wait, left, top);
    progress->ShowNow();
    progress->SetCaption(u"Searching...         Results"_s);
    progress->SetDetail(QString());
}

