#pragma once

#include "favorites/favorites.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QSize>

#include <optional>

struct AppState;
struct Seams;

class QWidget;
class Progress;
class frmMain;

/**
 * The program's windows besides the main one, each as X(class, slot): the one
 * list of them. A line here declares the window's class, gives the hub its
 * slot (`UiHub::slot`, set by the window when it opens) and has shut-down
 * close it (UiHub::CloseAll, in this order).
 */
#define SH_HUB_WINDOWS(X)      \
    X(frmAbout, about)         \
    X(frmTag, tag)             \
    X(frmBrowse, browse)       \
    X(frmFavorites, favorites) \
    X(frmResults, results)     \
    X(frmWait, wait)           \
    X(frmList, list)           \
    X(frmFolders, folders)     \
    X(frmCustom, custom)       \
    X(frmSchemes, schemes)     \
    X(frmOptions, options)     \
    X(frmHelp, help)

#define SH_DECLARE_WINDOW(W, slot) class W;
SH_HUB_WINDOWS(SH_DECLARE_WINDOW)
#undef SH_DECLARE_WINDOW

/**
 * What every window is handed, and the one place where windows meet: the
 * shared state, the seams, the windows of the program that are loaded now
 * (null when not; a window that opens sets its pointer, QPointer clears it
 * when the window is destroyed) and what the program is busy with.
 *
 * A window never reaches into another window: it asks the hub for what it
 * wants done (the intents below) and listens to the hub's signals for what
 * happened elsewhere. uihub.cpp is the one file that knows the windows'
 * classes.
 */
class UiHub final : public QObject {
    Q_OBJECT
public:
    /** What the program is doing now; one thing at a time. */
    enum class Busy { Idle, Searching, MakingList, ShuttingDown };

    UiHub(AppState& s, Seams& m) : state(s), seams(m) {}
    ~UiHub() override;

    AppState& state;
    Seams& seams;

    QPointer<frmMain> main;
#define SH_WINDOW_SLOT(W, slot) QPointer<W> slot;
    SH_HUB_WINDOWS(SH_WINDOW_SLOT)
#undef SH_WINDOW_SLOT

    /** The Results list's column widths as the user last set them in this run (pixels; empty: none). */
    QList<int> resultColumnWidths;
    /** The song browser's size as it last closed in this run (pixels; empty: none). */
    QSize browseSize;

    /** What the last Clear Favorites took away, for its undo. */
    FavoritesUndo favoritesUndo;

    // ------------------------------------------------------------ busy state
    Busy busy() const { return m_busy; }
    /** Changes the busy state; BusyChanged follows when it changed. Shutting down is final. */
    void SetBusy(Busy busy);

    // ------------------------------------------------------------ windows as plain widgets
    /** The main window (for placing other windows and as their parent); null when not loaded. */
    QWidget* MainWindow() const;
    /** The Favorites window; null when not loaded. */
    QWidget* FavoritesWindow() const;
    /**
     * What the Favorites window's rows would write to the favourites file, when
     * that window is loaded (its rows are the favourites then).
     */
    std::optional<QByteArray> FavoritesShown() const;

    // ------------------------------------------------------------ intents
    /** The Favorites window: the open one to the front, else a new one. */
    void ShowFavorites();
    /**
     * The tag editor on path (kept in TagFilePath). There is one editor: when it
     * is already open it only comes to the front, still on its own song.
     */
    void OpenTagEditor(const QString& path);
    /** Select Folders; with listFromSettings its box shows the stored folder list. */
    void ShowFolders(bool listFromSettings = false);
    void ShowOptions();
    void ShowSchemes();
    void ShowCustom();
    void ShowHelp();
    void ShowBrowse();
    /** Make List, centred on the screen, or the open one forward; nothing while a list is made. */
    void ShowList();
    /** About, waited for. */
    void ShowAbout(QWidget* parent);
    /** A new progress window (not shown yet); it is the one the hub knows from now on. */
    Progress* NewProgress(QWidget* parent);
    /** The progress window now open, or null. */
    Progress* CurrentProgress() const;
    /** Closes and deletes the progress window now open (if any). */
    void CloseProgress();
    /** A new Results window for the search just made (not shown when the program ends meanwhile). */
    void ShowResults();
    /** Unloads the Results window when one is open. */
    void CloseResults();
    /** Closes the windows of songs: Browse and Favorites. */
    void CloseSongWindows();
    /** Closes every window but the main one (the program ends). */
    void CloseAll();
    /** Focus to the main window's search box. */
    void FocusSearchBox();
    /** Back to the main window when it is shown: activated, focus in the search box. */
    void ReturnToMain();
    /** The main window to the tray (its search box emptied unless RememberLast is "1"). */
    void HideToTray();
    /** The main window's label of the folders to search. */
    void SetFoldersLabel(const QString& text);

    // ------------------------------------------------------------ news for the windows
    /** Songs were added to the favourites (the file is written already); position 0 appends. */
    void AnnounceFavoriteAppended(const QString& path, int position = 0);
    void AnnounceFavoritesCleared();
    void AnnounceFavoritesRestored();
    void AnnounceTagSaved(const QString& path);
    void AnnounceUndoClearAvailable(bool available);

signals:
    void BusyChanged(UiHub::Busy busy);
    void FavoriteAppended(const QString& path, int position);
    void FavoritesCleared();
    /** The favourites file was written back by Undo Clear Favorites. */
    void FavoritesRestored();
    void TagSaved(const QString& path);
    void FoldersLabelChanged(const QString& text);
    void UndoClearAvailableChanged(bool available);

private:
    Busy m_busy = Busy::Idle;
};
