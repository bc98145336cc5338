#include "ui/controls.h"
#include "ui/frmmain.h"
#include "ui/frmfolders.h"

#include "appearance/customini.h"
#include "appearance/customkeys.h"
#include "appearance/schemes.h"
#include "core/settingsflags.h"
#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/pathbytes.h"
#include "core/seams.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/utilities.h"
#include "core/version.h"
#include "search/foldersettings.h"
#include "search/searchdriver.h"
#include "ui/backgroundtask.h"
#include "ui/progress.h"
#include "ui/picturebutton.h"
#include "ui/pictures.h"
#include "ui/schemeapplier.h"
#include "ui/traywatch.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMutex>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The window's inner area, in twips: as high as the background image, so that
// a scheme's picture covers the whole window.
constexpr int kClientWidth = 6000;
constexpr int kClientHeight = ModuleSchemes::kImgBGHeight;

const QColor kClassicGreen(0x00, 0xff, 0x00); // labels, frames and buttons as designed
const QColor kFlashRed(0xff, 0x00, 0x00);

/** How often the desktop's tray is looked for again. */
constexpr int kTrayCheckMs = 2000;

// Coordinates are in twips, 1440 to the inch: at 96 dots per inch 15 twips make one pixel, so a
// width of 6000 comes to 400 pixels.
void place(QWidget* w, int left, int top, int width, int height)
{
    Twips::Place(w, left, top, width, height);
}

// Changes one role in a copy of the widget's palette, so its other colours are kept. Labels draw
// their text in this role and plain frames their lines.
void setTextColor(QWidget* w, const QColor& color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}


} // namespace

frmMain::frmMain(UiHub& hub, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_hub(hub), m_trayProbe([this] { return trayWatch().Available(); }),
      m_processEnd([] { QCoreApplication::exit(0); })
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(u"Songhound"_s);
    setAcceptDrops(true);
    m_hub.main = this;
    buildControls();
    buildMenus();
    fitToText();
    connect(&m_hub, &UiHub::FoldersLabelChanged, this, &frmMain::SetFoldersLabel);
    connect(&m_hub, &UiHub::UndoClearAvailableChanged, submnuUndoClearFav,
            &QAction::setEnabled);
    connect(&m_hub, &UiHub::BusyChanged, this, &frmMain::showBusy);
    m_walk = new BackgroundTask(this);
    m_walk->setObjectName(u"searchWalk"_s);
    connect(m_walk, &BackgroundTask::Finished, this, &frmMain::walkEnded);
    setFixedSize(m_client->width(), m_client->height() + menuBar()->sizeHint().height());
}

frmMain::~frmMain()
{
    // As a child it would be deleted only after this class's members, which the walk or its
    // Finished handler may still need.
    delete m_walk; // a walk still running stops before the window goes
    DeleteIcon();
}

// ---------------------------------------------------------------- controls

void frmMain::buildControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(u"client"_s);
    m_client->setFixedSize(Twips::ToPixelsX(kClientWidth), Twips::ToPixelsY(kClientHeight));
    setCentralWidget(m_client);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, kClassicGreen);
    m_client->setPalette(pal);
    m_client->setAutoFillBackground(true);

    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, m_client);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto image = [this](const QString& name, const QString& picture, int w, int h) {
        auto* l = new QLabel(m_client);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        if (!picture.isEmpty())
            l->setPixmap(Picture(picture, QSize(Twips::ToPixelsX(w), Twips::ToPixelsY(h))));
        return l;
    };
    auto frame = [this](const QString& name, QFrame::Shape shape) {
        return NamedFrame(m_client, name, shape);
    };
    auto picture = [this](const QString& name, const QString& pictureName, int w, int h) {
        auto* b = new PictureButton(m_client);
        b->setObjectName(name);
        b->setPixmap(Picture(pictureName, QSize(Twips::ToPixelsX(w), Twips::ToPixelsY(h))));
        b->SetBackColor(kClassicGreen);
        return b;
    };

    // Background and the pictures of the colour schemes (shown by the schemes only).
    imgBG = image(u"imgBG"_s, QString(), 0, 0);
    imgBG->setScaledContents(true);
    place(imgBG, 0, 0, kClientWidth, ModuleSchemes::kImgBGHeight);
    imgBG->hide();
    imgBG->installEventFilter(this); // its double-click
    QLabel** hidden[] = {&imgBG1, &imgBG2, &imgBG3, &imgBG4, &imgBG5, &imgBG6};
    for (int i = 0; i < 6; ++i) {
        *hidden[i] = image(u"imgBG%1"_s.arg(i + 1), QString(), 0, 0);
        (*hidden[i])->setPixmap(ProgramPicture(ModuleSchemes::PresetPicture(i + 1)));
        (*hidden[i])->hide();
    }
    MyTile = image(u"MyTile"_s, QString(), 0, 0);
    MyTile->hide();

    Shape1 = frame(u"Shape1"_s, QFrame::Box);
    place(Shape1, 60, 900, 5880, 960);
    Shape2 = frame(u"Shape2"_s, QFrame::Box);
    place(Shape2, 60, 2580, 5880, 855);
    Line1 = frame(u"Line1"_s, QFrame::HLine);
    place(Line1, 0, 800, kClientWidth, 30);

    imgHound = image(u"imgHound"_s, u"emblem"_s, 660, 660);
    place(imgHound, 90, 60, 660, 660);
    lblTitle = label(u"lblTitle"_s, u"Songhound"_s);
    QFont titleFont = DesignedFont(QFont(u"Tahoma"_s), 20);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    lblTitle->setFont(titleFont);
    place(lblTitle, 840, 90, 2700, 600);

    picPlayFav = picture(u"picPlayFav"_s, u"playfav"_s, 600, 480);
    place(picPlayFav, 3660, 90, 600, 480);
    picEditFav = picture(u"picEditFav"_s, u"editfav"_s, 600, 480);
    place(picEditFav, 4320, 90, 600, 480);
    picEditFav->setToolTip(u"Edit Favorites"_s);
    lblFav = label(u"lblFav"_s, u"Favorites"_s);
    lblFav->setAlignment(Qt::AlignCenter);
    place(lblFav, 3660, 590, 1260, 200);
    picAutoPlayOff = picture(u"picAutoPlayOff"_s, u"autoplay_off"_s, 840, 480);
    place(picAutoPlayOff, 5040, 90, 840, 480);
    picAutoPlayOn = picture(u"picAutoPlayOn"_s, u"autoplay_on"_s, 840, 480);
    place(picAutoPlayOn, 5040, 90, 840, 480);
    picAutoPlayOn->hide();
    for (PictureButton* b : {picAutoPlayOff, picAutoPlayOn})
        b->setToolTip(u"Auto-Play all search results"_s);
    lblAuto = label(u"lblAuto"_s, u"Auto-Play"_s);
    lblAuto->setAlignment(Qt::AlignCenter);
    place(lblAuto, 5040, 590, 840, 200);
    const QFont small = DesignedFont(lblFav->font(), 7.5);
    lblFav->setFont(small);
    lblAuto->setFont(small);

    lblEnter = label(u"lblEnter"_s, u"Enter search text here"_s);
    place(lblEnter, 660, 930, 3600, 260);
    // At its top: the low search box (2180) lies only 180 twips under the caption (2000).
    lblEnter->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2 = image(u"Image2"_s, u"songhound"_s, 360, 360);
    place(Image2, 180, 1200, 360, 360);
    txtSearch = new QLineEdit(m_client);
    txtSearch->setObjectName(u"txtSearch"_s);
    txtSearch->setAccessibleName(lblEnter->text());
    QFont searchFont = txtSearch->font();
    searchFont.setBold(true);
    txtSearch->setFont(searchFont);
    QPalette textPal = txtSearch->palette();
    textPal.setColor(QPalette::Base, Qt::black);
    textPal.setColor(QPalette::Text, Qt::white);
    // The frame's outline comes from this colour: a visible grey round the
    // black box, whether it has the focus or not.
    textPal.setColor(QPalette::Window, QColor(0xb0, 0xb0, 0xb0));
    txtSearch->setPalette(textPal);
    place(txtSearch, 660, 1200, 3600, 360);
    txtSearch->installEventFilter(this); // files dragged over it go to the window
    Image3 = image(u"Image3"_s, u"songhound"_s, 360, 360);
    place(Image3, 4320, 1200, 360, 360);
    picSearch = picture(u"picSearch"_s, u"search"_s, 1080, 540);
    place(picSearch, 4800, 1110, 1080, 540);
    picStop = picture(u"picStop"_s, u"stop"_s, 1080, 540);
    place(picStop, 4800, 1110, 1080, 540);
    picStop->hide();
    // Picture buttons without a tool tip are announced by what they do.
    picSearch->setAccessibleName(u"Search"_s);
    picStop->setAccessibleName(u"Stop"_s);
    picPlayFav->setAccessibleName(u"Play Favorites"_s); // its tool tip (the order) comes with a hover
    cmdSearch = new QPushButton(u"&Search"_s, m_client);
    cmdSearch->setObjectName(u"cmdSearch"_s);
    place(cmdSearch, -3000, -3000, 1000, 400); // outside the visible area: Enter and Alt+S
    cmdSearch->setDefault(true);
    cmdSearch->setFocusPolicy(Qt::NoFocus); // no Tab stop the user cannot see

    lblFolderHead = label(u"lblFolderHead"_s, u"Folders Set to Search"_s);
    place(lblFolderHead, 180, 2625, 5640, 240);
    lblFoldersSet = label(
        u"lblFoldersSet"_s,
        u"Not yet set - Please click the Set Folders button to set your folders"_s);
    lblFoldersSet->setWordWrap(true);
    lblFoldersSet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFoldersSet->setFont(small);
    place(lblFoldersSet, 180, 2870, 5640, 540);

    QFont big(u"Tahoma"_s);
    big.setPointSize(24);
    big.setBold(true);
    lblGroovey = label(u"lblGroovey"_s, u"Groovey"_s);
    lblBaby = label(u"lblBaby"_s, u"Baby"_s);
    for (QLabel* l : {lblGroovey, lblBaby}) {
        l->setFont(big);
        setTextColor(l, QColor(0xff, 0x00, 0xff));
        l->hide();
    }
    place(lblGroovey, 180, 1890, 2800, 640);
    place(lblBaby, 3600, 1890, 2200, 640);

    for (QLabel* l : {lblTitle, lblFav, lblAuto, lblEnter, lblFolderHead, lblFoldersSet})
        setTextColor(l, kClassicGreen);
    for (QFrame* f : {Shape1, Shape2, Line1})
        setTextColor(f, kClassicGreen);
    imgBG->lower();

    connect(cmdSearch, &QPushButton::clicked, this, &frmMain::Search);
    connect(txtSearch, &QLineEdit::returnPressed, cmdSearch, &QPushButton::click);
    connect(picSearch, &PictureButton::clicked, this, &frmMain::Search);
    connect(picStop, &PictureButton::clicked, this, &frmMain::picStop_Click);
    connect(picPlayFav, &PictureButton::pressed, this, &frmMain::picPlayFav_MouseDown);
    connect(picPlayFav, &PictureButton::hovered, this, &frmMain::picPlayFav_MouseMove);
    connect(picEditFav, &PictureButton::clicked, this, &frmMain::picEditFav_Click);
    connect(picAutoPlayOff, &PictureButton::clicked, this, &frmMain::picAutoPlayOff_Click);
    connect(picAutoPlayOn, &PictureButton::clicked, this, &frmMain::picAutoPlayOn_Click);
}

void frmMain::fitToText()
{
    // The designed layout where the texts fit it; wider and higher where they
    // need it (a large desktop font), the menu bar whole on its line.
    TextFitOptions options;
    options.minWidth = menuBar()->sizeHint().width();
    options.lines.insert(lblFoldersSet, 3); // the folders set, on as many lines as designed
    const LayoutStretch stretch = FitToText(m_client, options);
    m_client->setFixedSize(stretch.X(m_client->width()), stretch.Y(m_client->height()));
}

// ---------------------------------------------------------------- start-up and shut-down

void frmMain::StartUp()
{
    AppState& state = m_hub.state;
    setWindowTitle(u"Songhound"_s);
    // Without a data folder the program still runs; settings then stay in memory.
    EnsureDataFolder(state.DataFolder);

    if (!FirstRunMarkerPresent(state)) {
        const MsgAnswer answer = m_hub.seams.messages.ShowMessage(
            u"Songhound"_s, WelcomeText(), MsgIcon::Information, MsgButtons::YesNo, this);
        if (shuttingDown())
            return; // the system ended the program while the question was open
        if (answer == MsgAnswer::Yes)
            m_hub.ShowFolders();
        SetFirstRunMarker(state);
    }

    state.WholePCSearch = u"False"_s;
    const LoadedSettings loaded = LoadSettingsAtStartUp(state);
    if (loaded.fileExisted) {
        if (OptionOn(state.RememberLastOption))
            txtSearch->setText(loaded.searchBoxText);
        SetFoldersLabel(state.FolderList);
    }
    if (!FileExists(CustomIniFile(state)))
        WriteDefaultCustomIni(state);
    if (state.FolderList.isEmpty()) {
        SetFoldersLabel(QString::fromLatin1(kNoFolderPathText));
        lblFoldersSet->repaint();
    }
    ApplyScheme(m_hub); // also shows the Auto-Play button the setting asks for

    state.ResultsShownOnce = false;
    if (!OptionOn(ReadStartTray(state))) {
        show();
        mnuStartTray->setChecked(false);
    } else {
        mnuStartTray->setChecked(true);
        if (!trayAvailable())
            showMinimized(); // no tray to come back from: the task bar keeps it reachable
    }
    if (isVisible() && !isMinimized()) {
        activateWindow();
        selectSearchText(); // a remembered text goes as soon as the user types
    }
    if (m_hub.folders && m_hub.folders->isVisible())
        m_hub.ShowFolders(); // opened from the welcome: it stays in front, taking the typing
    if (m_trayAvailable.has_value()) {
        showProductIcon();
        CreateIcon();
    } else {
        // The window first: the tray is looked for once it has been painted.
        m_iconAfterFirstPaint = true;
        m_client->installEventFilter(this);
    }
    // The desktop's tray may come later (a session still starting) or go away.
    auto* trayWatch = new QTimer(this);
    connect(trayWatch, &QTimer::timeout, this, &frmMain::CheckTray);
    trayWatch->start(kTrayCheckMs);
}

void frmMain::ShutDown()
{
    if (shuttingDown())
        return;
    m_hub.SetBusy(UiHub::Busy::ShuttingDown);
    m_walk->Cancel(); // a running walk returns at its next entry
    m_hub.CloseAll();
    m_unloading = true;
    DeleteIcon();
    hide();
    ClearRunStateAndSaveAutoPlay(m_hub.state);
    if (m_processEnd)
        m_processEnd();
}

void frmMain::unloadFromTray()
{
    m_unloading = true;
    // DeleteIcon is called again by ShutDown and by the destructor, so it has to cope with an icon
    // that is already gone.
    DeleteIcon();
    ShutDown();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    // The title bar's close box: the program goes on in the tray.
    event->ignore();
    HideToTray();
}

void frmMain::mousePressEvent(QMouseEvent* event)
{
    // Also a click on imgBG, which leaves its mouse presses to the window.
    FocusSearchBox();
    QMainWindow::mousePressEvent(event);
}

// ---------------------------------------------------------------- background picture

namespace {
// One local file among the dragged URLs is enough: a web link alone gives false, a link together
// with a picture file gives true. Missing data and plain text give false.
bool carriesFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& u) { return u.isLocalFile(); });
}
} // namespace

void frmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag refused on entering brings no drop, so the window has to accept it here although the
    // file itself is not looked at yet.
    if (carriesFiles(event->mimeData()))
        AcceptAsCopy(event);
}

void frmMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesFiles(event->mimeData()))
        AcceptAsCopy(event);
}

void frmMain::dropEvent(QDropEvent* event)
{
    if (DropPictureOnMain(m_hub, event->mimeData()))
        AcceptAsCopy(event);
}

void frmMain::showProductIcon()
{
    // Every size of the icon goes to the window manager: decoded and sent
    // once the window stands, so that it does not hold back the first paint.
    // Windows without an icon of their own (this one too) take it up.
    QApplication::setWindowIcon(ProductIcon());
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Serves one paint only: flag and filter are removed at once. The filter sees the event before
    // the client area is painted, so the icon work goes to a zero timer, which runs when control
    // is back in the event loop. The paint itself goes on to the base class below.
    if (watched == m_client && event->type() == QEvent::Paint && m_iconAfterFirstPaint) {
        m_iconAfterFirstPaint = false;
        m_client->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            // The program may have begun to end since the paint; an icon made now would come after
            // DeleteIcon had run.
            if (m_unloading)
                return;
            showProductIcon();
            CreateIcon();
        });
    }
    if (watched == imgBG && event->type() == QEvent::MouseButtonDblClick) {
        imgBG_DblClick();
        return true;
    }
    if (watched == txtSearch) {
        // Text dragged onto the search box goes into it; files are the window's.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // The enter and move events derive from QDropEvent, so one cast serves all three
            // kinds. Returning true keeps the line edit from seeing the event and putting the
            // file's address into its text.
            if (carriesFiles(static_cast<QDropEvent*>(event)->mimeData())) {
                AcceptAsCopy(static_cast<QDropEvent*>(event));
                return true;
            }
            break;
        case QEvent::Drop:
            if (carriesFiles(static_cast<QDropEvent*>(event)->mimeData())) {
                // Called directly, so that a file dropped on the box takes the same path as one
                // dropped beside it.
                dropEvent(static_cast<QDropEvent*>(event));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::imgBG_DblClick()
{
    ToggleSearchBoxHeight(m_hub);
}

void frmMain::SetFoldersLabel(const QString& text)
{
    lblFoldersSet->setText(text);
}

void frmMain::FocusSearchBox()
{
    txtSearch->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- commands

void frmMain::picAutoPlayOff_Click()
{
    m_hub.state.AutoPlayAllFlag = u"True"_s;
    picAutoPlayOn->show();
    picAutoPlayOff->hide();
    FocusSearchBox();
}

void frmMain::picAutoPlayOn_Click()
{
    m_hub.state.AutoPlayAllFlag = u"False"_s;
    picAutoPlayOff->show();
    picAutoPlayOn->hide();
    FocusSearchBox();
}

void frmMain::flash(PictureButton* button, int milliseconds, const std::function<void()>& between)
{
    const QColor kept = button->BackColor();
    button->SetBackColor(kFlashRed);
    button->repaint();
    m_hub.seams.pauses.Pause(milliseconds);
    if (between)
        between();
    button->SetBackColor(kept);
}

void frmMain::picPlayFav_MouseDown()
{
    // The empty braces give an empty function, so nothing runs during the flash. Playing starts
    // after 300 ms, with the button back in its old colour.
    flash(picPlayFav, 300, {});
    FavsubmnuPlayFav_Click();
    FocusSearchBox();
}

void frmMain::picPlayFav_MouseMove()
{
    picPlayFav->setToolTip(!OptionOn(m_hub.state.RandomFavOption)
                               ? u"Play Favorites - In order"_s
                               : u"Play Favorites - Random"_s);
}

void frmMain::picEditFav_Click()
{
    flash(picEditFav, 200, [this] { showFavoritesWindow(); });
}

void frmMain::showFavoritesWindow()
{
    m_hub.ShowFavorites();
}
