/*
 * Shows the favourites as an editable list and writes changes back to their file. The rows live in
 * the model m_rows, and SaveFavorites writes them only when the model is marked as changed. Most
 * actions work on a remembered row, m_selectedIndex with m_selectedSong, which a mouse press or
 * key sets and forget clears once row numbers have shifted. Signals of the hub bring in additions,
 * clearing and restoring from elsewhere. Anything that reads the file again must save first, as
 * RefreshFavorites does, or unsaved changes are lost.
 */
#include "ui/frmfavorites.h"

#include "core/settingsflags.h"
#include "core/appstate.h"
#include "core/pathbytes.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "core/seams.h"
#include "core/utilities.h"
#include "favorites/favoriteslayout.h"
#include "favorites/favoritesmodel.h"
#include "results/resultrows.h"
#include "ui/favoriterows.h"
#include "ui/controls.h"
#include "ui/picturebutton.h"
#include "ui/pictures.h"
#include "ui/schemeapplier.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Design geometry, in twips.
constexpr double kDesignWidth = 6300;
constexpr double kDesignHeight = 5700;
// layoutRows scales this for the fitted texts, so the real strip can be higher.
constexpr double kHeaderHeight = 1020; // the top strip; the list starts here
// Taken off the window's height, along with the frame, to get the list's height. It is a separate
// value from the strip's height.
constexpr double kListHeightAllowance = 1000;
constexpr double kTitleColumnWidth = 2800;

const QColor kClassicGreen(0x00, 0xff, 0x00); // labels, frames and buttons as designed

const QString kErrorTitle = u"Error"_s;
// Ends each message about a refused drop, set off by an empty line.
const QString kCancelledText = u"\r\n\r\nAction was Cancelled."_s;

} // namespace

// ---------------------------------------------------------------- the window

frmFavorites::frmFavorites(UiHub& hub, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub),
      m_rows(new FavoritesModel(this))
{
    setObjectName(u"frmFavorites"_s);
    setWindowTitle(u"Favorites"_s);
    setWindowIcon(ProductIcon());
    // The object goes when the window closes, so unsaved rows have to be written in closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    m_hub.favorites = this;
    // The connections keep an open window in step with changes made elsewhere in the program.
    connect(&m_hub, &UiHub::FavoriteAppended, this, &frmFavorites::AddFavoriteRow);
    connect(&m_hub, &UiHub::FavoritesCleared, this, &frmFavorites::ClearFavoriteRows);
    connect(&m_hub, &UiHub::FavoritesRestored, this, &frmFavorites::ReloadFavoriteRows);
    buildControls();
    buildMenu();
    // As designed where the texts fit; wider or higher where a large desktop
    // font needs it, the least width with it.
    TextFitOptions fit;
    // Fitted for a three-digit count, so the label has room as songs are added and need not be
    // fitted again.
    fit.samples.insert(lblCount, FavoritesCountText(999));
    const LayoutStretch fitted = FitToText(this, fit);
    if (fitted.GrowthX() > 0)
        setMinimumWidth(fitted.X(Twips::ToPixelsX(kFavoritesSnapWidth)));
    const Twips::Rect at = Twips::OuterRect(this);
    // The growth is in pixels and the design in twips, so it is converted before the two are
    // added.
    Twips::SetOuterRect(this, {at.left, at.top, kDesignWidth + Twips::FromPixelsX(fitted.GrowthX()),
                               kDesignHeight + Twips::FromPixelsY(fitted.GrowthY())});

    // Opening.
    ApplyFavoritesScheme();
    // Must come before LoadFavorites, which reads this file.
    if (!FileExists(FavoritesFilePath(m_hub.state)))
        createPlaylist();
    if (OptionOn(m_hub.state.RandomFavOption)) {
        // setChecked raises no clicked signal, so chkRandom_Click does not run and cannot show its
        // message while the window opens.
        chkRandom->setChecked(true);
        // Written back as a tick by hand would be; the user did not ask for
        // this write, so a failure of it is not reported.
        (void)SetRandomFavOption(m_hub.state, true);
    } else {
        chkRandom->setChecked(false);
    }
    LoadFavorites();
    placeUnderMain();
    // Called directly, because Qt holds back the resize event of a window that is not shown yet.
    layoutRows();
    ListView2->scrollToTop();
}

frmFavorites::~frmFavorites() = default;

// Creates the controls at their designed places in the top strip and connects them. The list, its
// dividing line and the background picture get their geometry later, from layoutRows.
void frmFavorites::buildControls()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, kClassicGreen);
    setPalette(pal);
    setAutoFillBackground(true);

    auto label = [this](const QString& name, const QString& text) {
        return NamedLabel(this, name, text);
    };
    auto checkBox = [this](const QString& name, const QString& tip) {
        auto* c = new QCheckBox(this);
        c->setObjectName(name);
        c->setToolTip(tip);
        c->setCursor(Qt::PointingHandCursor);
        return c;
    };
    auto picture = [this](const QString& name, const QString& pictureName, const QString& tip) {
        auto* b = new PictureButton(this);
        b->setObjectName(name);
        // The picture is 540 by 420 twips, a little lower than the button of 540 by 480 that holds
        // it.
        b->setPixmap(Picture(pictureName, QSize(Twips::ToPixelsX(540), Twips::ToPixelsY(420))));
        b->setToolTip(tip);
        return b;
    };
    auto frame = [this](const QString& name, QFrame::Shape shape) {
        return NamedFrame(this, name, shape);
    };

    imgBG = label(u"imgBG"_s, QString());
    imgBG->setScaledContents(true);
    imgBG->hide(); // shown when the scheme gives it a picture

    lblTitle = label(u"lblTitle"_s, u"Favorites"_s);
    QFont titleFont = DesignedFont(QFont(u"Tahoma"_s), 14.25);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    Twips::Place(lblTitle, 120, 60, 2760, 440);

    Shape1 = frame(u"Shape1"_s, QFrame::Box);
    Twips::Place(Shape1, 120, 560, 2700, 380);
    lblCount = label(u"lblCount"_s, u"Favorites"_s);
    lblCount->setAlignment(Qt::AlignCenter);
    QFont bold = DesignedFont(lblCount->font(), 8);
    bold.setBold(true);
    lblCount->setFont(bold);
    // Lies 30 twips inside Shape1 on every side, so the text does not cover the frame's line.
    Twips::Place(lblCount, 150, 590, 2640, 320);

    chkRandom = checkBox(u"chkRandom"_s, u"Play Random"_s);
    lblRandom = label(u"lblRandom"_s, u"Set to Play Random"_s);
    chkClearFav = checkBox(u"chkClearFav"_s, u"Clear Favorites"_s);
    lblClear = label(u"lblClear"_s, u"Clear Favorites"_s);
    chkRefresh = checkBox(u"chkRefresh"_s, u"Refresh List"_s);
    lblRefresh = label(u"lblRefresh"_s, u"Refresh List"_s);
    LinkCaption(lblRandom, chkRandom);
    LinkCaption(lblClear, chkClearFav);
    LinkCaption(lblRefresh, chkRefresh);
    const QFont small = DesignedFont(lblRandom->font(), 7.5);
    const std::pair<QCheckBox*, QLabel*> boxes[] = {
        {chkRandom, lblRandom}, {chkClearFav, lblClear}, {chkRefresh, lblRefresh}};
    // The three rows start at 80, 380 and 680; the last ends at 960, still inside the strip of
    // 1020.
    double top = 80;
    for (const auto& [box, text] : boxes) {
        Twips::Place(box, 2940, top, 280, 280);
        Twips::Place(text, 3220, top, 1560, 280);
        text->setFont(small);
        top += 300;
    }

    picBrowse = picture(u"picBrowse"_s, u"browse"_s, u"Browse to add songs"_s);
    Twips::Place(picBrowse, 4800, 120, 540, 480);
    picClose = picture(u"picClose"_s, u"closefav"_s, u"Close Favorites"_s);
    Twips::Place(picClose, 5400, 120, 540, 480);

    Line1 = frame(u"Line1"_s, QFrame::HLine);

    ListView2 = new FavoritesList(this);
    ListView2->setObjectName(u"ListView2"_s);
    ListView2->setAccessibleName(u"Favorites"_s);
    ListView2->setModel(m_rows);
    ListView2->setColumnWidth(FavoritesModel::TitleColumn, Twips::ToPixelsX(kTitleColumnWidth));
    // The picture shares the strip with the labels and buttons and must lie beneath them.
    imgBG->lower();

    // The data is asked for when it is needed, so it follows the row remembered at that time.
    ListView2->SetDragData([this] { return DragMimeData(); });
    // A press comes before the double-click, drag or menu that may follow from it, so those
    // handlers find the right row remembered.
    connect(ListView2, &QAbstractItemView::pressed, this, &frmFavorites::remember);
    connect(ListView2, &QAbstractItemView::doubleClicked, this, &frmFavorites::PlaySelectedSong);
    connect(ListView2, &FavoritesList::keyHandled, this, &frmFavorites::ListView2_KeyDown);
    connect(ListView2, &FavoritesList::rightButtonReleased, this,
            &frmFavorites::ListView2_MouseUp);
    connect(ListView2, &FavoritesList::dropped, this, &frmFavorites::DropOnList);
    connect(ListView2, &FavoritesList::rowMenuKey, this, [this](const QPoint& at) {
        remember(ListView2->currentIndex()); // the menu acts on the current row
        mnuFavorites->popup(at);
    });
    // Listens to clicked and not toggled, so only the user's own tick is written from here, not
    // one set by code.
    connect(chkRandom, &QCheckBox::clicked, this, &frmFavorites::chkRandom_Click);
    OnCommandTicked(chkClearFav, [this] { chkClearFav_Click(); });
    OnCommandTicked(chkRefresh, [this] { chkRefresh_Click(); });
    connect(picBrowse, &PictureButton::clicked, this, &frmFavorites::picBrowse_Click);
    connect(picClose, &PictureButton::clicked, this, &frmFavorites::picClose_Click);
}

// ---------------------------------------------------------------- colours and placement

void frmFavorites::ApplyFavoritesScheme()
{
    // The designed colours stay where a colour of the scheme does not convert.
    const QList<QWidget*> labelsAndFrames = {lblRefresh, lblClear, lblCount, lblRandom,
                                             lblTitle,   Shape1,   Line1};
    for (QWidget* w : labelsAndFrames)
        SetForeground(w, kClassicGreen);
    for (PictureButton* b : {picClose, picBrowse})
        b->SetBackColor(kClassicGreen);
    // Has to follow the green set above, or the green would cover the scheme's colours.
    ApplyFollowerScheme(m_hub, imgBG, labelsAndFrames, {picClose, picBrowse});
}

// Without a main window there is nothing to line up with, and the window stays where it is.
void frmFavorites::placeUnderMain()
{
    QWidget* main = m_hub.MainWindow();
    if (!main)
        return;
    const TwipsRect mainRect = Twips::OuterRect(main);
    const TwipsRect window = Twips::OuterRect(this);
    TwipsRect placed =
        FavoritesOpenPlacement(window, mainRect, Twips::ScreenWidth(), Twips::ScreenHeight());
    // Never over the main window: where no side has room for the whole
    // window, it takes the room there is, down to a few rows of the list.
    // Where the compositor places the windows, it keeps them apart.
    const LeastSize least{kFavoritesMinWidth, kHeaderHeight + kListHeightAllowance + 900};
    // The least height comes to 1020 + 1000 + 900 = 2920 twips: the strip, the allowance and 900
    // for rows.
    if (Twips::ProgramPlacesWindows())
        placed = ClearOfMain(placed, mainRect, Twips::ScreenArea(), least);
    if (placed.width != window.width || placed.height != window.height)
        Twips::SetOuterRect(this, placed);
    else
        Twips::MoveOuter(this, placed.left, placed.top);
    // Placed with the frame of another window, it gets its own when it
    // shows (a resizable window's has a resize handle): placed again with it.
    Twips::WhenFramed(this, [this, least] { Twips::KeepClearOf(this, m_hub.MainWindow(), least); });
}

void frmFavorites::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Setting the window's place below can raise another resize event inside this one; the flag
    // ends that circle. A minimised or maximised window has its size from the window system and is
    // left alone.
    if (m_inResize || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    m_inResize = true;
    const TwipsRect window = Twips::OuterRect(this);
    std::optional<TwipsRect> main;
    // Stays empty when there is no main window; the placement then gets only this window and the
    // screen height.
    if (QWidget* mainWindow = m_hub.MainWindow())
        main = Twips::OuterRect(mainWindow);
    const TwipsRect placed = FavoritesResizePlacement(window, main, Twips::ScreenHeight());
    if (placed.width != window.width)
        Twips::SetOuterRect(this, placed);
    else if (placed.left != window.left || placed.top != window.top)
        Twips::MoveOuter(this, placed.left, placed.top);
    // Comes after the correction, so the list is laid out for the width the window really has.
    layoutRows();
    m_inResize = false;
}

void frmFavorites::layoutRows()
{
    // The list fills the width under the top strip; its height leaves the
    // strip's allowance and the window's frame.
    const Twips::Rect outer = Twips::OuterRect(this);
    // For an outer height of 5700 and a frame of, say, 400 twips this gives 5700 - 1400 = 4300.
    const double listHeight =
        outer.height - (Twips::NonClientHeight(this) + kListHeightAllowance);
    // The top strip as fitted to its texts: as designed, or higher for a large font.
    const LayoutStretch fitted = StretchOf(this);
    const int header = fitted.Y(Twips::ToPixelsY(kHeaderHeight));
    // What the strip gained through larger texts is taken from the list, so the list's lower edge
    // stays where it was.
    const int growth = fitted.ExtraY(Twips::ToPixelsY(kHeaderHeight));
    // Both limits keep the height from going below zero in a very low window.
    ListView2->setGeometry(0, header, width(),
                           std::max(0, Twips::ToPixelsY(std::max(0.0, listHeight)) - growth));
    imgBG->setGeometry(0, 0, Twips::ToPixelsX(outer.width), header);
    Line1->setGeometry(0, fitted.Y(Twips::ToPixelsY(kHeaderHeight - 30)), Twips::ToPixelsX(outer.width),
                       Twips::ToPixelsY(30));
}

// ---------------------------------------------------------------- rows

int frmFavorites::RowCount() const
{
    return m_rows->Count();
}

QList<FavoriteRow> frmFavorites::Rows() const
{
    return m_rows->Lines().Rows();
}

// The rows as they stand now, saved or not. chkClearFav_Click needs them before it empties the
// list.
QByteArray frmFavorites::SongsContent() const
{
    return m_rows->Lines().Content({}, {});
}

// Takes the rows from the file and does not look at unsaved changes; callers that must keep those
// save first.
void frmFavorites::LoadFavorites()
{
    m_rows->SetContent(ReadWholeFile(FavoritesFilePath(m_hub.state)));
    ShowFavoritesCount();
    showCurrentRow();
}

void frmFavorites::showCurrentRow()
{
    // The list has the keyboard, with the first row current (not chosen):
    // arrows, Enter and the Menu key work at once.
    ListView2->setFocus();
    // A row that is current already is left alone, and an empty list gets none. NoUpdate moves the
    // current row without selecting it.
    if (!ListView2->currentIndex().isValid() && RowCount() > 0)
        ListView2->selectionModel()->setCurrentIndex(m_rows->index(0, 0),
                                                     QItemSelectionModel::NoUpdate);
}

// True means that file and rows agree, also when there was nothing to write. RefreshFavorites
// depends on this before it reads the file again.
bool frmFavorites::SaveFavorites()
{
    if (!m_rows->IsChanged())
        return true; // the file holds the rows already
    QString error;
    if (SaveFavoriteLines(m_hub.state, m_rows->Lines(), &error)) {
        // Cleared only after a successful write, so after a failure the next call tries again.
        m_rows->SetChanged(false);
        return true;
    }
    m_hub.seams.messages.ShowMessage(
        u"Favorites"_s,
        u"The Favorites list could not be saved:\r\n"_s
            + QDir::toNativeSeparators(FavoritesFilePath(m_hub.state)) + u"\r\n\r\n"_s + error
            + u"\r\n\r\nThe file still holds the songs it held before."_s,
        MsgIcon::Warning, MsgButtons::Ok, this);
    return false;
}

// Empties the rows on screen and does not write the file here. The remembered row has to go too,
// since its number no longer names a song.
void frmFavorites::ClearFavoriteRows()
{
    m_rows->ClearSongs();
    forget();
    ShowFavoritesCount();
}

// Unlike RefreshFavorites this does not save first: the file's content replaces the rows.
void frmFavorites::ReloadFavoriteRows()
{
    ClearFavoriteRows();
    LoadFavorites();
}

// Positions count from 1 and the model's rows from 0. With nothing remembered the position is 0
// and the call does nothing. The count label is left to the caller.
void frmFavorites::RemoveFavoriteRow(int position)
{
    if (position < 1 || position > RowCount())
        return;
    m_rows->Remove(position - 1);
    // The rows below have moved up, so the old number would now mean the next song.
    forget();
}

// A position below 1 adds at the end; position 3 becomes row 2 of the model.
void frmFavorites::AddFavoriteRow(const QString& path, int position)
{
    m_rows->Insert(position < 1 ? RowCount() : position - 1, SplitFavoritePath(path));
    ShowFavoritesCount();
}

void frmFavorites::ShowFavoritesCount()
{
    lblCount->setText(FavoritesCountText(RowCount()));
}

// Saves, then reads the file back, so the rows show what is really stored there.
bool frmFavorites::RefreshFavorites()
{
    // When the rows cannot be written they stay as they are, so that nothing
    // the user did is thrown away by reading the old file back.
    if (!SaveFavorites())
        return false;
    ClearFavoriteRows();
    LoadFavorites();
    return true;
}

void frmFavorites::createPlaylist()
{
    // A failure shows when the rows are saved.
    (void)EnsureFavoritesFile(m_hub.state);
}

// ---------------------------------------------------------------- the remembered row

void frmFavorites::remember(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Counted from 1, so that 0 can stand for no row.
    m_selectedIndex = index.row() + 1;
    // The path is kept with the number, so playing and dragging need not ask the model again.
    // Whoever shifts rows must call forget, or the two no longer belong together.
    m_selectedSong = m_rows->FullPath(index.row());
}

// The list's selection and current row are cleared too, so the screen shows no choice that the
// code has dropped.
void frmFavorites::forget()
{
    m_selectedIndex = 0;
    m_selectedSong.clear();
    ListView2->clearSelection();
    ListView2->setCurrentIndex(QModelIndex());
}

void frmFavorites::MoveToPos(int location)
{
    if (m_selectedIndex < 1 || m_selectedIndex > RowCount())
        return;
    // Position 0, or one past the rows that stay, is the end.
    const int last = RowCount() - 1;
    // With five rows last is 4: location 2 gives row 1, location 4 gives row 3, and locations 0
    // and 5 both give row 4, the end.
    const int to = location < 1 || location > last ? last : location - 1;
    m_rows->Move(m_selectedIndex - 1, to);
    forget();
    // Writes the new order at once. If that fails, the rows keep the new order on screen.
    RefreshFavorites();
}

void frmFavorites::PlaySelectedSong()
{
    if (m_selectedIndex == 0)
        return;
    // Only names ending in MP3 are handed to the shell; for others the call does nothing.
    if (EndsInMp3(m_selectedSong))
        m_hub.seams.shell.ShellOpen(u"Open"_s, m_selectedSong);
}

QMimeData* frmFavorites::DragMimeData() const
{
    // Checked on the disk at each drag, because a favourite may have been moved or deleted since
    // it was added.
    if (m_selectedIndex == 0 || !IsPlainFile(m_selectedSong))
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls({FileUrlOf(m_selectedSong)});
    return data;
}

// ---------------------------------------------------------------- list events

void frmFavorites::ListView2_KeyDown(int key, int moved)
{
    // The current row may be one that showCurrentRow set without remembering it, so it is
    // remembered first; otherwise Enter on a fresh list would play nothing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        remember(ListView2->currentIndex());
        PlaySelectedSong();
        return;
    }
    // Deletes the remembered row, which RemoveFavoriteRow ignores when it is 0. For other keys a
    // negative moved means that no new row was reached.
    if (key == Qt::Key_Delete)
        RemoveFavoriteRow(m_selectedIndex);
    else if (moved >= 0)
        remember(m_rows->index(moved, 0)); // the keyboard chose another row
    // Needed after Delete, since RemoveFavoriteRow does not update the label.
    ShowFavoritesCount();
}

void frmFavorites::ListView2_MouseUp(const QPoint& pos)
{
    mnuFavorites->popup(pos);
}

void frmFavorites::DropOnList(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return;
    const QUrl first = data->urls().constFirst(); // the others are ignored
    if (!first.isLocalFile())
        return;
    const QString file = PathOfFileUrl(first);
    const PathInfo info = PathInfoOf(file);
    // The ending is compared without regard to case, so "Song.MP3" passes. A folder can have such
    // a name too and is refused here.
    if (file.right(3).toLower() != u"mp3" || info.isFolder) {
        m_hub.seams.messages.ShowMessage(kErrorTitle,
                                             u"The file is not an MP3 file."_s + kCancelledText,
                                             MsgIcon::None, MsgButtons::Ok, this);
        return;
    }
    if (!info.isFile) {
        reportAddFailure(u"The file could not be found:\r\n"_s
                         + ShownPath(QDir::toNativeSeparators(file)));
        return;
    }
    m_hub.seams.beep.Beep();
    QString error;
    // The file is written before the row is added, so a failure leaves the list as it was.
    if (!AppendFavorite(m_hub.state, file, &error)) {
        reportAddFailure(u"The song could not be added to the Favorites:\r\n"_s + error);
        return;
    }
    AddFavoriteRow(file);
}

void frmFavorites::reportAddFailure(const QString& text)
{
    m_hub.seams.messages.ShowMessage(kErrorTitle, text + kCancelledText, MsgIcon::None,
                                         MsgButtons::Ok, this);
}

// ---------------------------------------------------------------- boxes and buttons

void frmFavorites::chkRandom_Click()
{
    // Here the user asked for the change, so a failed write is reported, unlike the one in the
    // constructor.
    if (!SetRandomFavOption(m_hub.state, chkRandom->isChecked()))
        m_hub.seams.messages.ShowMessage(
            u"Favorites"_s,
            u"The setting could not be written to Settings.ini.\r\n"
            u"It holds until the program ends."_s,
            MsgIcon::Warning, MsgButtons::Ok, this);
}

void frmFavorites::chkClearFav_Click()
{
    // Must come before the clearing, while the rows still exist to be handed over.
    RememberClearedFavorites(m_hub, SongsContent());
    ClearFavoriteRows();
    // The box serves as a button, so its tick is taken away when the work is done.
    chkClearFav->setChecked(false);
    repaint();
}

void frmFavorites::chkRefresh_Click()
{
    // A failed save shows its own message inside this call, so the result is not needed here.
    RefreshFavorites();
    chkRefresh->setChecked(false);
}

void frmFavorites::picBrowse_Click()
{
    // Read before the flash, which changes the button's colour; it is put back at the end.
    const QColor kept = picBrowse->BackColor(); // the scheme's colour
    picBrowse->ShowFlash();
    // Leaves the flash on screen for a moment before the browser opens.
    m_hub.seams.pauses.Pause(200);
    m_hub.ShowBrowse();
    picBrowse->SetBackColor(kept);
}

void frmFavorites::picClose_Click()
{
    picClose->ShowFlash();
    m_hub.seams.pauses.Pause(200);
    // Deleting on close is put off until control returns to the event loop, so the members can
    // still be used in the next line.
    close();
    m_hub.FocusSearchBox();
}

void frmFavorites::closeEvent(QCloseEvent* event)
{
    if (!m_saved) {
        // Set before saving: a failure opens a message box, and a second close arriving meanwhile
        // must not start another save.
        m_saved = true;
        SaveFavorites();
    }
    forget();
    event->accept();
}
