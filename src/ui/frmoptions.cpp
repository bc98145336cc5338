/*
 * Shows the program's on/off settings as check boxes and writes them back when OK is pressed. The
 * constructor builds the boxes and fills them from the hub's state through Options::LoadChecks;
 * ticking a box changes nothing by itself. cmdOK_Click gathers the boxes into one Options::Checks,
 * saves it, switches the folder cache, closes the dialog and applies the scheme.
 */
#include "ui/frmoptions.h"

#include "appearance/options.h"
#include "core/appstate.h"
#include "search/foldercache.h"
#include "ui/savefailure.h"
#include "ui/schemeapplier.h"
#include "ui/uihub.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The hints give the title bar a system menu and a close button, but none to minimise or maximise.
frmOptions::frmOptions(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmOptions"_s);
    setWindowTitle(u"Options"_s);
    m_hub.options = this;

    // Makes each box a child of the dialog, so Qt deletes it with the window.
    const auto box = [this](const QString& name, const QString& caption) {
        auto* check = new QCheckBox(caption, this);
        check->setObjectName(name);
        return check;
    };
    chkTrackInfo = box(u"chkTrackInfo"_s,
                       u"Include track info in search results (slower - not recommended)"_s);
    chkLastSearch = box(u"chkLastSearch"_s, u"Remember text input from last search."_s);
    chkRandFav = box(u"chkRandFav"_s, u"Play favorites in Random order."_s);
    chkBackGrndStretch = box(u"chkBackGrndStretch"_s,
                             u"Custom Background picture to stretch to fit full window "
                             u"(otherwise maintain correct size ratio)"_s);
    chkRememberFolders =
        box(u"chkRememberFolders"_s, u"Remember folders for faster searches"_s);
    chkFoldAccents = box(u"chkFoldAccents"_s, u"Ignore accents (bjork finds Björk)"_s);
    chkMatchFolders = box(u"chkMatchFolders"_s, u"Also match folder names"_s);
    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    // Enter presses OK even while a check box has the focus.
    cmdOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkTrackInfo);
    layout->addWidget(chkLastSearch);
    layout->addWidget(chkRandFav);
    layout->addWidget(chkBackGrndStretch);
    layout->addWidget(chkRememberFolders);
    layout->addWidget(chkFoldAccents);
    layout->addWidget(chkMatchFolders);
    // Takes up spare height, so the boxes stay together at the top when the dialog grows.
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);

    // A new setting needs its line here and in cmdOK_Click; loaded but not gathered there, the
    // user's choice would be lost on OK.
    const Options::Checks checks = Options::LoadChecks(m_hub.state);
    chkTrackInfo->setChecked(checks.trackInfo);
    chkLastSearch->setChecked(checks.lastSearch);
    chkRandFav->setChecked(checks.randFav);
    chkBackGrndStretch->setChecked(checks.backGrndStretch);
    chkRememberFolders->setChecked(checks.rememberFolders);
    chkFoldAccents->setChecked(checks.foldAccents);
    chkMatchFolders->setChecked(checks.matchFolders);
}

void frmOptions::cmdOK_Click()
{
    Options::Checks checks;
    checks.trackInfo = chkTrackInfo->isChecked();
    checks.lastSearch = chkLastSearch->isChecked();
    checks.randFav = chkRandFav->isChecked();
    checks.backGrndStretch = chkBackGrndStretch->isChecked();
    checks.rememberFolders = chkRememberFolders->isChecked();
    checks.foldAccents = chkFoldAccents->isChecked();
    checks.matchFolders = chkMatchFolders->isChecked();
    // The result is kept until the dialog has closed, and a failure is reported then.
    const bool saved = Options::SaveChecks(m_hub.state, checks);
    // Off forgets the remembered folders and deletes their file at once.
    SetSharedFolderCache(checks.rememberFolders);
    UiHub& hub = m_hub; // this window is gone after close()
    // A copy of the path, taken while m_hub can still be reached.
    const QString file = hub.state.SettingsFile();
    close();
    // No parent, because the dialog can't own a message any more.
    if (!saved)
        ReportNotSaved(hub, file, nullptr);
    // Runs whether or not the save succeeded.
    ApplyScheme(hub);
}
