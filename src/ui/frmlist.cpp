#include "ui/frmlist.h"

#include "core/appstate.h"
#include "core/seams.h"
#include "lists/listmaker.h"
#include "lists/listprogress.h"
#include "search/eventpump.h"
#include "ui/controls.h"
#include "ui/frmwait.h"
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
    ListWindows(UiHub& context, frmList* dialog) : m_context(context), m_dialog(dialog) {}
    ~ListWindows() override { End(); }

    void Starting() override
    {
        if (m_dialog)
            m_dialog->hide();
        m_context.CloseResults();
    }

    void Begin(const QString& caption) override
    {
        m_context.SetBusy(UiHub::Busy::MakingList); // the main window hides its search buttons
        m_wait = m_context.NewWait(nullptr);
        m_wait->setAttribute(Qt::WA_DeleteOnClose);
        m_wait->OfferStop();
        AppState* state = &m_context.state;
        QObject::connect(m_wait, &frmWait::StopClicked, m_wait, [state] { state->CancelFlag = true; });
        Twips::CentreOnScreen(m_wait);
        m_wait->show();
        m_wait->SetText(m_wait->Label1, caption);
        m_pump.PumpNow();
    }

    void SetCaption(const QString& caption) override
    {
        if (m_wait)
            m_wait->SetText(m_wait->Label1, caption);
    }

    void Pump() override { m_pump.Pump(); }
    void PumpNow() override { m_pump.PumpNow(); }

    void End() override
    {
        if (m_wait)
            m_wait->close();
        m_wait = nullptr;
    }

private:
    UiHub& m_context;
    QPointer<frmList> m_dialog;
    QPointer<frmWait> m_wait;
    EventPump m_pump;
};

} // namespace

frmList::frmList(UiHub& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_context(context)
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
    cmdCancel = button(u"cmdCancel"_s, u"Cancel"_s);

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
    UiHub& context = m_context;
    if (context.busy() == UiHub::Busy::Searching)
        return; // no list while a search runs
    const QPointer<frmList> self(this);
    ListWindows windows(context, this);
    const ListResult result =
        MakeList(context.state,
                 ListServices{context.seams.messages, context.seams.drives, context.seams.desktop,
                              windows},
                 ListRequestFromSettings(context.state, kind, txtFileName->text()));
    if (!self)
        return;
    if (result.outcome == ListOutcome::Ignored)
        return;
    if (result.outcome == ListOutcome::NameRefused) {
        txtFileName->setFocus();
        txtFileName->selectAll();
        return;
    }
    windows.End();
    FinishList();
}

void frmList::FinishList()
{
    m_context.SetBusy(UiHub::Busy::Idle); // the main window shows its search buttons again
    m_context.state.CancelFlag = false;
    close();
}
