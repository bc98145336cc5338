// The main window's menus, their commands and the tray icon.

#include "ui/frmmain.h"

#include "core/settingsflags.h"
#include "core/appstate.h"
#include "core/seams.h"
#include "core/startup.h"
#include "core/version.h"
#include "favorites/favorites.h"
#include "ui/favoriterows.h"
#include "ui/savefailure.h"
#include "ui/traywatch.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include "buildinfo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

using namespace Qt::StringLiterals;

void frmMain::buildMenus()
{
    auto entry = [](QWidget* menu, const QString& name, const QString& text) {
        auto* a = new QAction(text, menu);
        a->setObjectName(name);
        menu->addAction(a);
        return a;
    };
    auto separator = [](QMenu* menu, const QString& name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(name);
        return a;
    };
    auto menu = [this](const QString& name, const QString& text) {
        QMenu* m = menuBar()->addMenu(text);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };

    mnufile = menu(u"mnufile"_s, u"&File"_s);
    submnuList = entry(mnufile, u"submnuList"_s, u"Make &List"_s);
    submnuSearch = entry(mnufile, u"submnuSearch"_s, u"&Search"_s);
    zzSep1 = separator(mnufile, u"zzSep1"_s);
    mnuStartTray = entry(mnufile, u"mnuStartTray"_s, u"Start in Tray"_s);
    mnuStartTray->setCheckable(true);
    zzSep2 = separator(mnufile, u"zzSep2"_s);
    mnufileClose = entry(mnufile, u"mnufileClose"_s, u"&Close"_s);
    submnuExit = entry(mnufile, u"submnuExit"_s, u"&Exit"_s);

    mnuEdit = menu(u"mnuEdit"_s, u"&Edit"_s);
    // Real shortcuts, shown by the menu in this desktop's way; in the search
    // box the same keys do the box's own copy, paste and undo.
    submnuCopy = entry(mnuEdit, u"submnuCopy"_s, u"Copy"_s);
    submnuCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    submnuPaste = entry(mnuEdit, u"submnuPaste"_s, u"Paste"_s);
    submnuPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    submnuUndo = entry(mnuEdit, u"submnuUndo"_s, u"Undo"_s);
    submnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

    mnuFav = menu(u"mnuFav"_s, u"Fa&vorites"_s);
    submnuEditFav = entry(mnuFav, u"submnuEditFav"_s, u"&Edit Favorites"_s);
    zzSep3 = separator(mnuFav, u"zzSep3"_s);
    FavsubmnuPlayFav = entry(mnuFav, u"FavsubmnuPlayFav"_s, u"&Play Favorites"_s);
    submnuRandom = entry(mnuFav, u"submnuRandom"_s, u"Set to Play &Random"_s);
    submnuRandom->setCheckable(true);
    zzSep4 = separator(mnuFav, u"zzSep4"_s);
    submnuClearFav = entry(mnuFav, u"submnuClearFav"_s, u"&Clear Favorites"_s);
    // A clear can be taken back for the rest of the run.
    submnuUndoClearFav = entry(mnuFav, u"submnuUndoClearFav"_s, u"&Undo Clear Favorites"_s);
    submnuUndoClearFav->setEnabled(false);

    mnuOptions = menu(u"mnuOptions"_s, u"&Options"_s);
    submnuFolders = entry(mnuOptions, u"submnuFolders"_s, u"Set &Folders"_s);
    submnuOptions = entry(mnuOptions, u"submnuOptions"_s, u"&Options"_s);
    submnuSchemes = entry(mnuOptions, u"submnuSchemes"_s, u"&Color Schemes (Skins)"_s);

    mnuHelp = menu(u"mnuHelp"_s, u"&Help"_s);
    submnuHelp = entry(mnuHelp, u"submnuHelp"_s, u"&Help"_s);
    submnuAbout = entry(mnuHelp, u"submnuAbout"_s, u"&About Songhound"_s);
    zzSep5 = separator(mnuHelp, u"zzSep5"_s);
    submnuEmail = entry(mnuHelp, u"submnuEmail"_s, u"&Email Feedback"_s);
    submnuHome = entry(mnuHelp, u"submnuHome"_s, u"Home &Site"_s);
    submnuInternet = entry(mnuHelp, u"submnuInternet"_s, u"&Internet Search"_s);

    mnuClose = entry(menuBar(), u"mnuClose"_s, u"&Close"_s);

    mnuTray = new QMenu(this);
    mnuTray->setObjectName(u"mnuTray"_s);
    traymnuViewFav = entry(mnuTray, u"traymnuViewFav"_s, u"View Favorites"_s);
    traymnuPlayFav = entry(mnuTray, u"traymnuPlayFav"_s, u"Play Favorites (in order)"_s);
    traymnuPlayFavRand = entry(mnuTray, u"traymnuPlayFavRand"_s, u"Play Favorites (random)"_s);
    zzSep7 = separator(mnuTray, u"zzSep7"_s);
    traymnuOpen = entry(mnuTray, u"traymnuOpen"_s, u"Open Songhound"_s);
    traymnuExit = entry(mnuTray, u"traymnuExit"_s, u"Exit Songhound"_s);

    // File
    connect(submnuList, &QAction::triggered, this, [this] { m_hub.ShowList(); });
    connect(submnuSearch, &QAction::triggered, this, &frmMain::Search);
    connect(mnuStartTray, &QAction::triggered, this, &frmMain::mnuStartTray_Click);
    connect(mnufileClose, &QAction::triggered, this, &frmMain::HideToTray);
    connect(submnuExit, &QAction::triggered, this, &frmMain::ShutDown);
    // Edit
    connect(submnuCopy, &QAction::triggered, this, &frmMain::submnuCopy_Click);
    connect(submnuPaste, &QAction::triggered, this, &frmMain::submnuPaste_Click);
    connect(submnuUndo, &QAction::triggered, this, &frmMain::submnuUndo_Click);
    // Favorites
    connect(mnuFav, &QMenu::aboutToShow, this, &frmMain::mnuFav_Open);
    connect(submnuEditFav, &QAction::triggered, this, &frmMain::showFavoritesWindow);
    connect(FavsubmnuPlayFav, &QAction::triggered, this, &frmMain::FavsubmnuPlayFav_Click);
    connect(submnuRandom, &QAction::triggered, this, &frmMain::submnuRandom_Click);
    connect(submnuClearFav, &QAction::triggered, this, &frmMain::submnuClearFav_Click);
    connect(submnuUndoClearFav, &QAction::triggered, this,
            [this] { UndoClearFavorites(m_hub, this); });
    // Options
    connect(submnuFolders, &QAction::triggered, this, &frmMain::submnuFolders_Click);
    connect(submnuOptions, &QAction::triggered, this, &frmMain::submnuOptions_Click);
    connect(submnuSchemes, &QAction::triggered, this, &frmMain::submnuSchemes_Click);
    // Help
    connect(submnuHelp, &QAction::triggered, this, &frmMain::submnuHelp_Click);
    connect(submnuAbout, &QAction::triggered, this, &frmMain::submnuAbout_Click);
    connect(submnuEmail, &QAction::triggered, this, [this] { openAddress(FeedbackMailto()); });
    connect(submnuHome, &QAction::triggered, this,
            [this] { openAddress(QString::fromUtf8(BuildInfo::kHomePage)); });
    connect(submnuInternet, &QAction::triggered, this,
            [this] { openAddress(QString::fromUtf8(BuildInfo::kSearchSite)); });
    connect(mnuClose, &QAction::triggered, this, &frmMain::HideToTray);
    // Tray
    connect(traymnuViewFav, &QAction::triggered, this, &frmMain::showFavoritesWindow);
    connect(traymnuPlayFav, &QAction::triggered, this, [this] {
        PlayFavorites(m_hub.state, m_hub.seams.shell, m_hub.seams.messages, this);
    });
    connect(traymnuPlayFavRand, &QAction::triggered, this, [this] {
        PlayFavoritesRandom(m_hub.state, m_hub.seams.shell, m_hub.seams.messages, this);
    });
    connect(traymnuOpen, &QAction::triggered, this, &frmMain::BringBack);
    connect(traymnuExit, &QAction::triggered, this, &frmMain::unloadFromTray);
}

// ---------------------------------------------------------------- tray

TrayWatch& frmMain::trayWatch()
{
    if (!m_trayWatch) {
        m_trayWatch = new TrayWatch(this);
        // A StatusNotifier host that comes or goes is seen at once, not at the next look.
        connect(m_trayWatch, &TrayWatch::Changed, this, &frmMain::CheckTray, Qt::QueuedConnection);
    }
    return *m_trayWatch;
}

bool frmMain::trayAvailable()
{
    // The first call asks the probe and keeps the answer; later calls return the kept one.
    // CheckTray is what brings it up to date when a tray comes or goes.
    if (!m_trayAvailable)
        m_trayAvailable = m_trayProbe();
    return *m_trayAvailable;
}

// Makes the icon once: with m_tray set, a further call does nothing. The probe is asked again
// although trayAvailable() has said yes, because that answer may be an old one and the tray may
// have gone since.
void frmMain::CreateIcon()
{
    if (m_tray || !trayAvailable() || !m_trayProbe())
        return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(u"trayIcon"_s);
    m_tray->setToolTip(u"Songhound"_s);
    m_tray->setContextMenu(mnuTray);
    connect(m_tray, &QSystemTrayIcon::activated, this, &frmMain::TrayIcon_Activated);
    m_tray->show();
}

void frmMain::CheckTray()
{
    if (m_unloading)
        return;
    const bool available = m_trayProbe();
    if (m_trayAvailable == available)
        return;
    // A tray that came after start-up gets the icon; without one, Close minimises.
    m_trayAvailable = available;
    if (available) {
        CreateIcon();
        return;
    }
    DeleteIcon();
    // A window hidden in a tray that went (a desktop shell restarting) would be out of reach.
    if (!isVisible())
        ShowFromSecondStart();
}

// May be called with no icon. The pointer is set to null after the delete, because CreateIcon
// takes a non-null m_tray to mean that the icon is there.
void frmMain::DeleteIcon()
{
    if (!m_tray)
        return;
    m_tray->hide();
    delete m_tray;
    m_tray = nullptr;
}

void frmMain::TrayIcon_Activated(QSystemTrayIcon::ActivationReason reason)
{
    // The right button opens mnuTray (the icon's context menu); a double click
    // does no more than its first press.
    if (reason == QSystemTrayIcon::Trigger)
        BringBack();
}

void frmMain::HideToTray()
{
    if (!OptionOn(m_hub.state.RememberLastOption))
        txtSearch->clear();
    if (trayAvailable()) {
        if (isVisible() && !isMinimized()) {
            const Twips::Rect outer = Twips::OuterRect(this);
            m_trayPlace = std::make_pair(outer.left, outer.top);
            // The place is the program's own from now on, named to the window
            // manager when the window is shown again (see ShowFromSecondStart).
            // On Wayland the compositor places the window.
            QWindow* handle = windowHandle();
            if (handle && Twips::ProgramPlacesWindows())
                handle->setPosition(geometry().topLeft());
        }
        hide();
    } else
        showMinimized();
}

void frmMain::BringBack()
{
    ShowFromSecondStart();
    if (!OptionOn(m_hub.state.RememberLastOption))
        txtSearch->clear();
    FocusSearchBox();
}

void frmMain::ShowFromSecondStart(const QString& activationToken)
{
    const bool wayland = !Twips::ProgramPlacesWindows();
    // Wayland refuses un-minimising and raising; a window mapped anew comes back.
    if (wayland && isVisible() && !isActiveWindow() && !QApplication::activeModalWidget())
        hide();
    // Shown again, a window goes wherever the window manager puts new ones
    // unless it names its place (X11's position hint). Qt names it only once
    // the program has placed the window itself: a place the window manager
    // chose or the user dragged it to counts as none, and a move to where the
    // window already stands changes nothing, so HideToTray makes the place
    // the program's own. On Wayland the compositor places it.
    if (!wayland && !isVisible() && m_trayPlace)
        Twips::MoveOuter(this, m_trayPlace->first, m_trayPlace->second);
    // Qt's Wayland client hands the compositor this token as it activates the
    // window (newer versions already as they show it).
    if (wayland && !activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    qunsetenv("XDG_ACTIVATION_TOKEN"); // never passed on to a player started later
}

// ---------------------------------------------------------------- menu commands

void frmMain::FavsubmnuPlayFav_Click()
{
    const AppState& state = m_hub.state;
    if (!OptionOn(state.RandomFavOption))
        PlayFavorites(state, m_hub.seams.shell, m_hub.seams.messages, this);
    else
        PlayFavoritesRandom(state, m_hub.seams.shell, m_hub.seams.messages, this);
}

void frmMain::mnuFav_Open()
{
    submnuRandom->setChecked(OptionOn(m_hub.state.RandomFavOption));
}

void frmMain::submnuRandom_Click()
{
    AppState& state = m_hub.state;
    if (!OptionOn(state.RandomFavOption))
        state.RandomFavOption = u"1"_s;
    else
        state.RandomFavOption = u"0"_s;
    submnuRandom->setChecked(OptionOn(state.RandomFavOption));
    m_hub.seams.beep.Beep();
}

void frmMain::submnuClearFav_Click()
{
    ClearFavorites(m_hub, this);
}

void frmMain::mnuStartTray_Click()
{
    // The entry has already changed its check mark.
    if (!WriteStartTray(m_hub.state, mnuStartTray->isChecked()))
        ReportNotSaved(m_hub, m_hub.state.SettingsFile(), this);
}

void frmMain::submnuCopy_Click()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(txtSearch->selectedText());
}

void frmMain::submnuPaste_Click()
{
    m_hub.state.UndoText = txtSearch->text();
    const QString text = QApplication::clipboard()->text();
    FocusSearchBox();
    txtSearch->insert(text);
    m_undoReady = true;
    submnuUndo->setEnabled(true);
}

void frmMain::submnuUndo_Click()
{
    if (!m_undoReady)
        return; // nothing pasted yet
    txtSearch->setText(m_hub.state.UndoText);
    m_undoReady = false;
    submnuUndo->setEnabled(false);
}

void frmMain::submnuFolders_Click()
{
    m_hub.ShowFolders(true);
}

void frmMain::submnuOptions_Click()
{
    m_hub.ShowOptions();
}

void frmMain::submnuSchemes_Click()
{
    m_hub.ShowSchemes();
}

void frmMain::submnuHelp_Click()
{
    m_hub.ShowHelp();
}

void frmMain::submnuAbout_Click()
{
    m_hub.ShowAbout(this);
}

void frmMain::openAddress(const QString& address)
{
    m_hub.seams.beep.Beep();
    m_hub.seams.shell.ShellOpen(u"open"_s, address);
}
