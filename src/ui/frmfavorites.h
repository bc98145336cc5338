#pragma once

#include "favorites/favorites.h"
#include "ui/favoriteslist.h"

#include <QWidget>

class FavoritesModel;
class UiHub;
class PictureButton;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QMimeData;

/**
 * The Favorites window: the favourites as rows (the working copy of the
 * favourites file while the window is open), a pop-up menu to play, remove,
 * move, sort and inspect them, three one-shot boxes (play random, clear,
 * refresh) and picture buttons for the song browser and closing. Songs added
 * elsewhere reach the rows through AddFavoriteRow; closing saves the rows
 * when they were changed. The rows come from a model over the file's bytes,
 * so a long list costs little more than the file itself.
 */
class frmFavorites : public QWidget {
    Q_OBJECT
public:
    explicit frmFavorites(UiHub& hub, QWidget* parent = nullptr);
    ~frmFavorites() override;

    // The operations on the rows (positions are 1-based).
    /** The rows: one per song of the favourites file (they are then in step with it), then ShowFavoritesCount. */
    void LoadFavorites();
    /**
     * Rewrites the favourites file from the rows when they were changed since
     * they were in step with it. A failure is reported; the file then keeps
     * what it held. False on failure.
     */
    bool SaveFavorites();
    /** Removes every row (the file is not touched), forgets the remembered row, ShowFavoritesCount. */
    void ClearFavoriteRows();
    /** The rows read again from the favourites file (after an undo wrote it). */
    void ReloadFavoriteRows();
    /** Removes the row at position; a position that names no row is ignored. The count is not updated. */
    void RemoveFavoriteRow(int position);
    /** Adds a row for path at position (0, or one past the last row, appends), then ShowFavoritesCount. */
    void AddFavoriteRow(const QString& path, int position = 0);
    /** lblCount = the row count + " songs in your Favorites". */
    void ShowFavoritesCount();
    /** SaveFavorites, then (when it worked) ClearFavoriteRows and LoadFavorites. False when the save failed. */
    bool RefreshFavorites();

    /** Creates the favourites file empty (only called when it is missing). */
    void createPlaylist();
    /** Moves the remembered row to position location and saves the new order. */
    void MoveToPos(int location);
    /** Hands the remembered song to the player when its name ends in ".mp3". */
    void PlaySelectedSong();
    /** Puts the active scheme's colours on the window (the first step of opening). */
    void ApplyFavoritesScheme();

    /** The rows as they stand, in order. */
    QList<FavoriteRow> Rows() const;
    /** What the rows would write to the favourites file, without its header and tail. */
    QByteArray SongsContent() const;
    int RowCount() const;
    /** 1-based position of the remembered row; 0 when none is remembered. */
    int SelectedIndex() const { return m_selectedIndex; }
    /** Full path (real, as stored) of the remembered row; empty when none. */
    QString SelectedSong() const { return m_selectedSong; }
    /** What dragging a row out carries: the remembered song as a file, offered for copying; null without one. */
    QMimeData* DragMimeData() const;
    /** A drop on the list: the first file, when its name ends in "mp3", becomes a favourite. */
    void DropOnList(const QMimeData* data);

    // Controls.
    QLabel* lblTitle;
    QLabel* imgBG;
    QCheckBox* chkRandom;
    QLabel* lblRandom;
    QCheckBox* chkClearFav;
    QLabel* lblClear;
    QCheckBox* chkRefresh;
    QLabel* lblRefresh;
    QFrame* Shape1;
    QLabel* lblCount;
    PictureButton* picClose;
    PictureButton* picBrowse;
    QFrame* Line1;
    FavoritesList* ListView2;
    // The list's pop-up menu.
    QMenu* mnuFavorites;
    QAction* mnuPlay;
    QAction* mnuDelete;
    QAction* mnuMoveToTop;
    QAction* mnuMoveToLast;
    QAction* mnuPlayAll;
    QAction* mnuPlayAllRandom;
    QAction* mnuSortAZ;
    QAction* mnuSortZA;
    QAction* mnuEditTag;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void remember(const QModelIndex& index);
    void forget();
    /** The list takes the focus with a current row (none chosen). */
    void showCurrentRow();
    void placeUnderMain();
    void layoutRows();
    void reportAddFailure(const QString& text);

    void ListView2_KeyDown(int key, int moved);
    void ListView2_MouseUp(const QPoint& pos);
    void mnuDelete_Click();
    void mnuMoveToLast_Click();
    void mnuPlayAll_Click();
    void mnuPlayAllRandom_Click();
    void sortRows(bool descending);
    void mnuEditTag_Click();
    void chkRandom_Click();
    void chkClearFav_Click();
    void chkRefresh_Click();
    void picBrowse_Click();
    void picClose_Click();

    UiHub& m_hub;
    FavoritesModel* m_rows; // the working copy of the favourites file
    int m_selectedIndex = 0;
    QString m_selectedSong;
    bool m_inResize = false;
    bool m_saved = false; // the rows were saved as the window closed
};
