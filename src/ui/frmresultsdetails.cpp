// The Results window's details: one row at once, or every row on a thread
// of its own, and the progress window over the window.

#include "ui/frmresults.h"

#include "core/appstate.h"
#include "core/seams.h"
#include "results/detailssession.h"
#include "results/resultrows.h"
#include "results/resultsplacement.h"
#include "results/songdetails.h"
#include "ui/backgroundtask.h"
#include "ui/progress.h"
#include "ui/resultslist.h"
#include "ui/twips.h"
#include "ui/uihub.h"


using namespace Qt::StringLiterals;
using namespace ResultsGeometry;

namespace {

/** The progress window's count is repainted at most this often while details are read. */
constexpr int kCountRepaintMs = 15;

} // namespace

// ---------------------------------------------------------------- details

void frmResults::RefreshSelectedRow()
{
    const AppState& state = m_hub.state;
    if (!EndsInMp3(state.SelectedSongPath))
        return; // no row clicked yet in this run
    const SongDetailTexts texts = SongDetails(state.SelectedSongPath);
    if (auto* item = static_cast<ResultRowItem*>(ListView1->topLevelItem(state.SelectedRowIndex - 1)))
        item->SetDetails(texts);
}

void frmResults::GetAllDetails()
{
    readAllDetails({});
}

void frmResults::readAllDetails(std::function<void()> then)
{
    if (m_detailsRead)
        return; // the rows are being read already
    const int n = RowCount();
    if (DetailsNeedConfirmation(n)) {
        const KeepAlive asking(*this); // the program may end while the question is shown
        const MsgAnswer answer = m_hub.seams.messages.ShowMessage(
            QString::fromLatin1(kConfirmDetailsTitle), ConfirmDetailsText(n), MsgIcon::Question,
            MsgButtons::OkCancel, this);
        if (m_closed)
            return;
        if (answer != MsgAnswer::Ok) {
            if (then)
                then();
            return;
        }
    }
    // The rows are read on a thread of their own, in row order; the cells are
    // filled and the count shown as often as the eye can follow. The progress
    // window holds back the user's input to the other windows meanwhile, so
    // the rows stay as they are.
    Progress* wait = showWait(true);
    wait->SetCaption(u"Getting Details..."_s);
    wait->SetCount(QString::number(std::max(0, n - 1)));
    const QStringList paths = rowPaths();
    auto read = std::make_shared<WorkProgress<QList<SongDetailTexts>>>();
    m_detailsRead = read;
    m_detailsPaths = paths;
    m_detailsShown = 0;
    m_afterDetails = std::move(then);
    const auto work = [paths, read](const TaskRun& run) {
        class Observer final : public DetailsObserver {
        public:
            explicit Observer(WorkProgress<QList<SongDetailTexts>>& read) : m_read(read) {}
            void Read(int /*row*/, const SongDetailTexts& texts) override
            {
                m_read.Update([&](QList<SongDetailTexts>& rows) { rows.append(texts); });
            }

        private:
            WorkProgress<QList<SongDetailTexts>>& m_read;
        };
        Observer observer(*read);
        RunDetailsSession(paths, observer, run.Flag());
    };
    m_details->Start(
        work, [this] { if (!m_closed) showReadDetails(); }, kCountRepaintMs);
}

void frmResults::showReadDetails()
{
    if (!m_detailsRead)
        return;
    QList<SongDetailTexts> rows;
    m_detailsRead->Read([&rows](QList<SongDetailTexts>& read) { rows.swap(read); });
    for (const SongDetailTexts& texts : std::as_const(rows)) {
        const int row = int(m_detailsShown++);
        auto* item = static_cast<ResultRowItem*>(ListView1->topLevelItem(row));
        if (!item || item->Path() != m_detailsPaths.value(row))
            continue; // the rows changed meanwhile
        item->SetDetails(texts);
    }
    if (Progress* wait = m_hub.CurrentProgress())
        wait->SetCount(
            QString::number(std::max<qsizetype>(0, m_detailsPaths.size() - m_detailsShown - 1)));
}

void frmResults::detailsEnded()
{
    m_detailsRead.reset();
    m_detailsPaths.clear();
    if (Progress* wait = m_hub.CurrentProgress()) {
        wait->SetCount(u"0"_s);
        m_hub.CloseProgress();
    }
    const std::function<void()> then = std::move(m_afterDetails);
    m_afterDetails = nullptr;
    if (then && !m_closed)
        then();
}

Progress* frmResults::showWait(bool holdInput)
{
    Progress* progress = m_hub.CurrentProgress();
    if (!progress)
        progress = m_hub.NewProgress(this);
    QWidget* wait = progress->Window();
    if (!wait->isVisible())
        wait->setWindowModality(holdInput ? Qt::ApplicationModal : Qt::NonModal);
    const Twips::Rect outer = Twips::OuterRect(this);
    const Twips::Rect waitOuter = Twips::OuterRect(wait);
    const TwipsRect at = WaitRectOver(outer, waitOuter.width, waitOuter.height);
    Twips::MoveOuter(wait, at.left, at.top);
    progress->ShowNow();
    return progress;
}
