#include "ui/frmlist.h"

#include "core/appstate.h"
#include "core/seams.h"
#include "lists/listmaker.h"
#include "lists/listprogress.h"
#include "lists/listsession.h"
#include "search/searchdriver.h"
#include "ui/backgroundtask.h"
#include "ui/controls.h"
#include "ui/progress.h"
#include "ui/picturebutton.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

/** A list run as the desktop shows it: the dialog, the main window and the progress window. */
class ListWindows final : public ListProgress {
public:
    ListWindows(UiHub& hub, frmList* dialog, std::function<void()> stop)
        : m_hub(hub), m_dialog(dialog), m_stop(std::move(stop))
    {
    }
    ~ListWindows() override { End(); }

    void Starting() override
    {
        if (m_dialog)
            m_dialog->hide();
        m_hub.CloseResults();
    }

    void Begin(const QString& caption) override
    {
        Progress* progress = m_hub.NewProgress(nullptr);
        m_wait = progress->Window();
        m_progress = progress;
        m_wait->setAttribute(Qt::WA_DeleteOnClose);
        progress->OfferStop(m_stop);
        Twips::CentreOnScreen(m_wait);
        m_wait->show();
        progress->SetCaption(caption);
    }

    void SetCaption(const QString& caption) override
    {
        // A caption can arrive when no window was opened, as in a run without folders, or after it
        // was closed; it is dropped then.
        if (m_wait)
            m_progress->SetCaption(caption);
    }

    void End() override
    {
        if (m_wait)
            m_wait->close();
        // close() deletes the window only later, from the event loop, so the pointer is cleared
        // here to make a second End do nothing.
        m_wait = nullptr;
    }

private:
    UiHub& m_hub;
    QPointer<frmList> m_dialog;
    std::function<void()> m_stop;
    QPointer<QWidget> m_wait;
    Progress* m_progress = nullptr; // the same window, valid while m_wait is set
};

/**
 * The list's progress as its thread reports it: the captions into the shared
 * caption, each missing folder asked.
 */
class ListThreadProgress final : public ListProgress {
public:
    ListThreadProgress(WorkProgress<QString>& caption, const TaskRun& run, IMessages& messages,
                       QObject* messageParent)
        : m_caption(caption), m_run(run), m_messages(messages), m_parent(messageParent)
    {
    }
    void Begin(const QString& caption) override { SetCaption(caption); }
    void SetCaption(const QString& caption) override
    {
        m_caption.Update([&](QString& shown) { shown = caption; });
    }
    void FolderMissing(const QString& folder) override
    {
        m_run.AskFolderMissing(m_messages, folder, m_parent);
    }

private:
    WorkProgress<QString>& m_caption;
    const TaskRun& m_run;
    IMessages& m_messages;
    QObject* m_parent;
};

} // namespace

frmList::frmList(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmList"_s);
    setWindowTitle(u"Make List"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto label = [this](const QString& name, const QString& text) {
        return NamedLabel(this, name, text);
    };
    auto button = [this](const QString& name, const QString& text) {
        return NamedButton(this, name, text);
    };
    lblList1 = label(u"lblList1"_s, u"Songs will be listed from the folders currently selected."_s);
    lblList1->setAlignment(Qt::AlignCenter);
    cmdMakeList = button(u"cmdMakeList"_s, u"Text List"_s);
    Label1 = label(u"Label1"_s, u"Makes a plain text file      *.txt"_s);
    cmdHTML = button(u"cmdHTML"_s, u"HTML List"_s);
    Label2 = label(u"Label2"_s, u"Makes an HTML file        *.html"_s);
    Label3 = label(u"Label3"_s, u"List Name"_s);
    txtFileName = new QLineEdit(u"MP3 List"_s, this);
    txtFileName->setObjectName(u"txtFileName"_s);
    Label3->setBuddy(txtFileName);
    cmdCancel = button(u"cmdCancel"_s, u"Cancel"_s);
    cmdMakeList->setDefault(true); // Enter makes the text list

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(lblList1, 0, 0, 1, 2);
    grid->addWidget(cmdMakeList, 1, 0);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(cmdHTML, 2, 0);
    grid->addWidget(Label2, 2, 1);
    grid->addWidget(Label3, 3, 0, Qt::AlignRight);
    grid->addWidget(txtFileName, 3, 1);
    grid->addWidget(cmdCancel, 4, 1, Qt::AlignRight);
    setFixedSize(sizeHint());

    connect(cmdMakeList, &QPushButton::clicked, this, &frmList::cmdMakeList_Click);
    connect(cmdHTML, &QPushButton::clicked, this, &frmList::cmdHTML_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmList::cmdCancel_Click);

    m_walk = new BackgroundTask(this);
    m_walk->setObjectName(u"listWalk"_s);
    connect(m_walk, &BackgroundTask::Finished, this, &frmList::listWalkEnded);
    m_windows = std::make_unique<ListWindows>(m_hub, this, [this] { m_walk->Cancel(); });
}

frmList::~frmList()
{
    delete m_walk; // a run still going stops before the dialog goes
    if (m_hub.busy() == UiHub::Busy::MakingList)
        m_hub.SetBusy(UiHub::Busy::Idle); // there is one Make List dialog: the run was this one's
}

void frmList::FocusName()
{
    txtFileName->setFocus();
}

void frmList::cmdMakeList_Click()
{
    MakeListRun(ListKind::Text);
}

void frmList::cmdHTML_Click()
{
    MakeListRun(ListKind::Html);
}

void frmList::cmdCancel_Click()
{
    close();
}

void frmList::reject()
{
    QDialog::reject(); // hides
    close();           // and unloads
}

void frmList::MakeListRun(ListKind kind)
{
    UiHub& hub = m_hub;
    AppState& state = hub.state;
    if (hub.busy() != UiHub::Busy::Idle)
        return; // no list while a search or another list runs
    const ListRequest request = ListRequestFromSettings(state, kind, txtFileName->text());
    QString folder;
    if (!CheckListName(hub.seams.messages, hub.seams.desktop, request, folder)) {
        txtFileName->setFocus();
        txtFileName->selectAll();
        return;
    }
    // The program is busy with the list from here to its last message (the
    // main window hides its search buttons); the folders are walked, sorted
    // and written on the walk's own thread.
    hub.SetBusy(UiHub::Busy::MakingList);
    state.ResultCount = 0;
    m_request = request;
    m_folder = folder;
    m_windows->Starting();
    if (!request.folders.isEmpty())
        m_windows->Begin(QString::fromUtf16(kListWalkCaption));
    auto outcome = std::make_shared<ListSessionOutcome>();
    m_outcome = outcome;
    auto caption = std::make_shared<WorkProgress<QString>>();
    IDrives* drives = &hub.seams.drives;
    IMessages* messages = &hub.seams.messages;
    const auto work = [=](const TaskRun& run) {
        ListThreadProgress progress(*caption, run, *messages, request.messageParent);
        *outcome = RunListSession(request, folder, *drives, progress, run.Flag());
    };
    // The progress window shows each new caption.
    const auto show = [windows = m_windows.get(), caption, shown = std::make_shared<QString>()] {
        QString now;
        caption->Read([&now](const QString& at) { now = at; });
        if (!now.isEmpty() && now != *shown) {
            *shown = now;
            windows->SetCaption(now);
        }
    };
    m_walk->Start(work, show);
}

void frmList::listWalkEnded()
{
    AppState& state = m_hub.state;
    std::shared_ptr<ListSessionOutcome> outcome = std::move(m_outcome);
    if (!outcome || m_hub.busy() == UiHub::Busy::ShuttingDown)
        return;
    if (m_walk->LeftBehind()) {
        // Stopped, and stuck in a system call: its outcome is still its own.
        outcome = std::make_shared<ListSessionOutcome>();
        outcome->outcome = ListOutcome::Stopped;
    }
    if (outcome->outcome != ListOutcome::NoFolders) {
        state.ResultCount = outcome->count;
        state.ListEntries = outcome->entries;
    }
    const QPointer<frmList> self(this);
    ReportListOutcome(m_hub.seams.messages, *m_windows, m_request, m_folder, *outcome);
    if (!self || m_hub.busy() == UiHub::Busy::ShuttingDown)
        return; // the program ended while the message was shown
    m_windows->End();
    FinishList();
}

void frmList::FinishList()
{
    m_hub.SetBusy(UiHub::Busy::Idle); // the main window shows its search buttons again
    close();
}
