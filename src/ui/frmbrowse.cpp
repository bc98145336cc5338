/*
 * Lets the user pick MP3 files from the disk and add them to the favourites. Every change of place
 * ends in Dir1_Change: SetDrive rebuilds the tree for a drive and opens its root, SetFolder walks
 * the tree down to a folder, and a click in the tree gets there through a signal. Dir1_Change
 * stores m_folder, and refreshFiles lists that folder's songs; adding and dragging both take their
 * path from ChosenFilePath. m_settingFolder silences the tree's signal while code moves the
 * current item. Sub-folders are read only when a tree item is first opened or walked through.
 */
#include "ui/frmbrowse.h"

#include "core/appstate.h"
#include "core/inifile.h"
#include "core/pathbytes.h"
#include "core/seams.h"
#include "core/settingskeys.h"
#include "favorites/favorites.h"
#include "favorites/favoriteslayout.h"
#include "favorites/songbrowser.h"
#include "search/folderwalker.h"
#include "ui/favoriterows.h"
#include "ui/pictures.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
namespace BrowseKeys = SettingsKeys::BrowseDef;

namespace {

// The window's inner area, in twips: the least, and the size it opens at
// (room for an artist's name and an album folder below it).
constexpr double kClientWidth = 4800;
// Label1 and the buttons keep their distance from the lists, so in layoutControls all height above
// this value goes to the two lists.
constexpr double kClientHeight = 4620;
// The opening size applies only while the hub holds no valid size from an earlier browser window.
constexpr double kOpenWidth = 7800;
constexpr double kOpenHeight = 6000;

#ifdef Q_OS_WIN
// Here "Music" and "music" name the same folder, so SetFolder must find the tree item in either
// spelling.
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
// Here two folders may differ in case alone, so a looser comparison could open the wrong one.
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

// In the tree this role holds a folder's full path with native separators; in the song list it
// holds the bare file name. Texts shown to the user go through ShownPath, so code must take names
// from this role and not from the item's text.
constexpr int kPathRole = Qt::UserRole;

// Gives an empty string for a placeholder, which therefore never matches a real folder in
// SetFolder.
QString pathOf(const QTreeWidgetItem* item)
{
    return item->data(0, kPathRole).toString();
}

/** A child that only shows that the folder may have sub-folders; they are read when it opens. */
void addPlaceholder(QTreeWidgetItem* item)
{
    item->addChild(new QTreeWidgetItem);
}

// Real folder items get their path as soon as they are made, so an item without one can only be a
// placeholder.
bool isPlaceholder(const QTreeWidgetItem* item)
{
    return item->data(0, kPathRole).isNull();
}

} // namespace

// The base class is deliberately not called: it would start a drag with the list's own item data,
// while the window has to offer the song as a file.
void BrowseFileList::startDrag(Qt::DropActions)
{
    Q_EMIT dragStarted();
}

// The order matters: the controls must exist before they can be fitted to their texts, the least
// size comes from that fitting, and the place beside the Favorites window depends on the final
// size. The remembered folder is opened after that, with all signals connected.
frmBrowse::frmBrowse(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmBrowse"_s);
    setWindowTitle(u"Find songs to add to Favorites"_s);
    setWindowIcon(ProductIcon());
    // The object does not outlive its closing. What the next browser window needs is handed on
    // before: the size by hideEvent, the drive and folder by cmdCancel_Click.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    m_hub.browse = this;
    buildControls();
    // Resizable: the lists take the room the window gets. The least size is
    // the designed one, larger where the texts need it (a large desktop font).
    const LayoutStretch fitted = FitToText(this, fitOptions());
    setMinimumSize(Twips::ToPixelsX(kClientWidth) + fitted.GrowthX(),
                   Twips::ToPixelsY(kClientHeight) + fitted.GrowthY());
    // The size the user gave it holds for the rest of the run.
    resize(m_hub.browseSize.isValid()
               ? m_hub.browseSize.expandedTo(minimumSize())
               : QSize(Twips::ToPixelsX(kOpenWidth), Twips::ToPixelsY(kOpenHeight)));

    // Opening: beside the Favorites window, on the remembered drive and folder.
    if (const QWidget* favorites = m_hub.FavoritesWindow()) {
        const TwipsRect placed = BrowserOpenPlacement(Twips::OuterRect(this),
                                                       Twips::OuterRect(favorites));
        Twips::MoveOuter(this, placed.left, placed.top);
    }
    openRemembered();
    keepOnScreen();
}

frmBrowse::~frmBrowse() = default;

// Places the controls where they belong at the least size, the same places layoutControls works
// out for that size. A number changed here must be changed there too.
void frmBrowse::buildControls()
{
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(u"Drive1"_s);
    Drive1->setAccessibleName(u"Drive"_s);
    // Each entry shows a text made from the root and carries the root itself as its data. SetDrive
    // and Drive1_Change work with the data, so the text may look different.
    for (const QString& root : m_hub.seams.drives.Drives())
        Drive1->addItem(::DriveText(root), root);
    Twips::Place(Drive1, 120, 120, 4560, 315);

    Dir1 = new QTreeWidget(this);
    Dir1->setObjectName(u"Dir1"_s);
    Dir1->setAccessibleName(u"Folders"_s);
    Dir1->setHeaderHidden(true);
    Dir1->setUniformRowHeights(true);
    Dir1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whole names, scrolled sideways when deep, never cut to "Bj...".
    Dir1->setTextElideMode(Qt::ElideNone);
    // The single column must be as wide as its longest name. Stretched to the view it would never
    // exceed it, and there would be nothing to scroll sideways.
    Dir1->header()->setStretchLastSection(false);
    Dir1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Dir1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Twips::Place(Dir1, 120, 540, 2220, 2940);

    File1 = new BrowseFileList(this);
    File1->setObjectName(u"File1"_s);
    File1->setAccessibleName(u"Songs"_s);
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    File1->setDragEnabled(true);
    File1->setDragDropMode(QAbstractItemView::DragOnly);
    File1->setDefaultDropAction(Qt::CopyAction);
    // Base and text colour are set together; with only one fixed, a dark desktop theme could leave
    // the names unreadable.
    QPalette white = File1->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    File1->setPalette(white);
    Twips::Place(File1, 2460, 540, 2220, 2940);

    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setTextFormat(Qt::PlainText); // an ampersand shows as typed
    Label1->setAlignment(Qt::AlignCenter);
    Twips::Place(Label1, 120, 3600, 4560, 300);

    cmdAdd = new QPushButton(u"&Add"_s, this);
    cmdAdd->setObjectName(u"cmdAdd"_s);
    cmdAdd->setDefault(true);
    Twips::Place(cmdAdd, 1140, 4080, 1140, 375);
    cmdCancel = new QPushButton(u"&Close"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    Twips::Place(cmdCancel, 2520, 4080, 1140, 375);

    // The filter sees a key before the list does, so a key it discards never starts the list's
    // search by typed letters.
    Dir1->installEventFilter(this);
    File1->installEventFilter(this);

    // The activated signal comes only from the user's choice. The setCurrentIndex call in SetDrive
    // does not raise it, so the two methods do not call each other in a circle.
    connect(Drive1, &QComboBox::activated, this, &frmBrowse::Drive1_Change);
    // Not guarded by m_settingFolder, because SetDrive relies on it to read the root's folders
    // when it expands the top item.
    connect(Dir1, &QTreeWidget::itemExpanded, this, &frmBrowse::fillFolder);
    // SetDrive and SetFolder change the current item themselves and call for the file list when
    // they are done, so their changes are passed over here.
    connect(Dir1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_settingFolder)
            Dir1_Change(item);
    });
    connect(File1, &QListWidget::itemClicked, this, &frmBrowse::File1_Click);
    connect(File1, &QListWidget::itemDoubleClicked, this, &frmBrowse::File1_DblClick);
    // Follows the arrow keys, which give no click. An empty name is passed over, so emptying the
    // list to fill it again does not wipe the line below it.
    connect(File1, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty())
            Label1->setText(name);
    });
    connect(File1, &BrowseFileList::dragStarted, this, &frmBrowse::File1_OLEStartDrag);
    connect(cmdAdd, &QPushButton::clicked, this, &frmBrowse::cmdAdd_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBrowse::cmdCancel_Click);
}

// The drives offered are passed along, so that a remembered place can be checked against what is
// mounted now.
void frmBrowse::openRemembered()
{
    const QString settings = m_hub.state.SettingsFile();
    const QString drive = ReadIniValue(settings, BrowseKeys::kSection, BrowseKeys::kLastBrowseDrive);
    const QString folder =
        ReadIniValue(settings, BrowseKeys::kSection, BrowseKeys::kLastBrowseFolder);
    QStringList drives;
    for (int i = 0; i < Drive1->count(); ++i)
        drives.append(Drive1->itemData(i).toString());
    const BrowsePlace place = ResolveBrowsePlace(drive, folder, drives, QDir::homePath());
    // SetDrive must come first: SetFolder accepts only folders below the m_drive that it stores.
    if (SetDrive(place.drive) && SetFolder(place.folder))
        return;
    // What the checks passed could still not be shown: the default place.
    const BrowsePlace fallback = DefaultBrowsePlace(drives, QDir::homePath());
    if (SetDrive(fallback.drive))
        SetFolder(fallback.folder);
}

// ---------------------------------------------------------------- drive and folder

QString frmBrowse::DriveText() const
{
    return Drive1->currentText();
}

// All checks stand before the first change, so a refused drive leaves the tree, m_drive and the
// file list as they were.
bool frmBrowse::SetDrive(const QString& drive)
{
    const int index = drive.isEmpty() ? -1 : Drive1->findData(drive);
    if (index < 0)
        return false;
    const QFileInfo root(drive);
    if (!root.isDir() || !root.isReadable())
        return false;
    Drive1->setCurrentIndex(index);
    m_drive = drive;
    // Clearing the tree can change its current item; without the flag that would list files while
    // the tree is half built.
    m_settingFolder = true;
    Dir1->clear();
    auto* top = new QTreeWidgetItem(QStringList{::DriveText(drive)});
    top->setData(0, kPathRole, QDir::toNativeSeparators(drive));
    addPlaceholder(top);
    Dir1->addTopLevelItem(top);
    // Expanding raises itemExpanded, and fillFolder then replaces the placeholder with the root's
    // real folders.
    top->setExpanded(true);
    m_settingFolder = false;
    return SetFolder(drive);
}

// The new item belongs to nobody until the caller adds it to a parent. It starts with a
// placeholder, so it shows an expander before anyone knows whether it has sub-folders.
QTreeWidgetItem* frmBrowse::folderItem(const QString& path, const QString& name)
{
    auto* item = new QTreeWidgetItem(QStringList{ShownPath(name)});
    item->setData(0, kPathRole, QDir::toNativeSeparators(path));
    addPlaceholder(item);
    return item;
}

// A single placeholder child is the mark for "not read yet". Once read, a folder has its real
// children or none, so neither case passes this test again and the disk is read once for each
// item.
void frmBrowse::fillFolder(QTreeWidgetItem* item)
{
    if (!item || item->childCount() != 1 || !isPlaceholder(item->child(0)))
        return; // read already
    // takeChild hands the item over to the caller, so it has to be deleted here.
    delete item->takeChild(0);
    const QString path = pathOf(item);
    const QStringList names = SubFolderNames(path);
    QList<QTreeWidgetItem*> children;
    children.reserve(names.size());
    for (const QString& name : names)
        children.append(folderItem(JoinFolder(path, name), name));
    item->addChildren(children);
}

// Walks from the root down, one name at a time, reading each level on the way. With the root
// "/media/usb" and the folder "/media/usb/Music/Live" the relative path is "Music/Live": the loop
// finds or adds "Music" below the top item, then "Live" below that. The current item changes only
// after the whole way was found.
bool frmBrowse::SetFolder(const QString& folder)
{
    if (Dir1->topLevelItemCount() == 0 || folder.isEmpty())
        return false;
    if (!IsFolder(folder))
        return false;
    const QString root = QDir::fromNativeSeparators(m_drive);
    // Resolves dots and a closing slash, so "/a/b/../c/" is walked as "/a/c".
    const QString target = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // Must come before the relative path is taken: for a folder elsewhere that would begin with
    // "..", which the walk cannot follow.
    if (DriveOfPath(target, {root}).isEmpty())
        return false; // not on this drive
    const QString relative = QDir(root).relativeFilePath(target);

    QTreeWidgetItem* item = Dir1->topLevelItem(0);
    QString path = pathOf(item);
    // The root itself has the relative path ".", so the loop is skipped and the top item is
    // chosen.
    if (relative != u"." && !relative.isEmpty()) {
        for (const QString& name : relative.split(u'/', Qt::SkipEmptyParts)) {
            // The level may never have been opened; without this its only child would be the
            // placeholder and no name would be found.
            fillFolder(item);
            path = JoinFolder(path, name);
            QTreeWidgetItem* child = nullptr;
            for (int i = 0; i < item->childCount() && !child; ++i) {
                if (pathOf(item->child(i)).compare(QDir::toNativeSeparators(path), kNameCase) == 0)
                    child = item->child(i);
            }
            if (!child) {
                // A folder the list leaves out (a hidden one) is shown when it is the way there.
                if (!IsFolder(path))
                    return false;
                child = folderItem(path, name);
                // Goes to the end of its level, not into its place by name. The level already
                // counts as read, so fillFolder will not disturb it.
                item->addChild(child);
            }
            item = child;
        }
    }
    m_settingFolder = true;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    Dir1->setCurrentItem(item);
    Dir1->scrollToItem(item);
    m_settingFolder = false;
    // Called directly, because the tree sends no signal when the item was current already.
    Dir1_Change(item);
    return true;
}

void frmBrowse::Drive1_Change(int index)
{
    const QString drive = Drive1->itemData(index).toString();
    if (drive == m_drive)
        return;
    if (SetDrive(drive))
        return;
    // A drive with no medium, or one removed meanwhile: stay where we were.
    m_hub.seams.messages.ShowMessage(
        u"Folder/Drive Error"_s,
        u"The drive "_s + Drive1->itemText(index)
            + u" cannot be read.\r\nIt may have no medium in it or may have been removed."_s,
        MsgIcon::Warning, MsgButtons::Ok, this);
    // Puts the old drive back in the box; m_drive still names it, since SetDrive stores a drive
    // only after its checks.
    const QSignalBlocker block(Drive1);
    Drive1->setCurrentIndex(Drive1->findData(m_drive));
}

// The list is emptied before it is read. Otherwise refreshFiles would carry a selection over to a
// song of the same name, such as "01.mp3" in both folders.
void frmBrowse::Dir1_Change(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_folder = pathOf(item);
    File1->clear();
    Label1->clear();
    refreshFiles();
}

// ---------------------------------------------------------------- files

void frmBrowse::refreshFiles()
{
    const QStringList names = Mp3FileNames(m_folder);
    QStringList shown;
    shown.reserve(File1->count());
    for (int i = 0; i < File1->count(); ++i)
        shown.append(File1->item(i)->data(kPathRole).toString());
    // With the same names in the same order nothing is touched, so selection and scroll position
    // survive the frequent calls.
    if (names == shown)
        return;
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    const QString keep = selected.isEmpty() ? QString() : selected.first()->data(kPathRole).toString();
    File1->clear();
    for (const QString& name : names) {
        // The item shows the name readably and keeps its exact bytes.
        auto* item = new QListWidgetItem(ShownPath(name), File1);
        item->setData(kPathRole, name);
    }
    // The selection is found again by exact name, as its row may have changed. A song that has
    // gone leaves nothing selected.
    if (!keep.isEmpty()) {
        const int row = names.indexOf(keep);
        if (row >= 0)
            File1->setCurrentRow(row);
    }
}

QString frmBrowse::ChosenFilePath() const
{
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    if (selected.isEmpty() || m_folder.isEmpty())
        return QString();
    return JoinFolder(m_folder, selected.first()->data(kPathRole).toString());
}

// The caller owns the result; File1_OLEStartDrag passes it on to the QDrag.
QMimeData* frmBrowse::DragMimeData() const
{
    const QString path = ChosenFilePath();
    if (path.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls({FileUrlOf(path)});
    return data;
}

// The refresh must stay last: it may rebuild the list and delete the item passed in.
void frmBrowse::File1_Click(QListWidgetItem* item)
{
    if (item)
        Label1->setText(item->text());
    // With the focus on Add, Enter or the space bar adds the song just clicked.
    cmdAdd->setFocus(Qt::OtherFocusReason);
    refreshFiles();
}

void frmBrowse::File1_DblClick()
{
    cmdAdd_Click();
}

void frmBrowse::File1_OLEStartDrag()
{
    QMimeData* data = DragMimeData();
    if (!data)
        return;
    auto* drag = new QDrag(File1);
    drag->setMimeData(data);
    // Copying is the only action offered, so a drop target is not invited to move the song away.
    // The call returns when the drag has ended.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void frmBrowse::cmdAdd_Click()
{
    const QString path = ChosenFilePath();
    if (!path.isEmpty()) {
        IMessages& messages = m_hub.seams.messages;
        QString error;
        // The list may be older than the folder; the file can have gone since it was read.
        if (!IsPlainFile(path)) {
            messages.ShowMessage(u"Favorites"_s,
                                 u"The song could not be found:\r\n"_s
                                     + ShownPath(QDir::toNativeSeparators(path)),
                                 MsgIcon::Warning, MsgButtons::Ok, this);
        } else {
            m_hub.seams.beep.Beep();
            // The row is shown only after the file took the song, so the Favorites window does not
            // show a song that was not stored.
            if (AppendFavorite(m_hub.state, path, &error))
                AddFavoriteRow(m_hub, path);
            else
                messages.ShowMessage(u"Favorites"_s,
                                     u"The song could not be added to the Favorites:\r\n"_s
                                         + ShownPath(QDir::toNativeSeparators(path)) + u"\r\n\r\n"_s + error,
                                     MsgIcon::Warning, MsgButtons::Ok, this);
        }
    }
    // Runs after a failure too, so a song that has vanished also leaves the list.
    refreshFiles();
}

void frmBrowse::cmdCancel_Click()
{
    const QString settings = m_hub.state.SettingsFile();
    // Remembering the place is a convenience; a settings file that cannot be
    // written only means the next opening starts at the default place.
    WriteIniValue(settings, BrowseKeys::kSection, BrowseKeys::kLastBrowseDrive, DriveText());
    WriteIniValue(settings, BrowseKeys::kSection, BrowseKeys::kLastBrowseFolder, m_folder);
    close();
}

// ---------------------------------------------------------------- keys and placement

bool frmBrowse::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Dir1 || watched == File1)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Arrows give no text and Enter gives a control character, so both pass through untouched.
        const bool typed = !text.isEmpty() && text.at(0).isPrint();
        if (typed) {
            // The list is brought up to date before it gets the key, so the search by letter runs
            // over the files there now.
            refreshFiles();
            if (!IsBrowseKeyAllowed(text.at(0)))
                return true; // discarded
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBrowse::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutControls();
    keepOnScreen();
}

void frmBrowse::layoutControls()
{
    // As designed at the least size; the folder tree and the song list share
    // the rest, the tree a little more, and the buttons stay at the bottom.
    // Laid out as designed for the size less what the texts took, then grown for them.
    const LayoutStretch fitted = StretchOf(this);
    const double width =
        std::max(kClientWidth, Twips::FromPixelsX(this->width() - fitted.GrowthX()));
    const double height =
        std::max(kClientHeight, Twips::FromPixelsY(this->height() - fitted.GrowthY()));
    // At 7800 by 6000 twips with no growth, inner is 7560 and the lists are 2940 + 1380 = 4320
    // high. The tree gets 55% of 7440, which is 4092; the songs start at 4332 and are 3348 wide,
    // ending at 7680, one margin of 120 before the edge.
    const double inner = width - 240;
    const double listsHeight = 2940 + (height - kClientHeight);
    const double treeWidth = std::round((inner - 120) * 0.55);
    Twips::Place(Drive1, 120, 120, inner, 315);
    Twips::Place(Dir1, 120, 540, treeWidth, listsHeight);
    Twips::Place(File1, 240 + treeWidth, 540, inner - 120 - treeWidth, listsHeight);
    Twips::Place(Label1, 120, 660 + listsHeight, inner, 300);
    const double buttonsTop = 1140 + listsHeight;
    // The buttons stand 120 to each side of the middle, a gap of 240 between them.
    const double middle = width / 2;
    Twips::Place(cmdAdd, middle - 1260, buttonsTop, 1140, 375);
    Twips::Place(cmdCancel, middle + 120, buttonsTop, 1140, 375);
    FitToText(this, fitOptions());
}

TextFitOptions frmBrowse::fitOptions() const
{
    // The chosen song's name is fitted by its line's height alone: a long
    // name must not take width from the lists at the next resize.
    TextFitOptions options;
    options.samples.insert(Label1, u"M"_s);
    return options;
}

// A closing window is hidden before it is deleted, so this catches every way of closing it.
void frmBrowse::hideEvent(QHideEvent* event)
{
    m_hub.browseSize = size();
    QDialog::hideEvent(event);
}

// Moves the window only when the place differs, so a window that fits gets no needless move on
// each resize.
void frmBrowse::keepOnScreen()
{
    const TwipsRect window = Twips::OuterRect(this);
    const TwipsRect placed = KeepOnScreen(window, Twips::ScreenWidth(), Twips::ScreenHeight());
    if (placed.left != window.left || placed.top != window.top)
        Twips::MoveOuter(this, placed.left, placed.top);
}
