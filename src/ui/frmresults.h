#pragma once

#include "results/songdetails.h"
#include "ui/backgroundtask.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class UiHub;
class PictureButton;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class QTreeWidgetItem;
class ResultsListView;
class Progress;

/**
 * The Results window: the matches of the last search, one row per song (at
 * most 3001 rows), and the commands on them: play one, all or all shuffled,
 * details, favourites, the tag editor, removing rows, sorting, dragging a
 * song out. Each search that finds something loads a fresh window, which reads
 * the result list once, as it loads, and afterwards works on its own rows.
 * Every row keeps the real path of its file.
 */
class frmResults : public QWidget {
    Q_OBJECT
public:
    /** Loads the window: colours, placement, rows (and details or Auto-Play as set). */
    explicit frmResults(UiHub& hub, QWidget* parent = nullptr);
    ~frmResults() override;

    /** Colours of the header, its labels and lines and the picture buttons (the first load step). */
    void ApplyResultsScheme();
    /** Fills the rows from the result list. Runs once, while the window loads. */
    void RefreshResultsForm();
    /** The match label after a key press or a removal: "Remaining N songs matching". */
    void ShowRemaining();

    /** Hands SelectedSongPath to the player and marks the row of SelectedRowIndex played. */
    void PlaySelectedResult();
    /** Play All: every row, in list order, through snghdpl.m3u. */
    void PlayAll();
    /** Random: every row shuffled (at most 3000), through snghdrpl.m3u. */
    void PlayRandom();

    /** Length, Size and Genre of the row of SelectedRowIndex, from SelectedSongPath. */
    void RefreshSelectedRow();
    /** Length, Size and Genre of every row; asks first above 200 rows. */
    void GetAllDetails();

    /** What a drag out of the list carries: SelectedSongPath as one file (null when none). */
    QMimeData* DragData() const;

    /** Rows now, and the real full path of a row (0-based). */
    int RowCount() const;
    QString RowPath(int row) const;

    // Controls.
    QLabel* imgBG;
    QLabel* lblTitle;
    QFrame* Shape1;
    QLabel* lblMatches;
    QLabel* lblsearch;
    QFrame* Line1;
    PictureButton* picExit;
    PictureButton* picClose;
    PictureButton* picRandom;
    PictureButton* picPlayAll;
    QCheckBox* chkClearFav;
    QLabel* lblFav;
    QCheckBox* chkAllFav;
    QLabel* lblDetails;
    QPushButton* cmdExit;
    QPushButton* cmdClose;
    QPushButton* cmdPlayAll;
    QPushButton* cmdRandom;
    ResultsListView* ListView1;

    // The pop-up menu of the list.
    QMenu* mnuResults;
    QAction* mnuPlaySong;
    QAction* mnuRemoveSong;
    QAction* zzmnuLine1;
    QAction* mnuDetails;
    QAction* mnuAllDetails;
    QAction* zzmnuLine2;
    QAction* mnuFavorites;
    QAction* mnuAllFavorites;
    QAction* zzmnuLine3;
    QAction* mnuTagInfo;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /**
     * Marks work that lets events run (loading, details, Play All): while it
     * runs, the window is not deleted (it may be closed meanwhile, by the user
     * or when the program ends); it goes once the outermost work is over.
     */
    class KeepAlive {
    public:
        explicit KeepAlive(frmResults& window);
        ~KeepAlive();
        KeepAlive(const KeepAlive&) = delete;
        KeepAlive& operator=(const KeepAlive&) = delete;

    private:
        frmResults& m_window;
    };

    void buildControls();
    void buildMenu();
    void placeOnLoad();
    void applyResizeRules();
    /** Column widths: the user's of this run, else wide enough for header and usual values. */
    void fitColumns();
    /** The header's boxes as designed, grown where their texts need it (a large desktop font). */
    void fitHeader();
    /** Keeps the header's right buttons at the right edge and its title in the middle. */
    void reflowHeader(double clientWidthTwips);
    /**
     * The progress window over this window (the one already shown is reused);
     * with holdInput it holds back the user's input to the other windows.
     */
    Progress* showWait(bool holdInput = false);
    /** GetAllDetails, then (unless closed meanwhile or the question declined to stop) then. */
    void readAllDetails(std::function<void()> then);
    /** Fills the cells read since the last call and shows the count left. */
    void showReadDetails();
    void detailsEnded();
    QStringList rowPaths() const;
    void markAllPlayed();
    void setCell(int rowNumber, int column, const QString& text);
    void reportPlaylistFailure(const QString& file, const QString& reason);
    void reportFavoritesFailure(const QString& reason);

    void ListView1_ItemClick(QTreeWidgetItem* item);
    void ListView1_KeyDown(int key, QTreeWidgetItem* moved);
    void ListView1_ColumnClick(int column);
    void removeSelectedRow();
    void picClose_Click();
    void picExit_Click();
    void chkClearFav_Click();
    void chkAllFav_Click();
    void mnuFavorites_Click();
    void mnuAllFavorites_Click();
    void mnuTagInfo_Click();

    UiHub& m_hub;
    BackgroundTask* m_details = nullptr; // reads the details of every row
    /** The cells read by the details thread and not yet shown, in row order; set while reading. */
    std::shared_ptr<WorkProgress<QList<SongDetailTexts>>> m_detailsRead;
    QStringList m_detailsPaths;
    qsizetype m_detailsShown = 0;
    std::function<void()> m_afterDetails;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder; // the first header click flips it to ascending
    bool m_inResize = false;
    bool m_fittingColumns = false;
    int m_keptAlive = 0;           // nested KeepAlive scopes
    bool m_closed = false;         // closed: running work stops at its next step
    bool m_deleteWhenIdle = false; // a deletion came while kept alive
};
