// The colour schemes, the custom scheme, the background picture, the Options,
// Help and About windows, driven through the real main window as a user would.

#include "appearance/customini.h"
#include "appearance/modulepic.h"
#include "appearance/schemes.h"
#include "core/appstate.h"
#include "core/inifile.h"
#include "core/savefile.h"
#include "core/version.h"
#include "results/resultrows.h"
#include "search/foldercache.h"
#include "search/searchdriver.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "ui/frmabout.h"
#include "ui/frmcustom.h"
#include "ui/frmfavorites.h"
#include "ui/frmhelp.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"
#include "ui/frmresults.h"
#include "ui/frmschemes.h"
#include "ui/helppages.h"
#include "ui/links.h"
#include "ui/picturebutton.h"
#include "ui/pictures.h"
#include "ui/schemeapplier.h"
#include "ui/twips.h"
#include "bigpictures.h"
#include "support/uirun.h"
#include "support/uitests.h"

#include "buildinfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

/** A 1 x 1 GIF picture (Qt reads GIF but does not write it). */
const QByteArray kGif = QByteArray::fromHex(
    "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

// Labels that take the scheme's label colour; the tests compare them as a group through
// foreground().
const QStringList kLabels = {u"lblEnter"_s,      u"lblFoldersSet"_s, u"lblFav"_s,
                             u"lblFolderHead"_s, u"lblAuto"_s,       u"lblTitle"_s};
const QStringList kFrames = {u"Shape1"_s, u"Shape2"_s, u"Line1"_s};
// Picture buttons that take the scheme's button colour as their background. picStop is the
// exception in the Customise dialog, whose button colour leaves it alone.
const QStringList kButtons = {u"picPlayFav"_s,    u"picEditFav"_s, u"picAutoPlayOff"_s,
                              u"picAutoPlayOn"_s, u"picSearch"_s,  u"picStop"_s};

const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);

// Reads the palette and not the pixels, so it also answers for hidden controls and for frames and
// lines, which carry their colour in the same WindowText role.
QColor foreground(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}
QColor background(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

/** A picture file of the given size and format in dir. */
QString writePicture(const QTemporaryDir& dir, const QString& name, int width, int height,
                     const char* format)
{
    // The format is passed on its own, so the name may disagree with it, as in the row that stores
    // a JPEG as photo.txt. An empty result means that the picture could not be saved.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

// The caller owns the result; the tests hold it in a unique_ptr that outlives the drop, since a
// drop event keeps just a pointer to its data.
QMimeData* filesData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Deletions put off with deleteLater() wait for an event loop, and a test function does not return
// to one between its steps. Sending them here lets a test see at once that a closed window is
// gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/** The colour a link's text is drawn in: red or blue (black when neither shows). */
QColor drawnLinkColour(QLabel* link)
{
    // Looks at the pixels drawn, since a style or palette could say one colour and the label paint
    // another. The limits leave room for smoothed edges: (255, 0, 0) counts as red and (0, 0, 255)
    // as blue, while a grey such as (128, 128, 128) is passed over. The first match from the top
    // decides.
    const QImage shot = link->grab().toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return Qt::red;
            if (c.blue() > 200 && c.red() < 80 && c.green() < 80)
                return Qt::blue;
        }
    }
    return Qt::black;
}

// Sends the move straight to the widget, with no button held, so hover code runs without the real
// pointer being moved or having to be over the window.
void sendMouseMove(QWidget* widget)
{
    const QPoint pos(2, 2);
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// Drives one running program per test. m_data is its data folder with Settings.ini and Custom.ini,
// m_files holds the pictures and songs a user would own, and m_run is the program itself. Most
// tests start it, change a file or click a control, and compare the widgets, the files and the
// recorded messages afterwards.
class tst_appearanceWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_files;
    // Declared after the folders, so it is destroyed before them. A test that starts the program
    // twice resets this first and keeps m_data, which is how the second start finds what the first
    // one stored.
    std::unique_ptr<Run> m_run;

    QString customFile() const { return m_data->filePath(u"Custom.ini"_s); }
    QString settingsFile() const { return m_data->filePath(u"Settings.ini"_s); }

    /**
     * Starts the program (welcomed before) with Settings.ini holding settings;
     * the background is stretched unless the settings say otherwise.
     */
    frmMain& start(const QByteArray& settings = "[Settings]\r\nStretchBG=1\r\n")
    {
        // The new Run is made before the assignment lets go of an old one, so two would be alive
        // for a moment if a test did not reset m_run before starting again.
        m_run = welcomedRun(*m_data, settings);
        frmMain& main = m_run->start();
        // Only a warning, because QVERIFY returns without a value and cannot stand in a function
        // that returns a reference.
        if (!QTest::qWaitForWindowExposed(&main))
            qWarning("main window not exposed");
        return main;
    }
    /** Starts the program with the scheme stored ("optx") and stretched backgrounds. */
    frmMain& startWithScheme(const QString& scheme)
    {
        // The given text replaces the default settings of start() as a whole, so StretchBG has to
        // be repeated here.
        return start("[Settings]\r\nStretchBG=1\r\n[Scheme]\r\noptx=" + scheme.toUtf8() + "\r\n");
    }
    // A failing QVERIFY leaves just this helper; the test is marked as failed but its next lines
    // still run. The same holds for storeScheme().
    void setCustom(const QString& key, const QString& value)
    {
        QVERIFY(WriteIniValue(customFile(), u"Settings"_s, key, value));
    }
    QString custom(const QString& key) const
    {
        return ReadIniValue(customFile(), u"Settings"_s, key, u"<none>"_s);
    }
    void storeScheme(const QString& value)
    {
        QVERIFY(WriteIniValue(settingsFile(), u"Scheme"_s, u"optx"_s, value));
    }
    QString storedScheme() const
    {
        return ReadIniValue(settingsFile(), u"Scheme"_s, u"optx"_s, u"<none>"_s);
    }
    /** Stores a scheme and applies it, as the Color Schemes dialog's Apply does. */
    void applyStored(const QString& scheme)
    {
        // The order matters: ApplyScheme() is given no scheme, so the number has to be in
        // Settings.ini before it runs.
        storeScheme(scheme);
        ApplyScheme(m_run->context);
    }
    QWidget* ctl(const QString& name) const { return m_run->find<QWidget>(name); }
    // Asks whether the control itself was hidden and not whether it can be seen now, so the answer
    // does not depend on the state of its window.
    bool shown(const QString& name) const { return !ctl(name)->isHidden(); }
    QWidget* client() const { return m_run->main->centralWidget(); }
    QLabel* bg() const { return m_run->find<QLabel>(u"imgBG"_s); }
    QString file(const QString& name) const { return m_files->filePath(name); }

    /** Drags data over the main window and drops it at pos, as the system delivers a drop. */
    /**
     * Drops data at pos of the inner area; the action the window took (Ignore
     * when it refused). With offerMove the source offers a move as well and
     * proposes it, as a file manager does with Shift held.
     */
    Qt::DropAction dropOnMain(QMimeData* data, const QPoint& pos, bool offerMove = false)
    {
        // The events go to the native window and not to a widget, so Qt itself finds the control
        // under the point, as it does for a real drop. Without a window handle nothing can be
        // delivered, and the result is the one for a refusal.
        QWindow* window = m_run->main->windowHandle();
        if (!window)
            return Qt::IgnoreAction;
        // pos is relative to the inner area, while the window's events count from the corner of
        // the main window, which includes what lies above that area; going through global
        // coordinates adds the difference.
        const QPoint at = m_run->main->mapFromGlobal(client()->mapToGlobal(pos));
        const Qt::DropActions offered = offerMove ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
        const Qt::KeyboardModifiers keys = offerMove ? Qt::ShiftModifier : Qt::NoModifier;
        QDragEnterEvent enter(at, offered, data, Qt::LeftButton, keys);
        // The enter event has to come first: Qt picks the receiving widget on entering and hands
        // the later drop to that one.
        QApplication::sendEvent(window, &enter);
        QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, keys);
        // The proposed action follows from the offered actions and the Shift key. If the platform
        // answered otherwise, the test of a proposed move would not be testing one, so this is
        // reported.
        if (offerMove && drop.proposedAction() != Qt::MoveAction)
            qWarning("the platform does not propose the move");
        QApplication::sendEvent(window, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    /** A point of the inner area over imgBG and no other control. */
    QPoint overBackground() const { return QPoint(Twips::ToPixelsX(3000), Twips::ToPixelsY(2300)); }

    /** Opens a Results window on two found songs, as a search does. */
    frmResults* openResults()
    {
        // The search results are put into the state before the window is built, with the count
        // equal to the length of the list. No files are made under these two names.
        m_run->state.ResultPaths = {file(u"One Song.mp3"_s), file(u"Two Song.mp3"_s)};
        m_run->state.ResultCount = 2;
        auto* results = new frmResults(m_run->context);
        results->show();
        return results;
    }
    frmFavorites* openFavorites()
    {
        // Goes through the menu action as a user would. The result may be null if the window did
        // not open, so callers check it first.
        m_run->action(u"submnuEditFav"_s)->trigger();
        return m_run->context.favorites;
    }

private Q_SLOTS:
    void init()
    {
        // New folders for each test and data row, so no Custom.ini, stored scheme or cached
        // picture carries over. Replacing the pointers also removes the former folders from the
        // disk.
        m_data = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid() && m_files->isValid());
    }
    void cleanup()
    {
        // The program goes first, while its folders still exist, and then the windows whose
        // deletion was put off, so that none of them lives on into the next test.
        m_run.reset();
        flushDeletes();
    }

    // ------------------------------------------------------------ schemes on the main window

    void everySchemeAtStartUp_data()
    {
        // preset is the number of the hidden imgBG label whose picture the scheme shows, with 0
        // for none. hidden lists the controls that the scheme takes away; the others in the test's
        // list must be shown.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("button");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QStringList>("hidden");
        const QStringList none;
        QTest::addRow("Velvet") << u"1"_s << kGreen << kGreen << kBlack << 1 << none;
        QTest::addRow("Red Back") << u"2"_s << QColor(255, 0, 0) << kBlack << kBlack << 2
                                  << QStringList{u"imgHound"_s};
        QTest::addRow("Remember the 60's") << u"3"_s << kGreen << kGreen << kGreen << 3 << none;
        QTest::addRow("Silver Shadow") << u"4"_s << kGreen << kGreen << kBlack << 4 << none;
        QTest::addRow("Tie dyed") << u"5"_s << QColor(0, 0, 255) << QColor(0, 0, 255) << kBlack
                                  << 5 << QStringList{u"imgHound"_s};
        QTest::addRow("Africa") << u"6"_s << QColor(255, 255, 180) << QColor(255, 255, 120)
                                << kBlack << 6
                                << QStringList{u"imgHound"_s, u"Shape1"_s, u"Shape2"_s};
        // From here on the rows share one look, Classic: "10" itself, nothing stored, an empty
        // value, and the numbers 0 and 8, which have no look of their own.
        QTest::addRow("Classic") << u"10"_s << kGreen << kGreen << kBlack << 0 << none;
        // A null string stands for a file without the key, while the empty string of the last row
        // is written as "optx=" with nothing after it. Both must end as Classic.
        QTest::addRow("nothing stored") << QString() << kGreen << kGreen << kBlack << 0 << none;
        QTest::addRow("8") << u"8"_s << kGreen << kGreen << kBlack << 0 << none;
        QTest::addRow("0") << u"0"_s << kGreen << kGreen << kBlack << 0 << none;
        QTest::addRow("empty") << u""_s << kGreen << kGreen << kBlack << 0 << none;
    }
    void everySchemeAtStartUp()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, label);
        QFETCH(QColor, button);
        QFETCH(QColor, back);
        QFETCH(int, preset);
        QFETCH(QStringList, hidden);

        // Tests for null and not for empty, so the "empty" row does go through startWithScheme()
        // and stores its empty value.
        if (stored.isNull())
            start();
        else
            startWithScheme(stored);

        // Only an empty or missing value is replaced by "10". The rows "8" and "0" look like
        // Classic, yet the state keeps the number as it was stored.
        QCOMPARE(m_run->state.CurrentScheme, stored.isEmpty() ? u"10"_s : stored);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), label);
        for (const QString& name : kFrames)
            QCOMPARE(foreground(ctl(name)), label);
        for (const QString& name : kButtons)
            QCOMPARE(background(ctl(name)), button);
        QCOMPARE(background(client()), back);
        // Without a preset the background label is hidden and also holds no picture, so one from
        // an earlier scheme could not come back by just showing the label.
        QCOMPARE(shown(u"imgBG"_s), preset != 0);
        QCOMPARE(bg()->pixmap().isNull(), preset == 0);
        if (preset != 0) {
            // The picture the hidden image of the preset carries, over the whole width.
            const QImage expected = m_run->find<QLabel>(u"imgBG%1"_s.arg(preset))->pixmap().toImage();
            QVERIFY(!expected.isNull());
            QCOMPARE(bg()->pixmap().toImage(), expected);
            // The picture covers the full width but a fixed height. At 96 dots per inch a pixel is
            // 15 twips, so 3495 twips are 233 pixels.
            QCOMPARE(bg()->geometry(), QRect(0, 0, client()->width(), Twips::ToPixelsY(3495)));
            // Needed for pictures that are one pixel wide: the label stretches them over its whole
            // area instead of drawing a single column.
            QVERIFY(bg()->hasScaledContents());
        }
        const bool groovey = stored == u"3"_s;
        // The two extra words belong to scheme 3 alone, so they must be hidden in the other rows.
        QCOMPARE(shown(u"lblGroovey"_s), groovey);
        QCOMPARE(shown(u"lblBaby"_s), groovey);
        // For Africa the list holds imgHound, Shape1 and Shape2: Shape1 must not be shown, whereas
        // Line1, which is not in the list, must be. The comparison covers both directions in one
        // step.
        for (const QString& name : {u"imgHound"_s, u"Shape1"_s, u"Shape2"_s, u"Line1"_s,
                                    u"Image2"_s, u"Image3"_s, u"lblTitle"_s, u"lblFav"_s,
                                    u"lblAuto"_s, u"lblEnter"_s, u"lblFolderHead"_s,
                                    u"lblFoldersSet"_s, u"picPlayFav"_s, u"picEditFav"_s,
                                    u"picSearch"_s, u"txtSearch"_s})
            QVERIFY2(shown(name) == !hidden.contains(name), qPrintable(name));
        QCOMPARE(ctl(u"txtSearch"_s)->y(), Twips::ToPixelsY(1200));
        QCOMPARE(ctl(u"lblEnter"_s)->y(), Twips::ToPixelsY(930));
    }

    void presetPicturesAsDescribed()
    {
        start();
        // The six preset pictures live in hidden labels of the main window. The first five are
        // strips one pixel wide that are stretched when shown, 250 pixels high or 69 for the
        // fifth.
        for (int i = 1; i <= 6; ++i) {
            const QPixmap p = m_run->find<QLabel>(u"imgBG%1"_s.arg(i))->pixmap();
            QVERIFY2(!p.isNull(), qPrintable(QString::number(i)));
            QVERIFY(!shown(u"imgBG%1"_s.arg(i)));
            if (i <= 4)
                QCOMPARE(p.size(), QSize(1, 250));
            else if (i == 5)
                QCOMPARE(p.size(), QSize(1, 69));
            else
                QVERIFY(p.width() > 100 && p.height() > 100); // a photograph
        }
        // Column 0 is enough to look at, since the pictures asked about are one pixel wide; y runs
        // from 0 at the top to 249.
        const auto pixel = [this](int preset, int y) {
            return m_run->find<QLabel>(u"imgBG%1"_s.arg(preset))->pixmap().toImage().pixelColor(0, y);
        };
        // Velvet: deep indigo with lighter bands at the ends.
        QCOMPARE(pixel(1, 125), QColor(0x11, 0x00, 0x55));
        // The ends are compared by lightness, which leaves their exact shade open while the middle
        // colour is fixed.
        QVERIFY(pixel(1, 0).lightness() > 150);
        QVERIFY(pixel(1, 249).lightness() > pixel(1, 125).lightness());
        // Red Back: black with red at the ends.
        QCOMPARE(pixel(2, 125), kBlack);
        QCOMPARE(pixel(2, 0), QColor(255, 0, 0));
        // Silver Shadow: white to black.
        QCOMPARE(pixel(4, 0), QColor(Qt::white));
        QCOMPARE(pixel(4, 249), kBlack);
        // Remember the 60's: black ends.
        QCOMPARE(pixel(3, 0), kBlack);
        QCOMPARE(pixel(3, 249), kBlack);
        // The picture buttons, the product icon and the emblem are there.
        QVERIFY(!ProductIcon().isNull());
        QVERIFY(!m_run->main->windowIcon().isNull());
        // A button without its picture would still pass the colour tests, which look at the
        // palette alone, so the pictures are checked here.
        for (const QString& name : kButtons)
            QVERIFY2(!m_run->find<QLabel>(name)->pixmap().isNull(), qPrintable(name));
        QVERIFY(!m_run->find<QLabel>(u"imgHound"_s)->pixmap().isNull());
    }

    void fromTheSixtiesToVelvet()
    {
        // Scheme 3 changes things the other presets leave alone, the two extra words and a green
        // window. Going on to Velvet shows that a preset also takes back what the scheme before it
        // did.
        startWithScheme(u"3"_s);
        QVERIFY(shown(u"lblGroovey"_s));
        QCOMPARE(background(client()), kGreen);
        applyStored(u"1"_s);
        QVERIFY(!shown(u"lblGroovey"_s));
        QVERIFY(!shown(u"lblBaby"_s));
        QCOMPARE(background(client()), kBlack);
        QCOMPARE(bg()->pixmap().toImage().pixelColor(0, 125), QColor(0x11, 0x00, 0x55));
    }

    void fromAfricaToSilverShadow()
    {
        // The reverse case of a scheme that hides controls: Africa removes the hound and both
        // shapes, and the next preset has to show them again.
        startWithScheme(u"6"_s);
        QVERIFY(!shown(u"imgHound"_s));
        QVERIFY(!shown(u"Shape1"_s));
        QVERIFY(!shown(u"Shape2"_s));
        applyStored(u"4"_s);
        QVERIFY(shown(u"imgHound"_s));
        QVERIFY(shown(u"Shape1"_s));
        QVERIFY(shown(u"Shape2"_s));
        QCOMPARE(bg()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::white));
    }

    // ------------------------------------------------------------ windows that follow the scheme

    void resultsWindowFollowsTheScheme_data()
    {
        // picture says whether the Results window has a background, which is not the same as for
        // the main window: Red Back and Tie dyed have one there but none here.
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("button");
        QTest::addRow("Velvet") << u"1"_s << true << kGreen << kGreen;
        QTest::addRow("Red Back") << u"2"_s << false << QColor(255, 0, 0) << kBlack;
        QTest::addRow("Silver Shadow") << u"4"_s << true << kGreen << kGreen;
        QTest::addRow("Tie dyed") << u"5"_s << false << QColor(0, 0, 255) << QColor(0, 0, 255);
        QTest::addRow("Africa") << u"6"_s << true << QColor(255, 255, 180) << QColor(255, 255, 120);
        QTest::addRow("Classic") << u"10"_s << false << kGreen << kGreen;
        QTest::addRow("Custom") << u"11"_s << false << QColor(Qt::white) << kGreen;
    }
    void resultsWindowFollowsTheScheme()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, picture);
        QFETCH(QColor, label);
        QFETCH(QColor, button);
        startWithScheme(scheme);
        frmResults* r = openResults();
        QVERIFY(r);
        // Checked both as hidden and as empty, so a picture left in a hidden label would be
        // noticed too.
        QCOMPARE(!r->imgBG->isHidden(), picture);
        QCOMPARE(!r->imgBG->pixmap().isNull(), picture);
        if (picture)
            QCOMPARE(r->imgBG->pixmap().toImage(), bg()->pixmap().toImage());
        // The members are of different widget types, so the list names QWidget* as its element
        // type; without that the loop could not deduce one.
        for (QWidget* w : std::initializer_list<QWidget*>{r->lblFav, r->lblDetails, r->lblMatches,
                                                          r->lblsearch, r->lblTitle, r->Shape1,
                                                          r->Line1})
            QVERIFY2(foreground(w) == label, qPrintable(w->objectName()));
        for (QWidget* w : std::initializer_list<QWidget*>{r->picPlayAll, r->picRandom,
                                                          r->picExit, r->picClose})
            QVERIFY2(background(w) == button, qPrintable(w->objectName()));
    }

    void silverShadowResultsShowTheWhiteToBlackPicture()
    {
        startWithScheme(u"4"_s);
        frmResults* r = openResults();
        // Looks at what is painted, since the picture is a strip one pixel wide that has to be
        // stretched. The limit of 245 allows for the shade that scaling mixes into the top row.
        const QImage header = r->imgBG->grab().toImage();
        QVERIFY(!header.isNull());
        QVERIFY(header.pixelColor(header.width() / 2, 0).lightness() > 245); // white at the top
        // An open window keeps its colours when the scheme changes; a new one takes the new ones.
        applyStored(u"2"_s);
        QVERIFY(!r->imgBG->pixmap().isNull());
        // The old window has to be gone before the next one is opened, so that the colours read
        // below are those of the new window.
        r->close();
        flushDeletes();
        r = openResults();
        QVERIFY(r->imgBG->pixmap().isNull());
        QCOMPARE(foreground(r->lblTitle), QColor(255, 0, 0));
    }

    void unreadableCustomColoursLeaveTheWindowsOwn()
    {
        start();
        // start() has already made Custom.ini, so these lines replace its colours. Set before the
        // start they would not show that an applied scheme reads the file anew.
        setCustom(u"LabelsColor"_s, u"purple"_s);
        setCustom(u"ButtonsColor"_s, u"x"_s);
        applyStored(u"11"_s);
        // The state keeps the text as it was written, with "&H" in front and unchecked. The
        // windows opened afterwards find that it is no colour and stay with their own green.
        QCOMPARE(m_run->state.SchemeLabelColor, u"&Hpurple"_s);
        QCOMPARE(m_run->state.SchemeButtonColor, u"&Hx"_s);
        frmResults* r = openResults();
        QCOMPARE(foreground(r->lblTitle), kGreen);
        QCOMPARE(background(r->picClose), kGreen);
        frmFavorites* f = openFavorites();
        QVERIFY(f);
        QCOMPARE(foreground(f->lblTitle), kGreen);
        QCOMPARE(background(f->picBrowse), kGreen);
    }

    void favoritesWindowFollowsTheScheme_data()
    {
        // As for the Results window, picture is about this window alone: scheme 3 has a picture on
        // the main window but none here.
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("button");
        QTest::addRow("Velvet") << u"1"_s << true << kGreen << kGreen;
        QTest::addRow("Red Back") << u"2"_s << false << QColor(255, 0, 0) << kBlack;
        QTest::addRow("Remember the 60's") << u"3"_s << false << kGreen << kGreen;
        QTest::addRow("Silver Shadow") << u"4"_s << true << kGreen << kGreen;
        QTest::addRow("Africa") << u"6"_s << true << QColor(255, 255, 180) << QColor(255, 255, 120);
        QTest::addRow("Custom") << u"11"_s << false << QColor(Qt::white) << kGreen;
    }
    void favoritesWindowFollowsTheScheme()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, picture);
        QFETCH(QColor, label);
        QFETCH(QColor, button);
        startWithScheme(scheme);
        frmFavorites* f = openFavorites();
        QVERIFY(f);
        QCOMPARE(!f->imgBG->isHidden(), picture);
        if (picture)
            QCOMPARE(f->imgBG->pixmap().toImage(), bg()->pixmap().toImage());
        for (QWidget* w : std::initializer_list<QWidget*>{f->lblRefresh, f->lblClear, f->lblCount,
                                                          f->lblRandom, f->lblTitle, f->Shape1,
                                                          f->Line1})
            QVERIFY2(foreground(w) == label, qPrintable(w->objectName()));
        QCOMPARE(background(f->picClose), button);
        QCOMPARE(background(f->picBrowse), button);
        // Browse flashes and comes back to the scheme's button colour.
        QTest::mouseClick(f->picBrowse, Qt::LeftButton);
        // The click changes the button's colour for a moment; by the time mouseClick() returns it
        // must be the scheme's colour again and not a fixed one, which the black of Red Back would
        // show.
        QCOMPARE(background(f->picBrowse), button);
    }

    // ------------------------------------------------------------ the custom scheme

    void newCustomIniOnTheMainWindow()
    {
        // No Custom.ini exists yet in the new data folder, so this start has to write the default
        // one, 21 lines with CR LF, and then show what it says.
        startWithScheme(u"11"_s);
        QCOMPARE(ReadWholeFile(customFile()).count("\r\n"), 21);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), QColor(Qt::white));
        for (const QString& name : kButtons)
            QCOMPARE(background(ctl(name)), kGreen);
        QCOMPARE(background(client()), kBlack);
        // The background label counts as shown although it holds no picture, which the check on
        // its pixmap below confirms. Compare Classic, where the label is hidden.
        for (const QString& name : {u"lblFolderHead"_s, u"lblFoldersSet"_s, u"picPlayFav"_s,
                                    u"picEditFav"_s, u"picAutoPlayOff"_s, u"imgBG"_s})
            QVERIFY2(shown(name), qPrintable(name));
        for (const QString& name : {u"lblTitle"_s, u"lblFav"_s, u"lblAuto"_s, u"lblEnter"_s,
                                    u"imgHound"_s, u"Image2"_s, u"Image3"_s, u"Shape1"_s,
                                    u"Shape2"_s, u"Line1"_s, u"picAutoPlayOn"_s})
            QVERIFY2(!shown(name), qPrintable(name));
        QVERIFY(bg()->pixmap().isNull());
        // The state holds the colours as text in the order blue, green, red. White and pure green
        // read the same from either end, so the order is tested with other values in
        // hexadecimalLabelColours().
        QCOMPARE(m_run->state.SchemeLabelColor, u"&Hffffff"_s);
        QCOMPARE(m_run->state.SchemeButtonColor, u"&H00ff00"_s);
    }

    void customIniMissingWhenApplied()
    {
        start();
        // The removal must succeed, which also shows that a start makes the file even when another
        // scheme is in use.
        QVERIFY(QFile::remove(customFile()));
        applyStored(u"11"_s);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), kGreen);
        // With no file there are no settings to read, and a missing one counts as "not shown".
        // That differs from the default file, which shows the folder labels and the buttons for
        // Favorites.
        for (const QString& name : {u"lblTitle"_s, u"lblFav"_s, u"imgHound"_s, u"lblFolderHead"_s,
                                    u"lblFoldersSet"_s, u"picPlayFav"_s, u"picEditFav"_s,
                                    u"picAutoPlayOff"_s, u"picAutoPlayOn"_s})
            QVERIFY2(!shown(name), qPrintable(name));
        QCOMPARE(ctl(u"txtSearch"_s)->y(), Twips::ToPixelsY(1200));
    }

    void hexadecimalLabelColours_data()
    {
        // The lowest byte is red: "ff" is 0000ff, so red is 255 and the rest 0, while "FF0000" has
        // its 255 in the highest byte, which is blue. Letter case makes no difference, and an
        // empty value gives green.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("color");
        QTest::addRow("ff red") << u"ff"_s << QColor(255, 0, 0);
        QTest::addRow("FF0000 blue") << u"FF0000"_s << QColor(0, 0, 255);
        QTest::addRow("empty green") << QString() << kGreen;
    }
    void hexadecimalLabelColours()
    {
        QFETCH(QString, value);
        QFETCH(QColor, color);
        start();
        setCustom(u"LabelsColor"_s, value);
        applyStored(u"11"_s);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), color);
    }

    void unreadableColourLeavesThePreviousOne()
    {
        // Two results in one: the label colour cannot be read, so the blue of the scheme before
        // stays, while the button colour from the default file can be read and is applied all the
        // same.
        startWithScheme(u"5"_s); // blue labels and buttons
        setCustom(u"LabelsColor"_s, u"purple"_s);
        applyStored(u"11"_s);
        QCOMPARE(foreground(ctl(u"lblFolderHead"_s)), QColor(0, 0, 255));
        QCOMPARE(background(ctl(u"picSearch"_s)), kGreen);
    }

    void foldersVisYes()
    {
        start();
        // The value is neither "1" nor empty, and the two places read it differently: the main
        // window hides the folder labels, while the dialog shows its box ticked.
        setCustom(u"FoldersVis"_s, u"yes"_s);
        applyStored(u"11"_s);
        QVERIFY(!shown(u"lblFolderHead"_s));
        QVERIFY(!shown(u"lblFoldersSet"_s));
        frmCustom dialog(m_run->context);
        QVERIFY(dialog.chkFolders->isChecked());
    }

    void deletedBackgroundShowsTheBlackWindow()
    {
        start();
        // Nothing is written under this name, so the setting points to a missing file. The label
        // must stay empty, leaving the window's own black.
        setCustom(u"Background"_s, file(u"gone.jpg"_s));
        applyStored(u"11"_s);
        QVERIFY(bg()->pixmap().isNull());
        QCOMPARE(background(client()), kBlack);
    }

    void stretchedThenFittedThenAPreset()
    {
        start();
        // A picture four times as wide as high, so that stretching and fitting give clearly
        // different results.
        setCustom(u"Background"_s, writePicture(*m_files, u"wide.png"_s, 400, 100, "PNG"));
        applyStored(u"11"_s);
        QVERIFY(!bg()->pixmap().isNull());
        QCOMPARE(bg()->geometry(), QRect(0, 0, client()->width(), Twips::ToPixelsY(3495)));

        // Changed in the state alone and applied again; scheme 11 is still the stored one, so
        // nothing needs to be written.
        m_run->state.StretchBGOption = u"0"_s;
        ApplyScheme(m_run->context);
        // Four times as wide as high: the full width, centred from top to bottom.
        const auto fit = ModulePic::FitPicture(Twips::FromPixelsX(client()->width()),
                                               Twips::FromPixelsY(client()->height()), 400, 100);
        QVERIFY(fit);
        QCOMPARE(bg()->x(), 0);
        QCOMPARE(bg()->width(), client()->width());
        // One pixel of difference is allowed because both the conversion to twips and the division
        // by four can round.
        QVERIFY(std::abs(bg()->height() - client()->width() / 4) <= 1);
        QVERIFY(std::abs(bg()->y() - Twips::ToPixelsY(fit->top)) <= 1);
        QVERIFY(bg()->y() > 0);
        QVERIFY(!bg()->isHidden());

        // A preset afterwards has the designed top and height again.
        applyStored(u"4"_s);
        // Fitting has moved and resized the label. A preset must set both back, or its strip would
        // be drawn in the band left by the fitted picture.
        QCOMPARE(bg()->geometry(), QRect(0, 0, client()->width(), Twips::ToPixelsY(3495)));
    }

    void autoPlayButtonComesBackAfterTheCustomScheme()
    {
        // AutoPlayAll decides which button of the pair is shown, so the test starts with it on;
        // otherwise the "off" button would be the one to come back.
        start("[MusicSearch]\r\nAutoPlayAll=True\r\n[Settings]\r\nStretchBG=1\r\n");
        QVERIFY(shown(u"picAutoPlayOn"_s));
        // An empty value hides the whole pair. The preset applied next has to bring back just the
        // one that matches the state, not both.
        setCustom(u"PlayallButtonVis"_s, QString());
        applyStored(u"11"_s);
        QVERIFY(!shown(u"picAutoPlayOn"_s));
        QVERIFY(!shown(u"picAutoPlayOff"_s));
        applyStored(u"1"_s);
        QVERIFY(shown(u"picAutoPlayOn"_s));
        QVERIFY(!shown(u"picAutoPlayOff"_s));
        // With the pair shown, Auto-Play still switches as before.
        QTest::mouseClick(m_run->find<QWidget>(u"picAutoPlayOn"_s), Qt::LeftButton);
        QVERIFY(shown(u"picAutoPlayOff"_s));
        QCOMPARE(m_run->state.AutoPlayAllFlag, u"False"_s);
    }

    // ------------------------------------------------------------ the background picture

    void droppingPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addRow("JPEG") << u"p.jpg"_s << QByteArray("JPEG");
        QTest::addRow("bitmap") << u"p.bmp"_s << QByteArray("BMP");
        QTest::addRow("PNG") << u"p.png"_s << QByteArray("PNG");
        QTest::addRow("GIF") << u"p.gif"_s << QByteArray("GIF");
        // The contents decide and not the name, so a JPEG called photo.txt must be taken just like
        // p.jpg.
        QTest::addRow("JPEG named .txt") << u"photo.txt"_s << QByteArray("JPEG");
    }
    void droppingPictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        startWithScheme(u"11"_s);
        QString path;
        // Written from fixed bytes, since Qt can read this format but has no writer for it.
        if (format == "GIF") {
            path = file(name);
            writeBytes(path, kGif);
        } else {
            path = writePicture(*m_files, name, 64, 48, format.constData());
        }
        std::unique_ptr<QMimeData> data(filesData({path}));
        dropOnMain(data.get(), overBackground());
        // No message may appear. The checks after it follow the drop to its end: the path is
        // stored with the platform's separators and the picture is shown in the stretched place.
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        QCOMPARE(custom(u"Background"_s), QDir::toNativeSeparators(path));
        QVERIFY(!bg()->pixmap().isNull());
        QVERIFY(!bg()->isHidden());
        QCOMPARE(bg()->geometry(), QRect(0, 0, client()->width(), Twips::ToPixelsY(3495)));
    }

    void bigPicturesAreShown_data()
    {
        // The sizes matter more than the formats. At four bytes a pixel, 6000 x 6000 takes
        // 144,000,000 bytes, against a limit of 134,217,728; the bitmap reaches the same number
        // with 12000 x 12000 at one byte each.
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Each decodes to more than Qt's 128 MB at its full size.
        QTest::addRow("PNG 6000 x 6000") << u"png"_s << 6000 << 6000;
        QTest::addRow("BMP 12000 x 12000, 8 bits") << u"bmp"_s << 12000 << 12000;
        QTest::addRow("GIF 6000 x 6000") << u"gif"_s << 6000 << 6000;
        QTest::addRow("GIF 16000 x 1000") << u"gif"_s << 16000 << 1000;
    }
    void bigPicturesAreShown()
    {
        QFETCH(QString, format);
        QFETCH(int, width);
        QFETCH(int, height);
        startWithScheme(u"11"_s);
        const QString path = file(u"big."_s + format);
        const QColor colour(Qt::darkCyan);
        // The pictures are written by helpers that take just a size and one colour, so the test
        // itself never holds a picture of this size in memory as a QImage.
        if (format == u"png")
            QVERIFY(BigPictures::WritePng(path, width, height, colour));
        else if (format == u"bmp")
            QVERIFY(BigPictures::WriteBmpRle8(path, width, height, colour));
        else
            QVERIFY(BigPictures::WriteGif(path, width, height, colour));
        std::unique_ptr<QMimeData> data(filesData({path}));
        dropOnMain(data.get(), overBackground());
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        QCOMPARE(custom(u"Background"_s), QDir::toNativeSeparators(path));
        // Decoded at the size it is shown, in its own proportions.
        const QImage shown = bg()->pixmap().toImage();
        QVERIFY(!shown.isNull());
        // The longer side comes down to 2560 and the other follows. For 16000 x 1000 that is 2560
        // x 160, and the next line confirms it: 2560 * 1000 / 16000 = 160.
        QCOMPARE(std::max(shown.width(), shown.height()), 2560);
        QCOMPARE(shown.width() * height / width, shown.height());
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), colour);
        const auto loaded = LoadPictureFile(path);
        QVERIFY(loaded);
        // The full size is still reported next to the smaller pixmap, as fitting works from the
        // picture's own size.
        QCOMPARE(loaded->naturalSize, QSize(width, height));
    }

    void pictureTooLargeToDecodeIsRefusedClearly()
    {
        startWithScheme(u"11"_s);
        // Read after the start, once the default Custom.ini exists, so it is the value that a
        // refused drop has to leave in place.
        const QString before = custom(u"Background"_s);
        // 40000 x 30000 pixels would take 4.8 GB decoded.
        const QString path = file(u"huge.gif"_s);
        QVERIFY(BigPictures::WriteGif(path, 40000, 30000, Qt::darkCyan));
        std::unique_ptr<QMimeData> data(filesData({path}));
        dropOnMain(data.get(), overBackground());
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(m_run->fakes.messages.shown[0].title, u"Invalid Picture"_s);
        // A different text from the one for an unknown format, so the user learns that the size is
        // the reason.
        QCOMPARE(m_run->fakes.messages.shown[0].text, u"Sorry that picture is too large to be shown."_s);
        QCOMPARE(custom(u"Background"_s), before);
    }

    void largeBackgroundStartsFromItsSmallCopy()
    {
        startWithScheme(u"11"_s);
        const QString path = file(u"big.png"_s);
        // The width of 3000 is above the 2560 that a picture is brought down to, so a small copy
        // is worth keeping.
        QVERIFY(BigPictures::WritePng(path, 3000, 2000, Qt::darkCyan)); // larger than shown
        std::unique_ptr<QMimeData> data(filesData({path}));
        dropOnMain(data.get(), overBackground());
        QCOMPARE(bg()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkCyan));
        // The small copy kept in the data folder names the picture it was made from.
        const QString copy = m_data->filePath(QString::fromLatin1(kPictureCacheFile));
        const QString source = QImageReader(copy).text(u"SonghoundSource"_s);
        // Compared by its beginning, because the entry holds more than the path. Its full text is
        // reused below, so the marked copy passes for the one the program made.
        QVERIFY(source.startsWith(QFileInfo(path).absoluteFilePath()));
        // A start shows the copy (marked red here) without decoding the picture.
        QImage marked(100, 100, QImage::Format_RGB32);
        marked.fill(Qt::red);
        QImageWriter writer(copy, "png");
        writer.setText(u"SonghoundSource"_s, source);
        // Replaces the copy by a red one with the same source entry. Red on the next start can
        // come only from the copy, since the picture itself is dark cyan.
        QVERIFY(writer.write(marked));
        // The run is ended but the data folder stays, so the next start finds the stored setting
        // and the changed copy.
        m_run.reset();
        startWithScheme(u"11"_s);
        QCOMPARE(bg()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
        // A changed picture is decoded again, and its copy made anew.
        QFile picture(path);
        QVERIFY(picture.open(QIODevice::ReadWrite));
        // Moves the file's time back by an hour and leaves its contents as they are: the changed
        // time alone must make the copy out of date. The file has to be open for writing to set
        // it.
        QVERIFY(picture.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
        picture.close();
        m_run.reset();
        startWithScheme(u"11"_s);
        QCOMPARE(bg()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkCyan));
        // The copy on the disk is dark cyan again as well, so it has been written anew and not
        // merely passed over.
        QCOMPARE(QImage(copy).pixelColor(5, 5), QColor(Qt::darkCyan));
    }

    void droppingOnTheWholeWindow_data()
    {
        // The controls in the list could each take a drop on their own or swallow it; the search
        // box in particular accepts text and addresses.
        QTest::addColumn<QString>("over");
        QTest::addRow("background") << u"imgBG"_s;
        QTest::addRow("search box") << u"txtSearch"_s;
        QTest::addRow("a label") << u"lblFoldersSet"_s;
        QTest::addRow("a picture button") << u"picSearch"_s;
    }
    void droppingOnTheWholeWindow()
    {
        QFETCH(QString, over);
        startWithScheme(u"11"_s);
        const QString path = writePicture(*m_files, u"p.png"_s, 30, 20, "PNG");
        QWidget* target = ctl(over);
        // The middle of the background may lie under another control, so that row uses the point
        // known to be free.
        const QPoint at = over == u"imgBG"_s ? overBackground() : target->geometry().center();
        std::unique_ptr<QMimeData> data(filesData({path}));
        // Taken as a copy, also when the source proposes a move: the file stays where it is.
        QCOMPARE(dropOnMain(data.get(), at, true), Qt::CopyAction);
        QVERIFY(QFile::exists(path));
        QCOMPARE(custom(u"Background"_s), QDir::toNativeSeparators(path));
        QCOMPARE(bg()->pixmap().size(), QSize(30, 20));
        if (over == u"txtSearch"_s)
            QVERIFY(m_run->main->txtSearch->text().isEmpty());
    }

    void textStillDropsIntoTheSearchBox()
    {
        start();
        QMimeData data;
        data.setText(u"queen"_s);
        // The window takes drops of pictures everywhere, which must not cost the search box its
        // ordinary drop of text.
        dropOnMain(&data, m_run->main->txtSearch->geometry().center());
        QCOMPARE(m_run->main->txtSearch->text(), u"queen"_s);
        QCOMPARE(custom(u"Background"_s), QString());
    }

    void droppingATextFile()
    {
        start();
        const QString before = writePicture(*m_files, u"old.png"_s, 10, 10, "PNG");
        // A known picture is set first, so the test can tell that a refused drop keeps both the
        // setting and what is on the screen.
        setCustom(u"Background"_s, before);
        applyStored(u"11"_s);
        const QString text = file(u"notes.txt"_s);
        writeBytes(text, "just some words\r\n");
        std::unique_ptr<QMimeData> data(filesData({text}));
        dropOnMain(data.get(), overBackground());
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        const ShownMessage& m = m_run->fakes.messages.shown.first();
        QCOMPARE(m.title, u"Invalid Picture"_s);
        QCOMPARE(m.text, u"Sorry that picture format is not supported."_s);
        // The message is a plain notice with one button, so there is no answer that could change
        // what happens next.
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QCOMPARE(custom(u"Background"_s), before);
        QCOMPARE(bg()->pixmap().size(), QSize(10, 10)); // the previous picture stays
    }

    void droppingAnSvgIsRefused()
    {
        start();
        const QString svg = file(u"shape.svg"_s);
        // A well-formed SVG, which Qt can read where its plugin is installed; it is refused like
        // other unsupported formats, with one message and no change to the setting.
        writeBytes(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<rect width='10' height='10'/></svg>");
        std::unique_ptr<QMimeData> data(filesData({svg}));
        dropOnMain(data.get(), overBackground());
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(custom(u"Background"_s), QString());
    }

    void droppingTwoPicturesTakesTheFirst()
    {
        startWithScheme(u"11"_s);
        // The two pictures have their sides exchanged, so the size of the pixmap alone tells which
        // one was taken.
        const QString a = writePicture(*m_files, u"a.png"_s, 20, 10, "PNG");
        const QString b = writePicture(*m_files, u"b.png"_s, 10, 20, "PNG");
        std::unique_ptr<QMimeData> data(filesData({a, b}));
        dropOnMain(data.get(), overBackground());
        QCOMPARE(custom(u"Background"_s), QDir::toNativeSeparators(a));
        QCOMPARE(bg()->pixmap().size(), QSize(20, 10));
    }

    void droppingSongsDoesNothing_data()
    {
        QTest::addColumn<QString>("name");
        // Both spellings of the ending are tried, as the comparison must not depend on letter
        // case.
        QTest::addRow("mp3") << u"song.mp3"_s;
        QTest::addRow("MP3") << u"SONG.MP3"_s;
    }
    void droppingSongsDoesNothing()
    {
        QFETCH(QString, name);
        start();
        const QString song = file(name);
        writeBytes(song, QByteArray(100, 'x'));
        std::unique_ptr<QMimeData> data(filesData({song}));
        dropOnMain(data.get(), overBackground());
        // Unlike a text file, a song is passed over without a message. The hundred bytes are no
        // picture, so reading them as one would have brought up the notice.
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        QCOMPARE(custom(u"Background"_s), QString());
    }

    void droppingTextOnTheBackgroundDoesNothing()
    {
        startWithScheme(u"11"_s);
        QMimeData data;
        data.setText(u"hello"_s);
        dropOnMain(&data, overBackground());
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        QCOMPARE(custom(u"Background"_s), QString());
        // Text dropped beside the search box must not end up in it either.
        QVERIFY(m_run->main->txtSearch->text().isEmpty());
    }

    void largeAndTurnedPictures()
    {
        // A picture larger than any screen is decoded smaller but fitted by its own size.
        const QString large = writePicture(*m_files, u"large.png"_s, 4000, 1000, "PNG");
        const auto loaded = LoadPictureFile(large);
        QVERIFY(loaded);
        QCOMPARE(loaded->naturalSize, QSize(4000, 1000));
        // Scaled by 2560 / 4000 = 0.64, which makes the height 640. The natural size above stays
        // 4000 x 1000, so fitting is not affected by the smaller pixmap.
        QCOMPARE(loaded->pixmap.size(), QSize(2560, 640));
        // A photograph taken turned: its size as it is seen.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QImageWriter writer(file(u"turned.jpg"_s), "jpeg");
        // The pixels are stored as 40 x 20 with a note to turn them by 90 degrees. A reader that
        // ignored the note would report 40 x 20 instead of 20 x 40.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(image));
        const auto turned = LoadPictureFile(file(u"turned.jpg"_s));
        QVERIFY(turned);
        QCOMPARE(turned->naturalSize, QSize(20, 40));
        QCOMPARE(turned->pixmap.size(), QSize(20, 40));
        // A file that is no picture, and one that is gone.
        writeBytes(file(u"broken.jpg"_s), QByteArray::fromHex("ffd8ffe000104a464946") + "rest");
        // Contents that cannot be decoded and a missing file give the same empty result, so
        // callers have one case to test for.
        QVERIFY(!LoadPictureFile(file(u"broken.jpg"_s)));
        QVERIFY(!LoadPictureFile(file(u"gone.png"_s)));
    }

    void droppedPictureUnderAPresetShowsLater()
    {
        startWithScheme(u"1"_s);
        const QString p = writePicture(*m_files, u"mine.png"_s, 30, 30, "PNG");
        std::unique_ptr<QMimeData> data(filesData({p}));
        dropOnMain(data.get(), overBackground());
        QCOMPARE(custom(u"Background"_s), QDir::toNativeSeparators(p));
        // Velvet's picture is back at once; the file waits for the custom scheme.
        QCOMPARE(bg()->pixmap().width(), 1);
        applyStored(u"11"_s);
        QCOMPARE(bg()->pixmap().size(), QSize(30, 30));
    }

    void doubleClickMovesTheSearchBox()
    {
        startWithScheme(u"11"_s);
        QWidget* search = ctl(u"txtSearch"_s);
        QWidget* enter = ctl(u"lblEnter"_s);
        QCOMPARE(search->y(), Twips::ToPixelsY(1200));
        // The first double click lowers the box from 1200 to 2180 twips and its label from 930 to
        // 2000; the next one raises them again. The click is sent to the background label itself,
        // whatever else lies at that point.
        QTest::mouseDClick(bg(), Qt::LeftButton, {}, overBackground());
        QCOMPARE(search->y(), Twips::ToPixelsY(2180));
        QCOMPARE(enter->y(), Twips::ToPixelsY(2000));
        // The new place is stored at once, in twips, so it does not depend on the resolution of
        // the screen.
        QCOMPARE(custom(u"SearchTextTop"_s), u"2180"_s);
        QTest::mouseDClick(bg(), Qt::LeftButton, {}, overBackground());
        QCOMPARE(search->y(), Twips::ToPixelsY(1200));
        QCOMPARE(enter->y(), Twips::ToPixelsY(930));
        QCOMPARE(custom(u"SearchTextTop"_s), u"1200"_s);
        // The stored height is what the custom scheme shows; the presets put it back high.
        QTest::mouseDClick(bg(), Qt::LeftButton, {}, overBackground());
        applyStored(u"1"_s);
        // A preset shows the box high without touching the stored 2180, which is why the custom
        // scheme can put it low again two lines further on.
        QCOMPARE(search->y(), Twips::ToPixelsY(1200));
        applyStored(u"11"_s);
        QCOMPARE(search->y(), Twips::ToPixelsY(2180));
        QCOMPARE(enter->y(), Twips::ToPixelsY(2000));
    }

    void clickOnTheBackgroundFocusesTheSearchBox()
    {
        startWithScheme(u"4"_s);
        m_run->main->activateWindow();
        // hasFocus() is true only in the active window, so the test has to wait until the window
        // system has made it so.
        QVERIFY(QTest::qWaitForWindowActive(m_run->main.get()));
        // The focus is moved away first; the search box might have it from the start, and the
        // click would then prove nothing.
        m_run->find<QWidget>(u"cmdSearch"_s)->setFocus();
        QVERIFY(!m_run->main->txtSearch->hasFocus());
        QTest::mouseClick(bg(), Qt::LeftButton, {}, overBackground());
        QVERIFY(m_run->main->txtSearch->hasFocus());
    }

    // ------------------------------------------------------------ Color Schemes dialog

    frmSchemes* openSchemes()
    {
        // Opens the dialog from its menu entry, so a second call also tests what that entry does
        // when the dialog is already open.
        m_run->action(u"submnuSchemes"_s)->trigger();
        return m_run->context.schemes;
    }

    void schemesDialogSelection_data()
    {
        // selected is the option ticked on opening. There are options 0 to 12, so 13 is out of
        // range and "x1" is no number; both fall back to 10, as do 8 and 12. The value 0 is kept,
        // although its option is not shown.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::addRow("nothing stored") << QString() << 10;
        QTest::addRow("8") << u"8"_s << 10;
        QTest::addRow("12") << u"12"_s << 10;
        QTest::addRow("0") << u"0"_s << 0;
        QTest::addRow("3") << u"3"_s << 3;
        QTest::addRow("11") << u"11"_s << 11;
        QTest::addRow("not a number") << u"x1"_s << 10;
        QTest::addRow("no such option") << u"13"_s << 10;
    }
    void schemesDialogSelection()
    {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        if (stored.isNull())
            start();
        else
            startWithScheme(stored);
        frmSchemes* dialog = openSchemes();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->SelectedOption(), selected);
        QVERIFY(dialog->Option1[selected]->isChecked());
        QCOMPARE(dialog->windowTitle(), u"Color Schemes"_s);
        // Opened again: the same window comes to the front.
        QCOMPARE(openSchemes(), dialog);
    }

    void schemesDialogCaptions()
    {
        start();
        frmSchemes* dialog = openSchemes();
        // Thirteen options exist but eight are visible: number 0 and the four spare ones are
        // hidden. They stay in the list so that an index is also the number that gets stored.
        QCOMPARE(dialog->Option1.size(), 13);
        QStringList shownCaptions;
        for (QRadioButton* option : dialog->Option1) {
            if (option->isVisible())
                shownCaptions << option->text();
        }
        QCOMPARE(shownCaptions, (QStringList{u"Velvet"_s, u"Red Back"_s, u"Remember the 60's"_s,
                                             u"Silver Shadow"_s, u"Tie dyed"_s, u"Africa"_s,
                                             u"Classic"_s, u"Custom (see Help)"_s}));
        QCOMPARE(dialog->Option1[0]->text(), u"Scheme 1"_s);
        for (int spare : {7, 8, 9, 12})
            QCOMPARE(dialog->Option1[spare]->text(), u"Spare"_s);
        QCOMPARE(dialog->Frame1->title(), u"Select Color Scheme (Skin)"_s);
        QVERIFY(dialog->cmdOK->isDefault());
        QCOMPARE(dialog->cmdOK->text(), u"Apply"_s);
        QCOMPARE(dialog->cmdCustom->text(), u"Custom Settings"_s);
        QCOMPARE(dialog->cmdClose->text(), u"Close"_s);
    }

    void schemesDialogApply()
    {
        start();
        frmSchemes* dialog = openSchemes();
        QTest::mouseClick(dialog->Option1[3], Qt::LeftButton); // choosing does nothing by itself
        // Choosing an option leaves both the file and the window as they were; the key does not
        // even exist before Apply is clicked.
        QCOMPARE(storedScheme(), u"<none>"_s);
        QVERIFY(!shown(u"lblGroovey"_s));
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(storedScheme(), u"3"_s);
        QVERIFY(shown(u"lblGroovey"_s));
        QVERIFY(dialog->isVisible()); // stays open
        QCOMPARE(m_run->state.CurrentScheme, u"3"_s);
    }

    void schemesDialogHiddenOptionStoresEmpty()
    {
        startWithScheme(u"0"_s);
        frmSchemes* dialog = openSchemes();
        QVERIFY(dialog->Option1[0]->isChecked());
        // Option 0 is ticked but hidden. Apply stores an empty value for it, and an empty value is
        // read as Classic, so the state becomes "10".
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(storedScheme(), QString());
        QCOMPARE(m_run->state.CurrentScheme, u"10"_s);
    }

    void schemesDialogClose()
    {
        startWithScheme(u"2"_s);
        QPointer<frmSchemes> dialog = openSchemes();
        QTest::mouseClick(dialog->Option1[4], Qt::LeftButton);
        // A marker that no scheme uses: if closing applied anything, the state would be
        // overwritten, even with the scheme that was already in use.
        m_run->state.CurrentScheme = u"unchanged"_s;
        QTest::mouseClick(dialog->cmdClose, Qt::LeftButton);
        flushDeletes();
        // The QPointer turns null when the dialog is deleted, so this tells a closed dialog from a
        // hidden one.
        QVERIFY(!dialog);
        QCOMPARE(storedScheme(), u"2"_s);
        QCOMPARE(m_run->state.CurrentScheme, u"unchanged"_s); // nothing applied
    }

    void schemesDialogCustomSettings()
    {
        start();
        QPointer<frmSchemes> dialog = openSchemes();
        QTest::mouseClick(dialog->cmdCustom, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!dialog);
        // One click does four things, checked in turn: the dialog goes away, scheme 11 is stored,
        // it is applied, and the Customise dialog opens.
        QCOMPARE(storedScheme(), u"11"_s);
        QCOMPARE(m_run->state.CurrentScheme, u"11"_s);
        QVERIFY(m_run->context.custom);
        QVERIFY(m_run->context.custom->isVisible());
        // The default custom scheme hides this frame while Classic shows it, so its absence proves
        // that the scheme reached the window.
        QVERIFY(!shown(u"Shape1"_s));
    }

    void schemesDialogReportsAnUnwritableSettingsFile()
    {
        start();
        QVERIFY(QFile::remove(settingsFile()));
        // A folder of that name makes writing fail for every user, which taking away write
        // permission would not do for an administrator.
        QVERIFY(QDir().mkpath(settingsFile())); // a folder where the file should be
        frmSchemes* dialog = openSchemes();
        QTest::mouseClick(dialog->Option1[1], Qt::LeftButton);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(m_run->fakes.messages.shown.first().title, u"Songhound - Settings"_s);
    }

    // ------------------------------------------------------------ Customise dialog

    frmCustom* openCustomise()
    {
        // Takes the user's way, through the button in the Color Schemes dialog. As a side effect
        // scheme 11 is stored and applied, which the tests below rely on.
        frmSchemes* schemes = openSchemes();
        QTest::mouseClick(schemes->cmdCustom, Qt::LeftButton);
        flushDeletes();
        return m_run->context.custom;
    }

    void customiseLoads()
    {
        start();
        frmCustom* dialog = openCustomise();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Customise"_s);
        QVERIFY(!dialog->isModal());
        // The boxes repeat what the default Custom.ini says: the four for the buttons and folders
        // are on, those for labels, title and icons are off.
        QVERIFY(dialog->chkShowFav->isChecked());
        QVERIFY(dialog->chkShowEdit->isChecked());
        QVERIFY(dialog->chkFolders->isChecked());
        QVERIFY(dialog->chkShowPlayAll->isChecked());
        QVERIFY(!dialog->chkLabels->isChecked());
        QVERIFY(!dialog->chkTitle->isChecked());
        QVERIFY(!dialog->chkIcons->isChecked());
        // The sliders start at 0 and do not take over the stored colours, although the labels are
        // white and the buttons green at this point.
        for (QScrollBar* bar : {dialog->HScrollR, dialog->HScrollG, dialog->HScrollB}) {
            QCOMPARE(bar->value(), 0);
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 255);
        }
        QCOMPARE(dialog->txtR->text(), u"0"_s);
        QVERIFY(!dialog->txtR->isEnabled());
        QCOMPARE(background(dialog->Picture1), kBlack);
        QCOMPARE(dialog->Label1->text(), u"These settings allow you to customise the text, butons "
                                         u"and colours of Songhound - while in the Custom Scheme."_s);
        QCOMPARE(dialog->Label2->text(), u"You can add your own background picture by dragging "
                                         u"and dropping it onto Songhound."_s);
    }

    void customisePicker()
    {
        start();
        frmCustom* dialog = openCustomise();
        // Each of the three small fields shows its own part alone, and Picture1 shows the mixture:
        // red 255 and blue 128 give (255, 0, 128).
        dialog->HScrollR->setValue(255);
        dialog->HScrollB->setValue(128);
        QCOMPARE(dialog->txtR->text(), u"255"_s);
        QCOMPARE(dialog->txtB->text(), u"128"_s);
        QCOMPARE(background(dialog->picRed), QColor(255, 0, 0));
        QCOMPARE(background(dialog->picGreen), kBlack);
        QCOMPARE(background(dialog->picBlue), QColor(0, 0, 128));
        QCOMPARE(background(dialog->Picture1), QColor(255, 0, 128));
    }

    void customiseLabelColourUntouchedIsBlack()
    {
        start();
        frmCustom* dialog = openCustomise();
        QTest::mouseClick(dialog->cmdLabelColor, Qt::LeftButton);
        // With the sliders untouched at 0 the colour is black, stored as the shortest hexadecimal
        // number, "0", without leading zeros.
        QCOMPARE(custom(u"LabelsColor"_s), u"0"_s);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), kBlack);
        // The labels change at once, but the state still has the former colour, so a window opened
        // before the next Apply would take that one.
        QCOMPARE(m_run->state.SchemeLabelColor, u"&Hffffff"_s); // until applied again
    }

    void customiseButtonColourLeavesStop()
    {
        start();
        frmCustom* dialog = openCustomise();
        dialog->HScrollR->setValue(255);
        QTest::mouseClick(dialog->cmdSetButtonText, Qt::LeftButton);
        // Red is the lowest byte, so 255 is stored as "FF" and not as "FF0000", which would be
        // blue.
        QCOMPARE(custom(u"ButtonsColor"_s), u"FF"_s);
        for (const QString& name : kButtons) {
            // This button keeps the green that the scheme gave it, while the other five turn red.
            const QColor expected = name == u"picStop"_s ? kGreen : QColor(255, 0, 0);
            QCOMPARE(background(ctl(name)), expected);
        }
    }

    void customiseApplyAndOk()
    {
        start();
        // Both settings are changed before the dialog opens, since opening it applies the scheme:
        // the hound is then visible and the one box that stands for both is ticked.
        setCustom(u"HoundImage"_s, u"1"_s);
        setCustom(u"MagnifyGlasses"_s, u"1"_s);
        frmCustom* dialog = openCustomise();
        QVERIFY(shown(u"imgHound"_s));
        QVERIFY(dialog->chkIcons->isChecked());
        dialog->chkIcons->setChecked(false);
        dialog->chkTitle->setChecked(true);
        QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
        // One box writes two keys. Unticked is stored as an empty value and ticked as "1", the
        // same form the default file uses.
        QCOMPARE(custom(u"HoundImage"_s), QString());
        QCOMPARE(custom(u"MagnifyGlasses"_s), QString());
        QCOMPARE(custom(u"TitleVis"_s), u"1"_s);
        QVERIFY(!shown(u"imgHound"_s));
        QVERIFY(shown(u"lblTitle"_s));
        QVERIFY(dialog->isVisible());
        QPointer<frmCustom> guard = dialog;
        dialog->chkShowFav->setChecked(false);
        // OK does what Apply does and then closes the dialog, whereas after Apply it had to be
        // visible still.
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!guard);
        QCOMPARE(custom(u"PlayFavButtonVis"_s), QString());
        QVERIFY(!shown(u"picPlayFav"_s));
    }

    void customiseCloseBoxWritesNothing()
    {
        start();
        QPointer<frmCustom> dialog = openCustomise();
        dialog->chkShowFav->setChecked(false);
        // close() is what the window's close box does. The changed tick is dropped, so the file
        // still has its "1".
        dialog->close();
        flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(custom(u"PlayFavButtonVis"_s), u"1"_s);
    }

    // ------------------------------------------------------------ Options dialog

    frmOptions* openOptions()
    {
        m_run->action(u"submnuOptions"_s)->trigger();
        return m_run->context.options;
    }

    void optionsTrackInfoYes()
    {
        start("[MusicSearch]\r\nTrackInfo=yes\r\n");
        frmOptions* dialog = openOptions();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowTitle(), u"Options"_s);
        // The older form "yes" is understood as ticked, and OK writes it back as "1", both to the
        // file and to the state.
        QVERIFY(dialog->chkTrackInfo->isChecked());
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(ReadIniValue(settingsFile(), u"MusicSearch"_s, u"TrackInfo"_s), u"1"_s);
        QCOMPARE(m_run->state.TrackInfoOption, u"1"_s);
    }

    void optionsStretchTwoFitsAtOnce()
    {
        start("[Settings]\r\nStretchBG=2\r\n[Scheme]\r\noptx=11\r\n");
        setCustom(u"Background"_s, writePicture(*m_files, u"square.png"_s, 50, 50, "PNG"));
        ApplyScheme(m_run->context);
        // The value 2 is stretched on the window although the dialog shows its box unticked. OK
        // then stores "0", and the picture is fitted without another step.
        QCOMPARE(bg()->geometry(), QRect(0, 0, client()->width(), Twips::ToPixelsY(3495)));
        QPointer<frmOptions> dialog = openOptions();
        QVERIFY(!dialog->chkBackGrndStretch->isChecked());
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"StretchBG"_s), u"0"_s);
        // A square picture in a wider window: as high as the area, centred.
        QCOMPARE(bg()->y(), 0);
        // The picture is square, so its height is that of the area and its width the same, with
        // the rest of the width split evenly at both sides. One pixel is allowed for rounding.
        QVERIFY(std::abs(bg()->height() - client()->height()) <= 1);
        QVERIFY(std::abs(bg()->width() - client()->height()) <= 1);
        QVERIFY(std::abs(bg()->x() - (client()->width() - client()->height()) / 2) <= 1);
    }

    void optionsOkRewritesAllFour()
    {
        start("[MusicSearch]\r\nAutoPlayAll=False\r\n");
        // Set to empty after the start, so the box is tested with no value at all.
        m_run->state.StretchBGOption = QString();
        frmOptions* dialog = openOptions();
        QVERIFY(!dialog->chkTrackInfo->isChecked()); // start-up made it "0"
        QVERIFY(!dialog->chkLastSearch->isChecked());
        QVERIFY(!dialog->chkRandFav->isChecked());
        QVERIFY(!dialog->chkBackGrndStretch->isChecked());
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        // OK writes the four keys although no box was touched, so none of them may read as missing
        // afterwards.
        for (const auto& [section, key] : {std::pair{u"Settings"_s, u"RememberLast"_s},
                                           std::pair{u"Settings"_s, u"RandomFav"_s},
                                           std::pair{u"Settings"_s, u"StretchBG"_s},
                                           std::pair{u"MusicSearch"_s, u"TrackInfo"_s}})
            QCOMPARE(ReadIniValue(settingsFile(), section, key, u"<none>"_s), u"0"_s);
    }

    void optionsRememberFolders_data()
    {
        // The first row has no RememberFolders key at all, which counts as switched on.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("on by default") << QByteArray("[MusicSearch]\r\nAutoPlayAll=False\r\n") << true;
        QTest::newRow("turned off before") << QByteArray("[Settings]\r\nRememberFolders=0\r\n") << false;
    }
    void optionsRememberFolders()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, ticked);
        start(settings);
        // The cache file is put in the test's own folder, so the user's real one is not touched.
        const QString cacheFile = file(u"xdg/Songhound/folders.cache"_s);
        QVERIFY(QDir().mkpath(file(u"xdg/Songhound"_s)));
        writeBytes(cacheFile, "remembered folders");
        // The shared cache belongs to the whole process and not to m_run, so the test sets it up
        // to match the row.
        SetSharedFolderCache(ticked, cacheFile);
        // Switches the shared cache off again when the function is left, also by a failed check,
        // so the other tests do not run with it.
        const auto off = qScopeGuard([] { SetSharedFolderCache(false, QString()); });

        QPointer<frmOptions> dialog = openOptions();
        QCOMPARE(dialog->chkRememberFolders->text(), u"Remember folders for faster searches"_s);
        QCOMPARE(dialog->chkRememberFolders->isChecked(), ticked);
        dialog->chkRememberFolders->setChecked(!ticked);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        // The box is turned over, so a row that starts ticked must store "0" and one that starts
        // unticked "1".
        const QString stored = ticked ? u"0"_s : u"1"_s;
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"RememberFolders"_s), stored);
        QCOMPARE(m_run->state.RememberFoldersOption, stored);
        // Off forgets the folders and deletes the file; on remembers them again.
        QCOMPARE(bool(SharedFolderCache()), !ticked);
        if (ticked)
            QVERIFY(!QFile::exists(cacheFile));
        // Opened a second time, the dialog must show the new choice and not the one from the
        // start.
        QCOMPARE(openOptions()->chkRememberFolders->isChecked(), !ticked);
    }

    void optionsMatchingBoxes_data()
    {
        // The two options have opposite defaults, accents ignored and folder names left out. The
        // second row reverses both, so each box is tested in both directions.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("folders");
        QTest::newRow("defaults") << QByteArray("[MusicSearch]\r\nAutoPlayAll=False\r\n") << true << false;
        QTest::newRow("both turned over before")
            << QByteArray("[Settings]\r\nFoldAccents=0\r\nMatchFolders=1\r\n") << false << true;
    }
    void optionsMatchingBoxes()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, fold);
        QFETCH(bool, folders);
        start(settings);
        QPointer<frmOptions> dialog = openOptions();
        auto* foldBox = dialog->findChild<QCheckBox*>(u"chkFoldAccents"_s);
        auto* foldersBox = dialog->findChild<QCheckBox*>(u"chkMatchFolders"_s);
        QVERIFY(foldBox && foldersBox);
        QCOMPARE(foldBox->text(), u"Ignore accents (bjork finds Björk)"_s);
        QCOMPARE(foldersBox->text(), u"Also match folder names"_s);
        QCOMPARE(foldBox->isChecked(), fold);
        QCOMPARE(foldersBox->isChecked(), folders);
        foldBox->setChecked(!fold);
        foldersBox->setChecked(!folders);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        // Turns a tick into the text that is stored, the same for the file and for the state.
        const auto flag = [](bool on) { return on ? u"1"_s : u"0"_s; };
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"FoldAccents"_s), flag(!fold));
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"MatchFolders"_s), flag(!folders));
        QCOMPARE(m_run->state.FoldAccentsOption, flag(!fold));
        QCOMPARE(m_run->state.MatchFoldersOption, flag(!folders));
        // The next search asks by them.
        m_run->state.SearchText = u"x"_s;
        // PrepareSearch() has to succeed to fill in the request, so it is given a text and a
        // folder that exists.
        m_run->state.FolderList = m_run->state.DataFolder;
        SearchRequest request;
        SearchEnd refused {};
        QVERIFY(PrepareSearch(m_run->state, m_run->fakes.messages, nullptr, request, refused));
        // The request is what a search really works by; a changed file or state alone would not
        // show that the next search follows the boxes.
        QCOMPARE(request.foldAccents, !fold);
        QCOMPARE(request.folderNames, !folders);
        frmOptions* again = openOptions();
        QCOMPARE(again->findChild<QCheckBox*>(u"chkFoldAccents"_s)->isChecked(), !fold);
        QCOMPARE(again->findChild<QCheckBox*>(u"chkMatchFolders"_s)->isChecked(), !folders);
    }

    void optionsFirstRunTicksTrackInfo()
    {
        start(QByteArray());
        // An empty value is ticked here, unlike the "0" that an existing settings file leads to in
        // optionsOkRewritesAllFour().
        m_run->state.TrackInfoOption = QString(); // as before any Settings.ini existed
        frmOptions* dialog = openOptions();
        QVERIFY(dialog->chkTrackInfo->isChecked());
    }

    void optionsShowTheCurrentRandomSetting()
    {
        start();
        m_run->action(u"submnuRandom"_s)->trigger(); // the Favorites menu's switch
        frmOptions* dialog = openOptions();
        QVERIFY(dialog->chkRandFav->isChecked());
        // Another box is changed on purpose: OK writes the random setting as well, and must write
        // the value that came from the menu.
        dialog->chkLastSearch->setChecked(true);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(m_run->state.RememberLastOption, u"1"_s);
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"RandomFav"_s), u"1"_s);
    }

    void optionsCloseBoxWritesNothing()
    {
        start();
        const QByteArray before = ReadWholeFile(settingsFile());
        QPointer<frmOptions> dialog = openOptions();
        dialog->chkRandFav->setChecked(true);
        dialog->close();
        flushDeletes();
        QVERIFY(!dialog);
        // The whole file is compared byte for byte, so even a rewritten line with the same meaning
        // would be noticed.
        QCOMPARE(ReadWholeFile(settingsFile()), before);
        QVERIFY(m_run->state.RandomFavOption.isEmpty());
    }

    // ------------------------------------------------------------ Help

    frmHelp* openHelp()
    {
        m_run->action(u"submnuHelp"_s)->trigger();
        return m_run->context.help;
    }

    void helpOpensOnGeneral()
    {
        start();
        frmHelp* help = openHelp();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(!help->isModal());
        QCOMPARE(help->windowTitle(), u"Help"_s);
        // The text box gives its lines with a plain line feed, whereas the page itself uses CR LF.
        QVERIFY(help->txtHelp->toPlainText().startsWith(u"\n  Welcome:\n\n"_s));
        QVERIFY(help->txtHelp->isReadOnly());
        QCOMPARE(help->Label1->text(), u"For more help, E-mail us at"_s);
        QCOMPARE(help->lblEmail->text(), QString::fromUtf8(BuildInfo::kSupportEmail));
        QCOMPARE(help->cmdOK->text(), u"&Close"_s);
        QVERIFY(help->cmdOK->isDefault());
        const QStringList captions = {u"General"_s, u"Searching"_s, u"Lists"_s,
                                      u"Favorites"_s, u"Options"_s, u"Tags"_s};
        const QList<QPushButton*> buttons = {help->cmdGeneral, help->cmdSearching, help->cmdLists,
                                             help->cmdFavorites, help->cmdOptions, help->cmdTags};
        // Checks where the buttons stand, too: the x positions grow along the list, and each
        // button lies lower than the top of the text.
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), captions[i]);
            if (i > 0)
                QVERIFY(buttons[i]->x() > buttons[i - 1]->x()); // in a row, left to right
            QVERIFY(buttons[i]->y() > help->txtHelp->y());     // under the text
        }
        QTest::mouseClick(help->cmdOK, Qt::LeftButton);
        flushDeletes();
        // The pointer in the context clears itself once the window is deleted, so the next call of
        // the menu entry can open a new one.
        QVERIFY(!m_run->context.help);
    }

    void helpTagsThenGeneral()
    {
        start();
        frmHelp* help = openHelp();
        QTest::mouseClick(help->cmdTags, Qt::LeftButton);
        QVERIFY(help->txtHelp->toPlainText().startsWith(u"\n  Tags:\n\n"_s));
        QTest::mouseClick(help->cmdGeneral, Qt::LeftButton);
        // The page's line ends are brought to the text box's form before the comparison.
        QCOMPARE(help->txtHelp->toPlainText(),
                 HelpPage(HelpTopic::General).replace(u"\r\n"_s, u"\n"_s));
        // Changing the page must also put the view and the cursor back at the top, or a new page
        // could open at the place reached in the old one.
        QCOMPARE(help->txtHelp->verticalScrollBar()->value(), 0);
        QCOMPARE(help->txtHelp->textCursor().position(), 0);
    }

    void helpPageHeadings_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<QStringList>("headings");
        QTest::addRow("General") << int(HelpTopic::General)
                                 << QStringList{u"  Welcome:"_s, u"  Folders:"_s, u"  Playing:"_s,
                                                u"  Tray:"_s, u"  Enjoy...."_s};
        QTest::addRow("Searching") << int(HelpTopic::Searching)
                                   << QStringList{u"  Searching:"_s, u"  Playing Results:"_s,
                                                  u"  Wild Cards:"_s, u"  Limit:"_s};
        QTest::addRow("Lists") << int(HelpTopic::Lists) << QStringList{u"  Making Lists:"_s};
        QTest::addRow("Favorites") << int(HelpTopic::Favorites) << QStringList{u"  Favorites:"_s};
        QTest::addRow("Options") << int(HelpTopic::Options)
                                 << QStringList{u"  Options:"_s,
                                                u"  Colour Schemes and Customising:"_s,
                                                u"  Playing Favorites in random order:"_s,
                                                u"  Background Picture:"_s, u"  Remember text:"_s,
                                                u"  Matching Names:"_s, u"  Song Details:"_s};
        QTest::addRow("Tags") << int(HelpTopic::Tags) << QStringList{u"  Tags:"_s};
    }
    void helpPageHeadings()
    {
        QFETCH(int, topic);
        QFETCH(QStringList, headings);
        const QString page = HelpPage(HelpTopic(topic));
        // Every line feed must belong to a CR LF pair: if the two counts were different, there
        // would be a bare one.
        QVERIFY(!page.contains(u'\n') || page.count(u"\r\n"_s) == page.count(u'\n'));
        const QStringList lines = page.split(u"\r\n"_s);
        QCOMPARE(lines.first(), QString());
        QStringList found;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // A heading is known by its two leading spaces. Collecting such lines finds missing,
            // extra and misplaced headings in one comparison.
            if (lines[i].startsWith(u"  "_s))
                found << lines[i];
        }
        QCOMPARE(found, headings);
        // An empty line after the first heading; later headings follow an empty
        // line and are followed by their text.
        QCOMPARE(lines.at(2), QString());
        for (qsizetype i = 3; i < lines.size(); ++i) {
            if (lines[i].startsWith(u"  "_s)) {
                QCOMPARE(lines.at(i - 1), QString());
                QVERIFY(i + 1 < lines.size() && !lines.at(i + 1).isEmpty());
            }
        }
    }

    void helpFavoritesAndSearchingDetails()
    {
        const QString favorites = HelpPage(HelpTopic::Favorites);
        QVERIFY(favorites.contains(u"\r\nAdding Songs To Favorites...\r\n"_s));
        QVERIFY(favorites.contains(u"\r\nRemoving Songs From Favorites...\r\n"_s));
        const QString searching = HelpPage(HelpTopic::Searching);
        // The Results window lists at most 3001 rows, in the order the folders are walked.
        QCOMPARE(searching.count(QString::number(kMaxResultRows)), 2);
        QVERIFY(!searching.contains(u"3000"_s));
        QVERIFY(!searching.contains(u"sorted by name"_s));
        QVERIFY(searching.contains(u"order in which their folders were searched"_s));
        QVERIFY(searching.contains(u"qu+bo"_s));
    }

    void helpEmailLink()
    {
        start();
        frmHelp* help = openHelp();
        QTest::mouseClick(help->lblEmail, Qt::LeftButton);
        QCOMPARE(m_run->fakes.beep.count, 1);
        QCOMPARE(m_run->fakes.shell.calls.size(), 1);
        // The two spaces after "Version" are part of the subject, as in the caption of the About
        // window.
        QCOMPARE(m_run->fakes.shell.calls.first(),
                 qMakePair(u"open"_s, u"mailto:"_s + QString::fromUtf8(BuildInfo::kSupportEmail)
                                          + u"?subject=Songhound - Version  "_s + VersionText()));
        QTest::mouseClick(help->lblEmail, Qt::RightButton); // a right click does nothing
        // The count stays at 1, the call made by the left click before.
        QCOMPARE(m_run->fakes.shell.calls.size(), 1);
    }

    void helpEmailHover()
    {
        start();
        frmHelp* help = openHelp();
        QVERIFY(!IsLinkHot(help->lblEmail));
        QCOMPARE(drawnLinkColour(help->lblEmail), QColor(Qt::blue));
        // The link turns red when the pointer is over it. Leaving is tested twice below, once onto
        // another label and once onto the bare window, because the pointer can go either way.
        sendMouseMove(help->lblEmail);
        QVERIFY(IsLinkHot(help->lblEmail));
        QCOMPARE(drawnLinkColour(help->lblEmail), QColor(Qt::red));
        sendMouseMove(help->Label1);
        QVERIFY(!IsLinkHot(help->lblEmail));
        sendMouseMove(help->lblEmail);
        sendMouseMove(help);
        QVERIFY(!IsLinkHot(help->lblEmail));
    }

    // ------------------------------------------------------------ About

    void aboutIsModal()
    {
        start();
        QWindow* mainWindow = m_run->main->windowHandle();
        QWidget* autoPlay = m_run->find<QWidget>(u"picAutoPlayOff"_s);
        // The point is worked out beforehand in the main window's coordinates, as the click is
        // sent to that window and not to the button.
        const QPoint onAutoPlay = autoPlay->mapTo(m_run->main.get(), autoPlay->rect().center());
        const QString flagBefore = m_run->state.AutoPlayAllFlag;
        QString title;
        QString version;
        QString flagMeanwhile;
        // trigger() does not return while the About window is open, so these steps are queued
        // before it and run inside the dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            if (!about)
                return; // the test fails below
            title = about->windowTitle();
            version = about->lblHelp4->text();
            // The main window does not react to the mouse meanwhile.
            QTest::mouseClick(mainWindow, Qt::LeftButton, {}, onAutoPlay);
            flagMeanwhile = m_run->state.AutoPlayAllFlag;
            // Ends the dialog's loop and with it the call of trigger() below, so it has to be the
            // last step.
            QTest::mouseClick(about->cmdAboutOK, Qt::LeftButton);
        });
        m_run->action(u"submnuAbout"_s)->trigger();
        QCOMPARE(title, u"About Songhound"_s);
        QCOMPARE(version, u"Version  %1.%2.%3"_s.arg(BuildInfo::kVersionMajor)
                              .arg(BuildInfo::kVersionMinor)
                              .arg(BuildInfo::kVersionRevision));
        QCOMPARE(flagMeanwhile, flagBefore);
        QVERIFY(!QApplication::activeModalWidget());
        // Closed: the same click switches Auto-Play on.
        QTest::mouseClick(mainWindow, Qt::LeftButton, {}, onAutoPlay);
        // The counterpart to the blocked click: the same point does switch Auto-Play now, so the
        // first click failed because of the dialog and not because it missed.
        QCOMPARE(m_run->state.AutoPlayAllFlag, u"True"_s);
    }

    void aboutContents()
    {
        start();
        // Built directly and not from the menu, so no event loop holds up the test and the labels
        // can be read at once.
        frmAbout about(m_run->context, m_run->main.get());
        QCOMPARE(about.lblHelp1->text(), u"Made by Wexmoor Software"_s);
        QCOMPARE(about.Label3->text(), u"Email"_s);
        QCOMPARE(about.lblHyperlink->text(), QString::fromUtf8(BuildInfo::kHomePage));
        QCOMPARE(about.lblEmail->text(), QString::fromUtf8(BuildInfo::kSupportEmail));
        QCOMPARE(about.lblHelp4->text(), u"Version  "_s + VersionText());
        QCOMPARE(about.cmdAboutOK->text(), u"&OK"_s);
        QVERIFY(!about.Picture1->pixmap().isNull());
        QVERIFY(!about.Picture3->pixmap().isNull());
        QVERIFY(about.isModal());
    }

    void aboutLinks()
    {
        start();
        frmAbout about(m_run->context, m_run->main.get());
        about.show();
        QTest::mouseClick(about.lblHyperlink, Qt::LeftButton);
        // The home page opens without a sound, while the mail link below beeps once.
        QCOMPARE(m_run->fakes.beep.count, 0);
        QCOMPARE(m_run->fakes.shell.calls,
                 (QList<QPair<QString, QString>>{{u"open"_s, QString::fromUtf8(BuildInfo::kHomePage)}}));
        QTest::mouseClick(about.lblEmail, Qt::LeftButton);
        QCOMPARE(m_run->fakes.beep.count, 1);
        QCOMPARE(m_run->fakes.shell.calls.at(1), qMakePair(u"open"_s, FeedbackMailto()));
    }

    void aboutHoverSwapsTheRedLink()
    {
        start();
        frmAbout about(m_run->context, m_run->main.get());
        about.show();
        // The colours are the ones drawn, on the panel behind the links.
        QCOMPARE(drawnLinkColour(about.lblHyperlink), QColor(Qt::blue));
        QCOMPARE(drawnLinkColour(about.lblEmail), QColor(Qt::blue));
        sendMouseMove(about.lblHyperlink);
        // The two links share one hover state: moving onto one must cool the other at once, with
        // no event for leaving it.
        QVERIFY(IsLinkHot(about.lblHyperlink));
        QVERIFY(!IsLinkHot(about.lblEmail));
        QCOMPARE(drawnLinkColour(about.lblHyperlink), QColor(Qt::red));
        QCOMPARE(drawnLinkColour(about.lblEmail), QColor(Qt::blue));
        sendMouseMove(about.lblEmail);
        QVERIFY(!IsLinkHot(about.lblHyperlink));
        QVERIFY(IsLinkHot(about.lblEmail));
        QCOMPARE(drawnLinkColour(about.lblHyperlink), QColor(Qt::blue));
        QCOMPARE(drawnLinkColour(about.lblEmail), QColor(Qt::red));
        // The links also have to cool when the pointer goes to another label, and below when it
        // goes to the window's own surface.
        sendMouseMove(about.lblLegal);
        QVERIFY(!IsLinkHot(about.lblHyperlink));
        QVERIFY(!IsLinkHot(about.lblEmail));
        sendMouseMove(about.lblHyperlink);
        sendMouseMove(&about);
        QVERIFY(!IsLinkHot(about.lblHyperlink));
    }

    // ------------------------------------------------------------ pictures to look at

    void screenshots()
    {
        // Makes pictures for a person to look at and is skipped unless the variable names a
        // folder. Its checks are mostly about saving the files.
        const QString out = qEnvironmentVariable("SH_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set SH_SCREENSHOT_DIR to a folder to get pictures of the windows");
        QDir().mkpath(out);
        start("[Settings]\r\nStretchBG=1\r\n[MusicSearch]\r\nSearchFolder=/home/me/Music*/media/usb/Songs\r\n");
        const QString picture = file(u"user.jpg"_s);
        // Uses the photograph of preset 6 as the user's own picture, so no further file is needed.
        QVERIFY(ProgramPicture(ModuleSchemes::PresetPicture(6)).save(picture, "JPEG"));
        setCustom(u"Background"_s, picture);
        setCustom(u"TitleVis"_s, u"1"_s);
        setCustom(u"LabelsVis"_s, u"1"_s);
        setCustom(u"HoundImage"_s, u"1"_s);
        // Each window as it is and twice as large, to look at closely.
        const auto grab = [&](QWidget* w, const QString& name) {
            const QPixmap shot = w->grab();
            // A failed QVERIFY leaves just this lambda, so the remaining windows are still taken.
            QVERIFY(shot.save(out + u'/' + name + u".png"_s));
            QVERIFY(shot.scaled(shot.size() * 2).save(out + u"/2x-"_s + name + u".png"_s));
        };
        for (const QString& scheme :
             {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"10"_s, u"11"_s}) {
            applyStored(scheme);
            grab(m_run->main.get(), u"main-scheme-"_s + scheme);
        }
        m_run->state.StretchBGOption = u"0"_s;
        applyStored(u"11"_s);
        grab(m_run->main.get(), u"main-scheme-11-fit"_s);
        // The double click lowers the search box and stores that place, which the default file
        // written next sets back.
        QTest::mouseDClick(bg(), Qt::LeftButton, {}, QPoint(5, 5));
        grab(m_run->main.get(), u"main-scheme-11-low"_s);
        QVERIFY(WriteDefaultCustomIni(m_run->state));
        applyStored(u"11"_s);
        grab(m_run->main.get(), u"main-scheme-11-default"_s);

        for (const QString& scheme : {u"4"_s, u"6"_s, u"2"_s}) {
            applyStored(scheme);
            frmResults* r = openResults();
            grab(r, u"results-scheme-"_s + scheme);
            // Closed and deleted before the next scheme, since an open window keeps the colours it
            // was opened with.
            r->close();
            flushDeletes();
            frmFavorites* f = openFavorites();
            grab(f, u"favorites-scheme-"_s + scheme);
            f->close();
            flushDeletes();
        }
        grab(openSchemes(), u"frmSchemes"_s);
        frmCustom* customise = openCustomise();
        // Two sliders are moved so that the picture of the dialog shows its colour fields in use
        // and not black.
        customise->HScrollR->setValue(200);
        customise->HScrollG->setValue(120);
        grab(customise, u"frmCustom"_s);
        grab(openOptions(), u"frmOptions"_s);
        grab(openHelp(), u"frmHelp"_s);
        frmAbout about(m_run->context, m_run->main.get());
        about.show();
        grab(&about, u"frmAbout"_s);
    }
};

SH_UI_TEST(tst_appearanceWindows)
#include "tst_appearancewindows.moc"
