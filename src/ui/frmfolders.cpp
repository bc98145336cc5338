/*
 * Lets the user choose which folders a search covers: a typed or browsed list, with or without
 * sub-folders, or the whole computer. The constructor builds the controls and fills them from the
 * shared AppState, and edits to the folder text stay in the dialog until OK passes them to
 * SaveFolderSettings. The whole-computer choice is kept apart in WholePCSearch, and while its box
 * is ticked the folder text is disabled. OK also updates the hub's folders label and moves the
 * focus to the search box. The dialog deletes itself on closing, so what is needed afterwards must
 * be taken from it first.
 */
#include "ui/frmfolders.h"

#include "core/settingsflags.h"
#include "core/appstate.h"
#include "core/seams.h"
#include "search/foldersettings.h"
#include "ui/controls.h"
#include "ui/savefailure.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmFolders::frmFolders(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmFolders"_s);
    setWindowTitle(u"Select Folders"_s);
    // The dialog must be created with new, since closing it also has it deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    m_hub.folders = this;

    auto label = [this](const QString& name, const QString& text) {
        return NamedLabel(this, name, text);
    };
    auto button = [this](const QString& name, const QString& text) {
        return NamedButton(this, name, text);
    };

    lblInstr1 = label(u"lblInstr1"_s, u"Enter the full path of your music folder, "_s);
    lblTitle2 = label(u"lblTitle2"_s, u"or base Drive/Folder."_s);
    Frame1 = new QGroupBox(u"Setting Folders"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    Label2 = label(u"Label2"_s,
                   u"Click the Browse button to add folders   -  or type them in as follows if you prefer."_s);
    Label2->setWordWrap(true);
    lblFolderInstr2 = label(
        u"lblFolderInstr2"_s,
        u"If typing in manually,  multiple folders or drives must be separated with a   "_s);
    lblStar = label(u"lblStar"_s, u"*"_s);
    // The examples in this system's form: folders, not drive letters.
    lblFolderExample =
        label(u"lblFolderExample"_s, u"Example:     /home/you/Music*/media/usb/MP3"_s);
    lblExFolders =
        label(u"lblExFolders"_s, u"To search    /home/you/Music   and   /media/usb/MP3"_s);

    txtFolders = new QLineEdit(this);
    txtFolders->setObjectName(u"txtFolders"_s);
    // A copy of the field's own font, so only the weight changes; the OK button takes the same
    // font further down.
    QFont bold = txtFolders->font();
    bold.setBold(true);
    txtFolders->setFont(bold);
    txtFolders->setMinimumWidth(420);
    txtFolders->setAccessibleName(u"Folders to search"_s);

    cmdClear = button(u"cmdClear"_s, u"Clear"_s);
    cmdBrowseform = button(u"cmdBrowseform"_s, u"&Browse... to Add"_s);
    cmdFolderCancel = button(u"cmdFolderCancel"_s, u"&Cancel"_s);
    cmdOKfolders = button(u"cmdOKfolders"_s, u"&OK"_s);
    cmdOKfolders->setFont(bold);
    cmdOKfolders->setDefault(true); // Enter takes the folders as typed

    chkIncludeSubFolders = new QCheckBox(this);
    chkIncludeSubFolders->setObjectName(u"chkIncludeSubFolders"_s);
    lblIncludeSubFolders = label(u"lblIncludeSubFolders"_s, u"Include Sub-Folders"_s);
    lblIncludeSubFolders->setBuddy(chkIncludeSubFolders);
    chkWholePC = new QCheckBox(this);
    chkWholePC->setObjectName(u"chkWholePC"_s);
    chkWholePC->setToolTip(u"Not recommended - Slows down searches"_s);
    Label1 = label(u"Label1"_s, u"Search whole PC"_s);
    Label1->setToolTip(chkWholePC->toolTip());
    Label1->setBuddy(chkWholePC); // the box is announced by its caption

    // Layout.
    auto* heading = new QHBoxLayout;
    heading->addWidget(lblInstr1);
    heading->addWidget(lblTitle2);
    heading->addStretch();
    auto* starLine = new QHBoxLayout;
    // No gap, so the star stands right after the sentence that it completes.
    starLine->setSpacing(0);
    starLine->addWidget(lblFolderInstr2);
    starLine->addWidget(lblStar);
    starLine->addStretch();
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Label2);
    frameLayout->addLayout(starLine);
    frameLayout->addWidget(lblFolderExample);
    frameLayout->addWidget(lblExFolders);
    auto* textLine = new QHBoxLayout;
    textLine->addWidget(txtFolders, 1);
    textLine->addWidget(cmdClear);
    auto* checks = new QGridLayout;
    checks->addWidget(chkIncludeSubFolders, 0, 0);
    checks->addWidget(lblIncludeSubFolders, 0, 1);
    checks->addWidget(chkWholePC, 1, 0);
    checks->addWidget(Label1, 1, 1);
    // The empty third column takes the spare width, which keeps each box next to its caption.
    checks->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBrowseform);
    buttons->addStretch();
    buttons->addWidget(cmdOKfolders);
    buttons->addWidget(cmdFolderCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(heading);
    outer->addWidget(Frame1);
    outer->addLayout(textLine);
    outer->addLayout(checks);
    outer->addLayout(buttons);

    connect(cmdBrowseform, &QPushButton::clicked, this, &frmFolders::cmdBrowseform_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmFolders::cmdClear_Click);
    // clicked is emitted for the user's clicks but not for setChecked, so ticking the box from
    // code while loading or cancelling does not bring up the whole-computer message.
    connect(chkWholePC, &QCheckBox::clicked, this, &frmFolders::chkWholePC_Click);
    connect(cmdOKfolders, &QPushButton::clicked, this, &frmFolders::cmdOKfolders_Click);
    connect(cmdFolderCancel, &QPushButton::clicked, this, &frmFolders::cmdFolderCancel_Click);

    // Load.
    AppState& state = m_hub.state;
    txtFolders->setText(state.FolderList);
    chkIncludeSubFolders->setChecked(WalksSubFolders(ReloadIncludeSubFolders(state)));
    // When the whole computer was already chosen, the dialog opens in the state a tick would leave
    // it in: box ticked, folder text disabled.
    if (WalksWholeComputer(state.WholePCSearch)) {
        chkWholePC->setChecked(true);
        txtFolders->setEnabled(false);
    }
    // The size must be settled before centring, because the centred position depends on it.
    adjustSize();
    Twips::CentreOnScreen(this);
    cmdOKfolders->setFocus();
}

void frmFolders::cmdBrowseform_Click()
{
    // An empty result means that no folder was picked, and the text then stays as it is. Otherwise
    // AddBrowsedFolder combines the present text with the new folder and its result replaces the
    // whole field. Nothing is stored until OK.
    const QString picked = m_hub.seams.folderPicker.PickFolder(u"Select your Folder"_s, this);
    if (!picked.isEmpty())
        txtFolders->setText(AddBrowsedFolder(txtFolders->text(), QDir::toNativeSeparators(picked)));
    cmdOKfolders->setFocus();
}

void frmFolders::cmdClear_Click()
{
    // Only the field is emptied; the stored folder list stays until OK. The focus goes to Browse,
    // the likely next step.
    txtFolders->clear();
    cmdBrowseform->setFocus();
}

// The two directions differ in when they take effect. Ticking only disables the text and explains
// the cost, and WholePCSearch becomes "True" when OK is pressed. Unticking stores "False" at once,
// which is why the folder branch of cmdOKfolders_Click does not need to reset it.
void frmFolders::chkWholePC_Click(bool ticked)
{
    if (ticked) {
        txtFolders->setEnabled(false);
        m_hub.seams.messages.ShowMessage(
            u"Songhound - Whole Computer Search"_s,
            u"This will search all the drives on your computer (except A:), including mapped "
            u"network drives if there are any.\r\n\r\n"
            u"As searching the whole computer causes searches to be slower, it will only stay "
            u"ticked this session.\r\n"
            u"It will be reset to un-ticked next time you run Songhound."_s,
            MsgIcon::None, MsgButtons::Ok, this);
    } else {
        txtFolders->setEnabled(true);
        m_hub.state.WholePCSearch = u"False"_s;
    }
}

void frmFolders::cmdOKfolders_Click()
{
    AppState& state = m_hub.state;
    UiHub& hub = m_hub; // this dialog is gone after close()
    // Taken before closing, to serve as parent for messages shown once the dialog has closed. The
    // QPointer turns null if the main window is destroyed in the meantime.
    const QPointer<QWidget> main = hub.MainWindow();
    // A whole-computer search needs no folder list, so this branch leaves the typed text and the
    // sub-folders box unsaved and returns before the check for an empty list.
    if (chkWholePC->isChecked()) {
        state.WholePCSearch = u"True"_s;
        close();
        hub.SetFoldersLabel(QString::fromLatin1(kWholeComputerText));
        hub.FocusSearchBox();
        return;
    }
    txtFolders->setEnabled(true);
    // The field and the box are read here, while the dialog still exists. The result is kept so
    // that a failure is reported after closing, over the main window.
    const bool saved = SaveFolderSettings(state, txtFolders->text(), chkIncludeSubFolders->isChecked());
    close();
    if (!saved)
        ReportNotSaved(hub, state.SettingsFile(), main);
    // The label follows the list held in the state after the save, not the text as typed.
    hub.SetFoldersLabel(state.FolderList);
    hub.FocusSearchBox();
    // An empty list is accepted, but the user is told that there is nothing to search. Once the
    // message is answered, the blank label set above is replaced by the no-folder text.
    if (state.FolderList.isEmpty()) {
        hub.seams.messages.ShowMessage(u"Songhound - Folders"_s,
                                           u"You have not set any folders to search"_s,
                                           MsgIcon::Information, MsgButtons::Ok, main);
        hub.SetFoldersLabel(QString::fromLatin1(kNoFolderPathText));
    }
}

// Puts the boxes back to what the state holds and closes. The state is only read here, so folder
// text and a sub-folders tick changed in the dialog are dropped.
void frmFolders::cmdFolderCancel_Click()
{
    const AppState& state = m_hub.state;
    chkIncludeSubFolders->setChecked(WalksSubFolders(state.IncludeSubFolders));
    if (WholeComputerTickedOnCancel(state.WholePCSearch)) {
        chkWholePC->setChecked(true);
    } else {
        chkWholePC->setChecked(false);
        txtFolders->setEnabled(true);
    }
    close();
}

// Replaces the whole text of the field without touching the stored list, so the new folders count
// only after OK.
void frmFolders::ShowFolderList(const QString& folderList)
{
    txtFolders->setText(folderList);
}
