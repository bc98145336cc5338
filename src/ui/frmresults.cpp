/*
 * Builds and runs the window that lists the matches of a search, from loading its rows to playing,
 * removing, sorting and dragging them. The constructor lays out the controls, colours and places
 * the window, then fills the list from the shared AppState; afterwards the commands work on the
 * list's own rows. Clicks and keys record the chosen row in SelectedRowIndex and SelectedSongPath,
 * which playing, removing and dragging then read, so the recording has to come first. Closing sets
 * m_closed and cancels the detail reading, while a KeepAlive count holds back the deletion until
 * work in progress has unwound.
 */
#include "ui/frmresults.h"

#include "core/settingsflags.h"
#include "core/appstate.h"
#include "core/pathbytes.h"
#include "core/playlistline.h"
#include "core/seams.h"
#include "favorites/favorites.h"
#include "results/resultplaylists.h"
#include "results/resultrows.h"
#include "results/detailssession.h"
#include "results/resultsplacement.h"
#include "results/songdetails.h"
#include "ui/backgroundtask.h"
#include "ui/controls.h"
#include "ui/favoriterows.h"
#include "ui/progress.h"
#include "ui/picturebutton.h"
#include "ui/pictures.h"
#include "ui/resultslist.h"
#include "ui/schemeapplier.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace ResultsGeometry;

namespace {

const QColor kClassicGreen(0x00, 0xff, 0x00); // labels, lines and buttons as designed

} // namespace

// The window hints name minimize and close but no maximize button; Qt::CustomizeWindowHint turns
// off the default set, so a button appears only if it is listed here.
frmResults::frmResults(UiHub& hub, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmResults"_s);
    setWindowTitle(u"Results"_s);
    setWindowIcon(ProductIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    m_hub.results = this;
    // The row last clicked shows the new details, whichever window opened the editor.
    connect(&m_hub, &UiHub::TagSaved, this, &frmResults::RefreshSelectedRow);
    // Has to exist before the rows load: loading may start the detail reading, and a close that
    // arrives meanwhile calls Cancel() on it.
    m_details = new BackgroundTask(this);
    m_details->setObjectName(u"detailsRead"_s);
    connect(m_details, &BackgroundTask::Finished, this, &frmResults::detailsEnded);
    buildControls();
    buildMenu();

    // Loading: colours, placement, rows; the list opens at its top with no row selected.
    // Events run while the rows load: the program may end meanwhile, and the
    // window then goes after its constructor, never inside it.
    const KeepAlive loading(*this);
    ApplyResultsScheme();
    // Makes the native window now, before it is first shown, so that the placement that follows
    // has a real window to work on.
    create();
    placeOnLoad();
    RefreshResultsForm();
    // Closed while loading: the focus and current row no longer matter. If a deletion was held
    // back, the KeepAlive above posts it when this return ends its scope.
    if (m_closed)
        return;
    if (QTreeWidgetItem* first = ListView1->topLevelItem(0)) {
        ListView1->scrollToItem(first);
        first->setSelected(true);
        first->setSelected(false);
        // The list has the keyboard, with the first row current (not chosen):
        // arrows, Enter and the Menu key work at once.
        ListView1->selectionModel()->setCurrentIndex(ListView1->indexFromItem(first),
                                                     QItemSelectionModel::NoUpdate);
    }
    ListView1->setFocus();
}

frmResults::~frmResults()
{
    // m_detailsRead is set only while details are being read. The task then has to go before the
    // child widgets do, and the progress window is closed here because detailsEnded(), which does
    // it otherwise, belongs to the window being destroyed.
    if (m_detailsRead) {
        delete m_details; // stops the reading before the rows go
        m_details = nullptr;
        m_hub.CloseProgress();
    }
}

frmResults::KeepAlive::KeepAlive(frmResults& window) : m_window(window)
{
    // Scopes nest. Loading holds one, RefreshResultsForm() a second and an open confirmation
    // question a third, so the count can reach 3 and must fall back to 0 before the window may go.
    ++m_window.m_keptAlive;
}

frmResults::KeepAlive::~KeepAlive()
{
    // The flag is looked at only when the outermost scope ends. The deletion is posted again with
    // deleteLater() rather than done here, since functions further up the stack, such as the
    // constructor, are still using the window.
    if (--m_window.m_keptAlive == 0 && m_window.m_deleteWhenIdle) {
        m_window.m_deleteWhenIdle = false;
        m_window.deleteLater();
    }
}

bool frmResults::event(QEvent* event)
{
    // A close posts the deletion; it waits while work of this window runs.
    if (event->type() == QEvent::DeferredDelete && m_keptAlive > 0) {
        // Returning true without calling the base class consumes the event, so Qt does not delete
        // the object. The flag keeps the request until the last KeepAlive posts a new one.
        m_deleteWhenIdle = true;
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- controls

void frmResults::buildControls()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // Labels show plain text: "&" is a plain character.
    auto label = [this](const QString& name, const QString& text) { return NamedLabel(this, name, text); };
    auto frame = [this](const QString& name, QFrame::Shape shape) {
        return NamedFrame(this, name, shape);
    };
    auto picture = [this](const QString& name, const QString& pictureName, const QString& tip,
                          int left, int top, int w, int h) {
        auto* b = new PictureButton(this);
        b->setObjectName(name);
        // Sizes are in twips. The picture is 60 smaller than its button each way, so a 720 by 480
        // button gets a 660 by 420 picture.
        b->setPixmap(Picture(pictureName, QSize(Twips::ToPixelsX(w - 60), Twips::ToPixelsY(h - 60))));
        b->setToolTip(tip);
        Twips::Place(b, left, top, w, h);
        return b;
    };
    // The access-key buttons lie under their picture buttons.
    auto accessKey = [this](const QString& name, const QString& text, const QWidget* over) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        // Copies the geometry of the picture button, which therefore has to be created and placed
        // first. The button takes no focus; it is there for its Alt key, such as Alt+X for
        // "E&xit".
        b->setGeometry(over->geometry());
        b->lower();
        return b;
    };
    auto box = [this](const QString& name, const QString& pictureName, const QString& tip, int top) {
        auto* c = new QCheckBox(this);
        c->setObjectName(name);
        c->setIcon(QIcon(Picture(pictureName, QSize(Twips::ToPixelsX(300), Twips::ToPixelsY(270)))));
        c->setToolTip(tip);
        c->setCursor(Qt::PointingHandCursor);
        // A graphical check box: its picture is the box.
        c->setStyleSheet(u"QCheckBox::indicator { width: 0px; height: 0px; }"_s);
        Twips::Place(c, 60, top, 360, 270);
        return c;
    };

    imgBG = new QLabel(this);
    imgBG->setObjectName(u"imgBG"_s);
    imgBG->setScaledContents(true);
    Twips::Place(imgBG, 0, 0, kDesignedWidth, kHeaderHeight);

    lblTitle = label(u"lblTitle"_s, u"Results"_s);
    QFont titleFont = DesignedFont(QFont(u"Tahoma"_s), 14.25);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    Twips::Place(lblTitle, 1560, 30, 3480, 420);

    Shape1 = frame(u"Shape1"_s, QFrame::Box);
    Twips::Place(Shape1, 1560, 480, 3480, 660);
    lblMatches = label(u"lblMatches"_s, QString());
    Twips::Place(lblMatches, 1620, 510, 3360, 300);
    lblsearch = label(u"lblsearch"_s, QString());
    Twips::Place(lblsearch, 1620, 810, 3360, 300);
    for (QLabel* l : {lblMatches, lblsearch}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
    }
    Line1 = frame(u"Line1"_s, QFrame::HLine);
    Twips::Place(Line1, 0, 1185, kDesignedWidth, 30); // the line itself lies at y = 1200

    picExit = picture(u"picExit"_s, u"results_exit"_s, u"Exit to Tray"_s, 60, 60, 720, 480);
    picClose = picture(u"picClose"_s, u"results_close"_s, u"Close the Results"_s, 5820, 60, 720, 480);
    picPlayAll = picture(u"picPlayAll"_s, u"playall"_s, u"Play all results in order"_s, 5100, 600, 660, 540);
    picRandom = picture(u"picRandom"_s, u"random"_s, u"Play All results in random order"_s, 5820, 600, 720, 540);
    cmdExit = accessKey(u"cmdExit"_s, u"E&xit"_s, picExit);
    cmdClose = accessKey(u"cmdClose"_s, u"&Close"_s, picClose);
    cmdPlayAll = accessKey(u"cmdPlayAll"_s, u"&All"_s, picPlayAll);
    cmdRandom = accessKey(u"cmdRandom"_s, u"&Random"_s, picRandom);
    // Lowered after the access-key buttons, which were lowered themselves, so the background ends
    // up beneath them and not over them.
    imgBG->lower();

    chkClearFav = box(u"chkClearFav"_s, u"clearfav"_s, u"Clear Favorites"_s, 600);
    lblFav = label(u"lblFav"_s, u"Clear Favorites"_s);
    Twips::Place(lblFav, 420, 630, 1130, 240);
    chkAllFav = box(u"chkAllFav"_s, u"details"_s, u"Show all song details"_s, 900);
    lblDetails = label(u"lblDetails"_s, u"Show Details"_s);
    Twips::Place(lblDetails, 420, 930, 1130, 240);
    const QFont small = DesignedFont(lblFav->font(), 7.5);
    lblFav->setFont(small);
    lblDetails->setFont(small);

    ListView1 = new ResultsListView(this);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setAccessibleName(u"Search Results"_s);
    ListView1->setColumnCount(ResultColumns::Count);
    QStringList headers;
    for (const ResultColumns::Column& column : ResultColumns::kColumns)
        headers.append(QString::fromUtf16(column.header));
    ListView1->setHeaderLabels(headers);
    ListView1->header()->setMinimumSectionSize(1); // the Play column is narrower than Qt's least
    // Runs before sectionResized is connected below, so these first widths are not stored as if
    // the user had chosen them.
    fitColumns();
    QTreeWidgetItem* header = ListView1->headerItem();
    for (int c = 0; c < ResultColumns::Count; ++c) {
        if (ResultColumns::kColumns[c].rightAligned)
            header->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->setDragEnabled(true);
    ListView1->setDragDropMode(QAbstractItemView::DragOnly);
    // The data is asked for when a drag needs it, not fixed here, so it follows the row chosen at
    // that time.
    ListView1->SetDragData([this] { return DragData(); });
    Twips::Place(ListView1, 0, kHeaderHeight, kDesignedWidth, kDesignedHeight - kHeaderHeight);
    fitHeader();

    // Each picture button and the access-key button beneath it share one handler, so mouse and
    // keyboard take the same path.
    connect(picExit, &PictureButton::clicked, this, &frmResults::picExit_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmResults::picExit_Click);
    connect(picClose, &PictureButton::clicked, this, &frmResults::picClose_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmResults::picClose_Click);
    connect(picPlayAll, &PictureButton::clicked, this, &frmResults::PlayAll);
    connect(cmdPlayAll, &QPushButton::clicked, this, &frmResults::PlayAll);
    connect(picRandom, &PictureButton::clicked, this, &frmResults::PlayRandom);
    connect(cmdRandom, &QPushButton::clicked, this, &frmResults::PlayRandom);
    OnCommandTicked(chkClearFav, [this] { chkClearFav_Click(); });
    OnCommandTicked(chkAllFav, [this] { chkAllFav_Click(); });

    // Connected to the press, not the click: the row must already be recorded when a drag starts
    // or when releasing the right button opens the menu.
    connect(ListView1, &QTreeWidget::itemPressed, this, &frmResults::ListView1_ItemClick);
    connect(ListView1, &ResultsListView::keyHandled, this, &frmResults::ListView1_KeyDown);
    connect(ListView1, &ResultsListView::rightButtonReleased, this,
            [this](const QPoint& at) { mnuResults->popup(at); });
    // The item and column of the signal are dropped. PlaySelectedResult() works from the row that
    // the first press of the double click recorded.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &frmResults::PlaySelectedResult);
    connect(ListView1, &ResultsListView::rowMenuKey, this, [this](const QPoint& at) {
        ListView1_ItemClick(ListView1->currentItem()); // the menu acts on the current row
        mnuResults->popup(at);
    });
    LinkCaption(lblFav, chkClearFav);
    LinkCaption(lblDetails, chkAllFav);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            &frmResults::ListView1_ColumnClick);
    // The user's column widths hold for the rest of the run.
    connect(ListView1->header(), &QHeaderView::sectionResized, this, [this] {
        // Width changes made while m_fittingColumns is set come from the program, not the user,
        // and must not replace the user's widths.
        if (m_fittingColumns)
            return;
        // One resize stores the widths of the whole set, in column order, so the list in the hub
        // is complete whenever it is filled.
        QList<int> widths;
        for (int c = 0; c < ResultColumns::Count; ++c)
            widths.append(ListView1->columnWidth(c));
        m_hub.resultColumnWidths = widths;
    });
}

// ---------------------------------------------------------------- loading

void frmResults::ApplyResultsScheme()
{
    // The designed colours (green on black) stay where a colour of the scheme
    // does not convert; the scheme's header picture, labels, lines and buttons
    // go on top.
    const QList<QWidget*> labelsAndFrames = {lblFav, lblDetails, lblMatches, lblsearch,
                                             lblTitle, Shape1, Line1};
    // Green is set first and the scheme second. In the other order the designed colour would
    // overwrite the scheme's.
    for (QWidget* w : labelsAndFrames)
        SetForeground(w, kClassicGreen);
    for (PictureButton* b : {picPlayAll, picRandom, picExit, picClose})
        b->SetBackColor(kClassicGreen);
    ApplyFollowerScheme(m_hub, imgBG, labelsAndFrames,
                        {picPlayAll, picRandom, picExit, picClose});
}

// Works in two stages: the rows appear at once with their paths, then details are read if the
// option is on. readAllDetails() returns once its thread has started, so Auto-Play is handed over
// as a callback and not called after it.
void frmResults::RefreshResultsForm()
{
    const KeepAlive refreshing(*this);
    AppState& state = m_hub.state;
    // Clears just the minimized bit and leaves the other window states as they are.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    lblMatches->setText(FoundMatchesText(state.ResultCount));
    lblsearch->setText(state.SearchText);

    // Rows are made from the paths alone (at most 3001: a few milliseconds).
    const QStringList paths = ResultRowPaths(state.ResultPaths);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(paths.size());
    for (const QString& path : paths)
        rows.append(new ResultRowItem(path));
    // clear() deletes the old row items, and the list takes ownership of the new ones, which are
    // added in one call.
    ListView1->clear();
    ListView1->addTopLevelItems(rows);
    update();

    // Details first (as set), then Auto-Play, once they are read.
    const auto autoPlay = [this] {
        // The callback may run long after this function has returned, from detailsEnded(), so the
        // closed state and the flag are read then and not now.
        if (!m_closed && AutoPlaysResults(m_hub.state.AutoPlayAllFlag))
            PlayAll();
    };
    if (OptionOn(state.TrackInfoOption))
        readAllDetails(autoPlay);
    else
        autoPlay();
    state.ResultsShownOnce = true;
}



void frmResults::closeEvent(QCloseEvent* event)
{
    // Set before anything else so that work still on the stack sees the close at its next check.
    // Qt::WA_DeleteOnClose asks for the deletion after this handler.
    m_closed = true;
    m_details->Cancel(); // details being read stop at the next row
    // A minimized or maximized window does not have its normal position, so the one remembered
    // before is kept.
    if (!isMinimized() && !isMaximized()) {
        const Twips::Rect outer = Twips::OuterRect(this);
        RememberTwips(m_hub.state.ResultsTop, outer.top);
        RememberTwips(m_hub.state.ResultsLeft, outer.left);
    }
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- rows

int frmResults::RowCount() const
{
    return ListView1->topLevelItemCount();
}

QString frmResults::RowPath(int row) const
{
    const auto* item = static_cast<const ResultRowItem*>(ListView1->topLevelItem(row));
    // An index outside the list gives a null item, which becomes an empty path.
    return item ? item->Path() : QString();
}

// Reads the list from top to bottom as it stands, so sorting and removals carry over into the
// playlists made from it.
QStringList frmResults::rowPaths() const
{
    QStringList paths;
    const int n = RowCount();
    paths.reserve(n);
    for (int i = 0; i < n; ++i)
        paths.append(RowPath(i));
    return paths;
}

// rowNumber counts from 1, as SelectedRowIndex does: 1 is list index 0. A number without a row,
// such as 0, is ignored.
void frmResults::setCell(int rowNumber, int column, const QString& text)
{
    if (QTreeWidgetItem* item = ListView1->topLevelItem(rowNumber - 1))
        item->setText(column, text);
}

void frmResults::ShowRemaining()
{
    // Counts the rows still in the list, unlike the label set on loading, which shows ResultCount
    // of the search.
    lblMatches->setText(RemainingMatchesText(RowCount()));
}

void frmResults::ListView1_ItemClick(QTreeWidgetItem* item)
{
    // Without an item the previously recorded row stays in force.
    if (!item)
        return;
    AppState& state = m_hub.state;
    // Stored counting from 1, so the third row gives 3 and users of the value subtract 1 again.
    // The path is stored beside it because the index alone changes meaning when rows move.
    state.SelectedRowIndex = ListView1->indexOfTopLevelItem(item) + 1;
    state.SelectedSongPath = static_cast<ResultRowItem*>(item)->Path();
}

void frmResults::ListView1_KeyDown(int key, QTreeWidgetItem* moved)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter may come before any click, when the first row is merely current, so the current
        // row is recorded before it is played.
        ListView1_ItemClick(ListView1->currentItem());
        PlaySelectedResult();
        return;
    }
    // A key that moves to another row selects it as a click does.
    if (moved)
        ListView1_ItemClick(moved);
    // Comes after the row change above, so Delete acts on the row recorded last. The label is
    // refreshed afterwards to count the list without it.
    if (key == Qt::Key_Delete)
        removeSelectedRow();
    ShowRemaining();
}

void frmResults::removeSelectedRow()
{
    // With nothing recorded, SelectedRowIndex 0 gives -1 and is turned away; with 5 rows, 6 gives
    // 5 and is turned away too.
    const int index = m_hub.state.SelectedRowIndex - 1;
    if (index < 0 || index >= RowCount())
        return;
    // takeTopLevelItem() hands the item over to the caller, so it has to be deleted here. Just the
    // row goes; the song file is not touched.
    delete ListView1->takeTopLevelItem(index);
}

void frmResults::ListView1_ColumnClick(int column)
{
    // One order serves all columns and flips on each header click: the first click sorts
    // ascending, the next descending, even on another column.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSortIndicator(column, m_sortOrder);
    ListView1->sortItems(column, m_sortOrder);
}

QMimeData* frmResults::DragData() const
{
    const QString& path = m_hub.state.SelectedSongPath;
    if (!IsPlainFile(path))
        return nullptr; // a matching folder is not dragged: players would take all it holds
    auto* data = new QMimeData;
    data->setUrls({FileUrlOf(path)});
    return data;
}

// ---------------------------------------------------------------- playing

void frmResults::markAllPlayed()
{
    // Only the cell text changes; the list itself keeps no other record of what was played.
    for (int i = 0; i < RowCount(); ++i)
        ListView1->topLevelItem(i)->setText(ResultColumns::Play, u"Yes"_s);
}

void frmResults::PlaySelectedResult()
{
    const AppState& state = m_hub.state;
    if (!EndsInMp3(state.SelectedSongPath))
        return; // no row clicked yet in this run
    // Opens the recorded path, while the mark below goes by the recorded row number.
    m_hub.seams.shell.ShellOpen(u"Open"_s, state.SelectedSongPath);
    setCell(state.SelectedRowIndex, ResultColumns::Play, u"Yes"_s);
}

void frmResults::PlayAll()
{
    picPlayAll->ShowFlash();
    const QString file = ResultsPlaylistPath(m_hub.state);
    QString error;
    // The playlist is written before rows are marked or a player is started, so a failed write
    // leaves the Play column as it was. Entries that are not plain files are left out of it.
    if (!WriteResultsPlaylist(file, PlainFilesOf(rowPaths()), &error)) {
        reportPlaylistFailure(file, error);
        return;
    }
    markAllPlayed();
    if (m_closed)
        return; // closed (or the program ends): no player is started
    m_hub.seams.shell.ShellOpen(u"Open"_s, file);
}

void frmResults::PlayRandom()
{
    picRandom->ShowFlash();
    // Uses a playlist file of its own, so shuffling does not overwrite the one written by Play
    // All. The list on screen keeps its order, since only the copied paths are shuffled.
    const QString file = ResultsRandomPlaylistPath(m_hub.state);
    QString error;
    if (!WriteResultsPlaylist(file, RandomPlaylistLines(PlainFilesOf(rowPaths())), &error)) {
        reportPlaylistFailure(file, error);
        return;
    }
    markAllPlayed();
    if (m_closed)
        return; // closed (or the program ends): no player is started
    m_hub.seams.shell.ShellOpen(u"Open"_s, file);
}

void frmResults::reportPlaylistFailure(const QString& file, const QString& reason)
{
    // The message goes through the hub's message seam with this window as its parent, and carries
    // both the playlist path and the reason given by the writer.
    m_hub.seams.messages.ShowMessage(QString::fromLatin1(kPlaylistErrorTitle),
                                         PlaylistErrorText(file, reason), MsgIcon::Warning,
                                         MsgButtons::Ok, this);
}
