#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>
#include <utility>

#include "search/searchsession.h"
#include "ui/uihub.h"

#include <memory>

class BackgroundTask;
class PictureButton;
class QTimer;
class Progress;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TrayWatch;

/**
 * The main window: search box, favourites buttons, the Auto-Play switch, the
 * folders set to search, the menus and the tray icon. Its start-up (StartUp)
 * and ShutDown are the program's. Closing it by its title bar only hides it;
 * the tray icon brings it back.
 */
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(UiHub& hub, QWidget* parent = nullptr);
    ~frmMain() override;

    /** Start-up: data folder, welcome, settings, Custom.ini, Auto-Play, shown or tray. */
    void StartUp();
    /**
     * Closes every window, clears the run's state, writes AutoPlayAll and ends
     * the program (the process end is SetProcessEnd's; by default the event
     * loops are left). Runs once; later calls do nothing.
     */
    void ShutDown();

    /** Runs one search from the search box; ignored while a search runs. */
    void Search();
    /** Tidies up after every search attempt and writes LastSearch. */
    void FinishSearch();
    bool IsSearching() const;

    /** Adds and removes the tray icon (where the desktop has a tray). */
    void CreateIcon();
    void DeleteIcon();
    /**
     * Looks again whether the desktop has a tray (it may come after start-up,
     * or go away): adds the icon when one came, and without one Close
     * minimises. Runs every two seconds.
     */
    void CheckTray();
    /** The tray icon's mouse: a left click brings the window back. */
    void TrayIcon_Activated(QSystemTrayIcon::ActivationReason reason);

    /** Empties the search box unless RememberLast is "1" and hides the window to the tray. */
    void HideToTray();
    /** Normal state, shown, search box emptied unless RememberLast is "1", focus to it. */
    void BringBack();
    /**
     * A second start asked for this window: normal state, shown, in front.
     * On Wayland, where a program may neither un-minimise nor raise its own
     * window, a window that is not the active one is shown anew, and the
     * desktop's activationToken (when the second start had one) asks for it
     * to come to the front.
     */
    void ShowFromSecondStart(const QString& activationToken = QString());

    void SetFoldersLabel(const QString& text);
    void FocusSearchBox();

    // Settings of the platform and of tests.
    /** Whether the desktop has a tray; without one, closing minimises instead of hiding. */
    void SetTrayAvailable(bool available)
    {
        m_trayAvailable = available;
        m_trayProbe = [available] { return available; };
    }
    /** How the tray is looked for (tests: a tray that comes or goes). */
    void SetTrayProbe(std::function<bool()> probe) { m_trayProbe = std::move(probe); }
    /** Whether the desktop has a tray, as last looked for (false before the first look). */
    bool TrayAvailable() const { return m_trayAvailable.value_or(false); }
    /** What ends the program after ShutDown (default: leave the event loops). */
    void SetProcessEnd(std::function<void()> end) { m_processEnd = std::move(end); }
    /** Least time between two updates of the progress window during a search (ms). */
    void SetProgressInterval(int milliseconds) { m_progressInterval = milliseconds; }

    // Controls.
    QLabel* lblTitle;
    QLabel* imgHound;
    QLabel* lblEnter;
    QLineEdit* txtSearch;
    QLabel* Image2;
    QLabel* Image3;
    PictureButton* picSearch;
    PictureButton* picStop;
    QPushButton* cmdSearch;
    QLabel* lblFav;
    PictureButton* picPlayFav;
    PictureButton* picEditFav;
    QLabel* lblAuto;
    PictureButton* picAutoPlayOff;
    PictureButton* picAutoPlayOn;
    QLabel* lblFolderHead;
    QLabel* lblFoldersSet;
    QFrame* Shape1;
    QFrame* Shape2;
    QFrame* Line1;
    QLabel* imgBG;
    QLabel* imgBG1;
    QLabel* imgBG2;
    QLabel* imgBG3;
    QLabel* imgBG4;
    QLabel* imgBG5;
    QLabel* imgBG6;
    QLabel* MyTile;
    QLabel* lblBaby;
    QLabel* lblGroovey;

    // Menus.
    QMenu* mnufile;
    QAction* submnuList;
    QAction* submnuSearch;
    QAction* zzSep1;
    QAction* mnuStartTray;
    QAction* zzSep2;
    QAction* mnufileClose;
    QAction* submnuExit;
    QMenu* mnuEdit;
    QAction* submnuCopy;
    QAction* submnuPaste;
    QAction* submnuUndo;
    QMenu* mnuFav;
    QAction* submnuEditFav;
    QAction* zzSep3;
    QAction* FavsubmnuPlayFav;
    QAction* submnuRandom;
    QAction* zzSep4;
    QAction* submnuClearFav;
    QAction* submnuUndoClearFav;
    QMenu* mnuOptions;
    QAction* submnuFolders;
    QAction* submnuOptions;
    QAction* submnuSchemes;
    QMenu* mnuHelp;
    QAction* submnuHelp;
    QAction* submnuAbout;
    QAction* zzSep5;
    QAction* submnuEmail;
    QAction* submnuHome;
    QAction* submnuInternet;
    QAction* mnuClose;
    // The tray icon's menu (not in the menu bar).
    QMenu* mnuTray;
    QAction* traymnuViewFav;
    QAction* traymnuPlayFav;
    QAction* traymnuPlayFavRand;
    QAction* zzSep7;
    QAction* traymnuOpen;
    QAction* traymnuExit;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A picture file dropped anywhere on the window (imgBG included) becomes
    // the custom background.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    /** imgBG's double-click; file drags over the search box go to the window. */
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    /** Grows the designed layout where its texts need more room (a large desktop font). */
    void fitToText();
    void buildMenus();
    void showWait();
    void startWalk(const SearchRequest& request);
    void walkEnded();
    void endSearch(SearchEnd end);
    /** Closes the progress window of the search (not one another window opened since). */
    void closeSearchProgress();
    bool shuttingDown() const;
    void showBusy(UiHub::Busy busy);
    void unloadFromTray();
    /** Flashes a picture button red for milliseconds (events are not handled meanwhile). */
    void flash(PictureButton* button, int milliseconds, const std::function<void()>& between);

    void picStop_Click();
    /** The focus to the search box with its whole text selected. */
    void selectSearchText();
    void picPlayFav_MouseDown();
    void picPlayFav_MouseMove();
    void picEditFav_Click();
    void picAutoPlayOff_Click();
    void picAutoPlayOn_Click();
    void submnuCopy_Click();
    void submnuPaste_Click();
    void submnuUndo_Click();
    void mnuFav_Open();
    void FavsubmnuPlayFav_Click();
    void submnuRandom_Click();
    void submnuClearFav_Click();
    void mnuStartTray_Click();
    void submnuFolders_Click();
    void showFavoritesWindow();
    void openAddress(const QString& address);
    void submnuOptions_Click();
    void submnuSchemes_Click();
    void submnuHelp_Click();
    void submnuAbout_Click();
    void imgBG_DblClick();
    /** m_trayAvailable, looked for now when not yet known. */
    bool trayAvailable();
    /** What the desktop's tray is looked for with (made at the first look). */
    TrayWatch& trayWatch();
    /** Gives the program, and so this window, the product icon (all its sizes). */
    void showProductIcon();

    UiHub& m_hub;
    QWidget* m_client = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    std::function<bool()> m_trayProbe;
    TrayWatch* m_trayWatch = nullptr;
    /**
     * Whether the desktop has a tray; empty until first looked for. Looking
     * can ask the desktop's message bus and take a while, so a start that
     * shows the window looks after its first paint.
     */
    std::optional<bool> m_trayAvailable;
    bool m_iconAfterFirstPaint = false; // m_client's first paint makes the tray icon
    /** Where the window stood (outer top-left, twips) when it went to the tray. */
    std::optional<std::pair<double, double>> m_trayPlace;
    std::function<void()> m_processEnd;
    int m_progressInterval = 15;
    BackgroundTask* m_walk = nullptr;  // the search's walk
    std::shared_ptr<SearchOutcome> m_walkOutcome;
    QPointer<QWidget> m_searchProgress; // the search's progress window
    bool m_unloading = false;
    bool m_undoReady = false; // a Paste has kept text that Undo can put back
};
