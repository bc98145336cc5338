// The appearance, help and about windows driven as a user would, under the
// offscreen platform, each test with its own data folder.

#include "support/defaultcustomini.h"
#include "appearance/modulepic.h"
#include "appearance/schemes.h"
#include "core/appstate.h"
#include "core/inifile.h"
#include "core/savefile.h"
#include "core/version.h"
#include "buildinfo.h"
#include "support/fakeseams.h"
#include "ui/frmabout.h"
#include "ui/frmcustom.h"
#include "ui/frmhelp.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"
#include "ui/frmschemes.h"
#include "ui/helppages.h"
#include "ui/links.h"
#include "ui/pictures.h"
#include "ui/schemeapplier.h"
#include "ui/twips.h"
#include "ui/uicontext.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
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

#include <memory>

using namespace Qt::StringLiterals;

namespace {

/** A 1 x 1 GIF picture (Qt reads GIF but does not write it). */
const QByteArray kGif = QByteArray::fromHex(
    "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

// Names the labels whose text colour the scheme tests compare with the scheme's label colour.
// lblGroovey and lblBaby are left out because the tests check only whether those two are shown.
const QStringList kLabels = {u"lblEnter"_s,      u"lblFoldersSet"_s, u"lblFav"_s,
                             u"lblFolderHead"_s, u"lblAuto"_s,       u"lblTitle"_s};
// Names the controls whose background the tests compare with the scheme's button colour. The order
// also sets their place in addStandInControls: x starts at 10 and grows by 40, so picPlayFav lands
// at 10, picAutoPlayOff at 90 and picStop at 210.
const QStringList kButtons = {u"picPlayFav"_s,     u"picEditFav"_s, u"picAutoPlayOff"_s,
                              u"picAutoPlayOn"_s,  u"picSearch"_s,  u"picStop"_s};

/**
 * Gives the main window the controls the schemes work on, where it does not
 * have them itself: labels, frames, pictures and picture buttons placed as
 * on the real window.
 */
void addStandInControls(frmMain& main)
{
    // The search box stands for the whole set: when the window already has a txtSearch, nothing is
    // added, so no two controls end up sharing an object name.
    if (main.findChild<QWidget*>(u"txtSearch"_s))
        return;
    // Becomes the central widget, which the window then owns. The background colour and the
    // picture geometry are measured on this widget.
    auto* area = new QWidget(&main);
    main.setCentralWidget(area);
    // A fixed size keeps the width of the central area steady, so the tests that compare the
    // picture with the area give the same result on each run.
    main.setFixedSize(420, 320);
    // Reparents the widget to the area, which then owns it, and sets the object name that
    // findChild looks for. Returning the widget lets a call end in hide(), as the Groovey and Baby
    // labels do.
    const auto place = [area](QWidget* w, const QString& name, int x, int y, int width, int height) {
        w->setParent(area);
        w->setObjectName(name);
        w->setGeometry(x, y, width, height);
        return w;
    };
    place(new QLabel(u"Songhound"_s), u"lblTitle"_s, 60, 4, 200, 30);
    place(new QLabel(u"Favorites"_s), u"lblFav"_s, 300, 44, 60, 14);
    place(new QLabel(u"Auto-Play"_s), u"lblAuto"_s, 360, 44, 60, 14);
    place(new QLabel(u"Enter search text here"_s), u"lblEnter"_s, 120, 62, 200, 16);
    place(new QLabel(u"Folders Set to Search"_s), u"lblFolderHead"_s, 10, 240, 200, 16);
    place(new QLabel(u"Not yet set"_s), u"lblFoldersSet"_s, 10, 258, 380, 30);
    // Hidden explicitly, so the label stays hidden when the window is shown. Only a scheme that
    // calls for it should bring it out.
    place(new QLabel(u"Groovey"_s), u"lblGroovey"_s, 10, 180, 100, 30)->hide();
    place(new QLabel(u"Baby"_s), u"lblBaby"_s, 300, 180, 100, 30)->hide();
    // The two boxes differ only in height on the window: Shape1 sits at y 56 around the search
    // text, Shape2 at y 236 around the folder labels.
    for (const QString& name : {u"Shape1"_s, u"Shape2"_s}) {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::Box);
        place(frame, name, 10, name == u"Shape1"_s ? 56 : 236, 400, 60);
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    place(line, u"Line1"_s, 0, 36, 420, 2);
    // The nested choice gives the x position: imgHound at 4, Image2 at 90 and Image3 at 330, in
    // one row at y 4.
    for (const QString& name : {u"imgHound"_s, u"Image2"_s, u"Image3"_s})
        place(new QLabel, name, name == u"imgHound"_s ? 4 : (name == u"Image2"_s ? 90 : 330), 4,
              32, 32);
    int x = 10;
    for (const QString& name : kButtons) {
        place(new QLabel, name, x, 130, 36, 36);
        x += 40;
    }
    // Start state for auto-play switched off and nothing playing: the Off picture is showing,
    // while the On and Stop pictures are hidden. It agrees with the "False" flag that init() puts
    // in the state.
    main.findChild<QWidget*>(u"picAutoPlayOn"_s)->hide();
    main.findChild<QWidget*>(u"picStop"_s)->hide();
    // The y values here and for lblEnter are the designed ones in pixels: at 15 twips to the
    // pixel, 1200 gives 80 and 930 gives 62, which the scheme tests expect.
    place(new QLineEdit, u"txtSearch"_s, 120, 80, 200, 22);
    // Starts hidden and without a picture, so a test that finds it shown knows that applying a
    // scheme did it. Its height of 233 is 3495 twips at 15 to the pixel.
    place(new QLabel, u"imgBG"_s, 0, 0, 420, 233)->hide();
}

// Reads the colour from the widget's palette rather than from painted pixels. A QFrame draws its
// plain lines with the same role, so this also serves for Shape1, Shape2 and Line1.
QColor foreground(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}
// Reads the palette's Window role, which is set whether or not the widget fills its background, so
// the result says which colour was assigned and not what is on the screen.
QColor background(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

/** A picture file of the given size and format in dir. */
QString writePicture(const QTemporaryDir& dir, const QString& name, int width, int height,
                     const char* format)
{
    // One flat colour is enough, since the tests look at size, position and whether a picture
    // loaded, not at what it shows.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    // The format is passed on its own, so the file extension need not match it; the "photo.txt"
    // row depends on this to get JPEG data under a text name. A failed save gives an empty path.
    if (!image.save(path, format))
        return {};
    return path;
}

// Builds the data a file manager would hand over in a drop: a list of local file URLs in the order
// given. The caller owns the result, and the tests hold it in a unique_ptr.
QMimeData* filesDrop(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// A window with WA_DeleteOnClose is removed through a deferred delete, which normally waits for
// control to return to the event loop. A running test does not go back there by itself, so the
// pending deletes are carried out here and a QPointer can be checked straight after.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends a hover, a move with no button held, straight to the given widget. sendEvent does not
// return until the event is handled, so the link state can be read on the next line, and the
// position of the real pointer plays no part.
void sendMouseMove(QWidget* widget)
{
    const QPoint pos(2, 2);
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// Holds the fixture that QtTest rebuilds around each test function and each data row: init()
// creates a new folder, state, fakes, context and main window, and cleanup() takes them down. Most
// tests write to the ini files, apply a scheme or press a button, then read the result from the
// widgets, the files, the state or the fakes' records. The members are declared in the order they
// depend on one another, so later ones may use earlier ones and must go first.
class tst_appearance_ui : public QObject {
    Q_OBJECT
private:
    // Removes the folder and its contents when destroyed, so it is the last to be reset, after the
    // objects that work with files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    // Stands in for message boxes, the beep and the shell. It records the calls, which lets tests
    // count messages and opened links without any window or mail program appearing.
    std::unique_ptr<FakeSeams> m_fakes;
    std::unique_ptr<UiContext> m_context;
    std::unique_ptr<frmMain> m_main;

    // Custom.ini holds the settings of the custom scheme, while the file from settingsFile() holds
    // the number of the chosen scheme and the options. Both paths come from the state.
    QString customFile() const { return m_state->DataFile(u"Custom.ini"_s); }
    QString settingsFile() const { return m_state->SettingsFile(); }
    // A failed QVERIFY in a helper marks the test as failed but returns only from the helper, so
    // the calling test carries on with its next line. The same goes for setCustom and storeScheme.
    void writeDefaultCustom()
    {
        QVERIFY(WriteTestDefaultCustomIni(*m_state));
    }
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
    // Finds a control by object name, however deep it lies in the main window. A missing one gives
    // null, after its name has been put in the test log.
    QWidget* ctl(const QString& name) const
    {
        QWidget* w = m_main->findChild<QWidget*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QLabel* bg() const { return m_main->findChild<QLabel*>(u"imgBG"_s); }
    // Uses isHidden() rather than isVisible(), so the answer depends on the control's own hide or
    // show state and not on whether its parents are on the screen.
    bool shown(const QString& name) const { return !ctl(name)->isHidden(); }
    // Goes by way of the settings file because ApplyScheme is given no scheme number: it finds the
    // choice in what is stored. The run thus covers reading the value as well as painting it.
    void applyStored(const QString& scheme)
    {
        storeScheme(scheme);
        ApplyScheme(*m_context);
    }

private Q_SLOTS:
    // Builds the fixture from the bottom up. The state needs its folder before any ini path is
    // asked for, the context needs the state and the fakes, and the main window needs the context.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_state = std::make_unique<AppState>();
        // QTemporaryDir::path() has no slash at the end, so one is added to make this a folder
        // prefix.
        m_state->DataFolder = m_dir->path() + u'/';
        // Known start values for the two options that change what a scheme shows: auto-play off,
        // and "1" for a stretched background. Tests that need another value set it before applying
        // a scheme.
        m_state->AutoPlayAllFlag = u"False"_s;
        m_state->StretchBGOption = u"1"_s;
        m_fakes = std::make_unique<FakeSeams>();
        m_context = std::make_unique<UiContext>(*m_state, m_fakes->seams);
        m_main = std::make_unique<frmMain>(*m_context);
        // Closes the circle: the window is built from the context, so the context can only learn
        // of the window afterwards. Scheme calls that get just the context reach the main window
        // this way.
        m_context->main = m_main.get();
        // Comes before show(), because children that exist by then appear with their parent, while
        // ones added to a visible window stay hidden until shown themselves.
        addStandInControls(*m_main);
        m_main->show();
        // Gives the custom scheme a full set of default settings. Tests then change single keys
        // with setCustom and know what the others hold.
        writeDefaultCustom();
    }
    void cleanup()
    {
        // Closes windows that a test left open, for example the Customise window opened from the
        // schemes dialog, or a dialog whose test stopped early at a failed check. The main window
        // is skipped because m_main owns it.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != m_main.get())
                w->close();
        }
        // Must come before the resets below: the closed dialogs were built on the context, so they
        // have to be gone before the context and the state are destroyed.
        flushDeletes();
        // Takes the fixture down in the reverse of the order in init(), so no object outlives one
        // it was built from.
        m_main.reset();
        m_context.reset();
        m_fakes.reset();
        m_state.reset();
        m_dir.reset();
    }

    // --- every scheme on the main window ---
    void schemesOnTheMainWindow_data()
    {
        // An empty "stored" means that the key is never written. "hidden" lists the controls the
        // scheme takes away, and the test expects the other checked controls to be shown.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("button");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QStringList>("hidden");
        const QColor green(0, 255, 0), black(0, 0, 0);
        const QStringList none;
        QTest::addRow("Velvet") << u"1"_s << green << green << black << true << none;
        // Labels and buttons can differ: here red text goes with black button backgrounds, so a
        // mix-up of the two colours would fail this row.
        QTest::addRow("Red Back") << u"2"_s << QColor(255, 0, 0) << black << black << true
                                  << QStringList{u"imgHound"_s};
        QTest::addRow("Remember the 60's") << u"3"_s << green << green << green << true << none;
        QTest::addRow("Silver Shadow") << u"4"_s << green << green << black << true << none;
        QTest::addRow("Tie dyed") << u"5"_s << QColor(0, 0, 255) << QColor(0, 0, 255) << black
                                  << true << QStringList{u"imgHound"_s};
        QTest::addRow("Africa") << u"6"_s << QColor(255, 255, 180) << QColor(255, 255, 120)
                                << black << true
                                << QStringList{u"imgHound"_s, u"Shape1"_s, u"Shape2"_s};
        QTest::addRow("Classic") << u"10"_s << green << green << black << false << none;
        // This row and the next two share the values of the Classic row: a missing scheme, 8 and 0
        // are all painted as scheme 10.
        QTest::addRow("nothing stored") << QString() << green << green << black << false << none;
        QTest::addRow("8") << u"8"_s << green << green << black << false << none;
        QTest::addRow("0") << u"0"_s << green << green << black << false << none;
    }
    void schemesOnTheMainWindow()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, label);
        QFETCH(QColor, button);
        QFETCH(QColor, back);
        QFETCH(bool, picture);
        QFETCH(QStringList, hidden);

        if (!stored.isEmpty())
            storeScheme(stored);
        // Applies one stored scheme to a new window. The checks then go through the colours, the
        // background picture, the two Groovey labels, the hidden controls and the height of the
        // search box.
        ApplyScheme(*m_context);

        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), label);
        for (const QString& name : {u"Shape1"_s, u"Shape2"_s, u"Line1"_s})
            QCOMPARE(foreground(ctl(name)), label);
        for (const QString& name : kButtons)
            QCOMPARE(background(ctl(name)), button);
        QCOMPARE(background(m_main->centralWidget()), back);
        QCOMPARE(shown(u"imgBG"_s), picture);
        QCOMPARE(!bg()->pixmap().isNull(), picture);
        if (picture) {
            // The picture spans the full inner width but only the top part of the window: 3495
            // twips, or 233 pixels at 15 twips to the pixel. Scaled contents are needed because
            // the preset pictures 1 to 5 are a single pixel wide.
            QCOMPARE(bg()->geometry(),
                     QRect(0, 0, m_main->centralWidget()->width(), Twips::ToPixelsY(3495)));
            QVERIFY(bg()->hasScaledContents());
        }
        // Scheme 3 alone brings out the two extra labels; the other rows must leave them hidden.
        const bool groovey = stored == u"3"_s;
        QCOMPARE(shown(u"lblGroovey"_s), groovey);
        QCOMPARE(shown(u"lblBaby"_s), groovey);
        // Compares in both directions: a listed control must be hidden and an unlisted one must be
        // shown, so a scheme that hides too much fails as well.
        for (const QString& name : {u"imgHound"_s, u"Shape1"_s, u"Shape2"_s, u"Line1"_s,
                                    u"Image2"_s, u"Image3"_s, u"lblTitle"_s, u"picPlayFav"_s})
            QCOMPARE(shown(name), !hidden.contains(name));
        // The height of the search box and its caption is the same in each of these rows. Only the
        // custom scheme is tested with another height, in doubleClickMovesTheSearchBox.
        QCOMPARE(ctl(u"txtSearch"_s)->y(), Twips::ToPixelsY(1200));
        QCOMPARE(ctl(u"lblEnter"_s)->y(), Twips::ToPixelsY(930));
    }

    // Checks that the pictures built into the program load, so a missing resource shows up here by
    // name and not as a blank window elsewhere.
    void presetPicturesAreThere()
    {
        for (int i = 1; i <= 6; ++i) {
            const QPixmap p = ProgramPicture(ModuleSchemes::PresetPicture(i));
            QVERIFY2(!p.isNull(), qPrintable(ModuleSchemes::PresetPicture(i)));
            // Presets 1 to 4 are strips of 1 x 250 and preset 5 is 1 x 69, made to be stretched
            // across the window. For preset 6 only loading is checked.
            if (i <= 4)
                QCOMPARE(p.size(), QSize(1, 250));
            else if (i == 5)
                QCOMPARE(p.size(), QSize(1, 69));
        }
        // Velvet: deep indigo in the middle, a lighter band at the ends.
        const QImage velvet = ProgramPicture(ModuleSchemes::PresetPicture(1)).toImage();
        // Row 125 is the middle of the 250 rows. The exact colour there and the light top row
        // together tell this picture from the other strips.
        QCOMPARE(velvet.pixelColor(0, 125), QColor(0x11, 0x00, 0x55));
        QVERIFY(velvet.pixelColor(0, 0).lightness() > 150);
        // Silver Shadow: white to black.
        const QImage silver = ProgramPicture(ModuleSchemes::PresetPicture(4)).toImage();
        QCOMPARE(silver.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(silver.pixelColor(0, 249), QColor(Qt::black));
        QVERIFY(!ProductIcon().isNull());
        for (const char* name : {Pictures::kSearch, Pictures::kStop, Pictures::kPlayFav,
                                 Pictures::kEditFav, Pictures::kAutoPlayOff, Pictures::kAutoPlayOn,
                                 Pictures::kClose, Pictures::kExitToTray, Pictures::kPlayAll,
                                 Pictures::kRandom, Pictures::kBrowse, Pictures::kEmblem})
            QVERIFY2(!ProgramPicture(QString::fromLatin1(name)).isNull(), name);
    }

    // The sixties scheme is the one with a green back and two extra labels, so leaving it shows
    // whether a scheme undoes what the one before it changed, and does not only set its own
    // colours.
    void switchingBackFromTheSixties()
    {
        applyStored(u"3"_s);
        QVERIFY(shown(u"lblGroovey"_s));
        QCOMPARE(background(m_main->centralWidget()), QColor(0, 255, 0));
        applyStored(u"1"_s);
        QVERIFY(!shown(u"lblGroovey"_s));
        QVERIFY(!shown(u"lblBaby"_s));
        QCOMPARE(background(m_main->centralWidget()), QColor(0, 0, 0));
        QVERIFY(!bg()->pixmap().isNull());
    }

    // Africa hides the hound and both boxes, and Silver Shadow has to bring them back. The white
    // top pixel proves that the picture was exchanged too, since it is the start of the white to
    // black strip.
    void switchingFromAfricaToSilverShadow()
    {
        applyStored(u"6"_s);
        QVERIFY(!shown(u"imgHound"_s));
        QVERIFY(!shown(u"Shape1"_s));
        applyStored(u"4"_s);
        QVERIFY(shown(u"imgHound"_s));
        QVERIFY(shown(u"Shape1"_s));
        QVERIFY(shown(u"Shape2"_s));
        const QImage picture = bg()->pixmap().toImage();
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::white));
    }

    // --- the custom scheme ---
    void newCustomIniOnTheMainWindow()
    {
        // Scheme 11 takes its look from Custom.ini, here with the default settings untouched. The
        // two lists below record which controls those defaults show and which they hide.
        applyStored(u"11"_s);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), QColor(Qt::white));
        for (const QString& name : kButtons)
            QCOMPARE(background(ctl(name)), QColor(0, 255, 0));
        QCOMPARE(background(m_main->centralWidget()), QColor(Qt::black));
        for (const QString& name : {u"lblFolderHead"_s, u"lblFoldersSet"_s, u"picPlayFav"_s,
                                    u"picEditFav"_s, u"picAutoPlayOff"_s})
            QVERIFY2(shown(name), qPrintable(name));
        for (const QString& name : {u"lblTitle"_s, u"lblFav"_s, u"lblAuto"_s, u"lblEnter"_s,
                                    u"imgHound"_s, u"Image2"_s, u"Image3"_s, u"Shape1"_s,
                                    u"Shape2"_s, u"Line1"_s, u"picAutoPlayOn"_s})
            QVERIFY2(!shown(name), qPrintable(name));
        QVERIFY(bg()->pixmap().isNull());
        // The state keeps the colour as text: "&H" followed by the value from the ini file.
        // Windows that follow the scheme later parse this text.
        QCOMPARE(m_state->SchemeLabelColor, u"&Hffffff"_s);
    }

    // The number is read with red in the lowest byte, then green, then blue. So "ff" is 0x0000FF
    // and gives pure red, while "FF0000" gives pure blue, the reverse of the order used on web
    // pages.
    void hexadecimalLabelColours_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("color");
        QTest::addRow("ff red") << u"ff"_s << QColor(255, 0, 0);
        QTest::addRow("FF0000 blue") << u"FF0000"_s << QColor(0, 0, 255);
    }
    void hexadecimalLabelColours()
    {
        QFETCH(QString, value);
        QFETCH(QColor, color);
        setCustom(u"LabelsColor"_s, value);
        applyStored(u"11"_s);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), color);
    }

    // "purple" is not a hexadecimal number, so the labels keep the blue of scheme 5, while the
    // button colour, which is valid, still changes to green. The state takes over the text as it
    // stands, as "&Hpurple".
    void unconvertibleColourLeavesThePreviousOne()
    {
        applyStored(u"5"_s); // blue labels and buttons
        setCustom(u"LabelsColor"_s, u"purple"_s);
        applyStored(u"11"_s);
        QCOMPARE(foreground(ctl(u"lblTitle"_s)), QColor(0, 0, 255));
        QCOMPARE(background(ctl(u"picSearch"_s)), QColor(0, 255, 0));
        QCOMPARE(m_state->SchemeLabelColor, u"&Hpurple"_s);
    }

    // The value "yes" is read in two ways: the main window hides the folder labels, yet the
    // Customise dialog ticks its box. Both results are fixed here, so a change to either reading
    // will show.
    void foldersVisYesHidesTheFolders()
    {
        setCustom(u"FoldersVis"_s, u"yes"_s);
        applyStored(u"11"_s);
        QVERIFY(!shown(u"lblFolderHead"_s));
        QVERIFY(!shown(u"lblFoldersSet"_s));
        frmCustom dialog(*m_context);
        QVERIFY(dialog.chkFolders->isChecked());
    }

    void deletedBackgroundShowsNoPicture()
    {
        // No file is ever created under this name, so the setting points to a picture that cannot
        // be loaded. The scheme must go on without one and still paint the black back.
        setCustom(u"Background"_s, m_dir->filePath(u"gone.jpg"_s));
        applyStored(u"11"_s);
        QVERIFY(bg()->pixmap().isNull());
        QCOMPARE(background(m_main->centralWidget()), QColor(Qt::black));
    }

    void stretchedAndFittedBackground()
    {
        // Four times wider than high, so fitting is limited by the width. In an area 420 pixels
        // wide, the fitted height is 420 / 4 = 105.
        const QString picture = writePicture(*m_dir, u"wide.png"_s, 400, 100, "PNG");
        setCustom(u"Background"_s, picture);
        m_state->StretchBGOption = u"1"_s;
        applyStored(u"11"_s);
        const int innerWidth = m_main->centralWidget()->width();
        QVERIFY(!bg()->pixmap().isNull());
        QCOMPARE(bg()->geometry(), QRect(0, 0, innerWidth, Twips::ToPixelsY(3495)));

        // Only the option in memory changes; scheme 11 is already stored, so ApplyScheme is called
        // directly. "0" keeps the picture's proportions instead of stretching it.
        m_state->StretchBGOption = u"0"_s;
        ApplyScheme(*m_context);
        const QWidget* area = m_main->centralWidget();
        // FitPicture gets the area in twips but the picture in its own pixels, where only the
        // ratio of 400 to 100 matters. Its top is turned back into pixels for the check below.
        const auto fit = ModulePic::FitPicture(Twips::FromPixelsX(area->width()),
                                               Twips::FromPixelsY(area->height()), 400, 100);
        QVERIFY(fit.has_value());
        QCOMPARE(bg()->width(), area->width()); // four times wider than high: full width
        QCOMPARE(bg()->x(), 0);
        // One pixel of slack is allowed, because turning twips into whole pixels and back can
        // round either way.
        QVERIFY(std::abs(bg()->height() - area->width() / 4) <= 1);
        QVERIFY(std::abs(bg()->y() - Twips::ToPixelsY(fit->top)) <= 1);
        QVERIFY(bg()->y() > 0);
        QVERIFY(!bg()->isHidden());

        // Back to a preset: the background's top and height are the designed ones again.
        applyStored(u"4"_s);
        // Fitting moved the picture down and changed its height. A preset has to reset both, even
        // though the option still says "0", so the option does not affect presets.
        QCOMPARE(bg()->geometry(), QRect(0, 0, innerWidth, Twips::ToPixelsY(3495)));
    }

    // An empty PlayallButtonVis hides both auto-play pictures. On return to a preset, the flag in
    // the state decides which one comes back: "True" gives the On picture and keeps Off hidden.
    void autoPlayButtonComesBackAfterTheCustomScheme()
    {
        m_state->AutoPlayAllFlag = u"True"_s;
        setCustom(u"PlayallButtonVis"_s, QString());
        applyStored(u"11"_s);
        QVERIFY(!shown(u"picAutoPlayOn"_s));
        QVERIFY(!shown(u"picAutoPlayOff"_s));
        applyStored(u"1"_s);
        QVERIFY(shown(u"picAutoPlayOn"_s));
        QVERIFY(!shown(u"picAutoPlayOff"_s));
    }

    // --- the background picture ---
    void droppingPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addRow("JPEG") << u"p.jpg"_s << QByteArray("JPEG");
        QTest::addRow("bitmap") << u"p.bmp"_s << QByteArray("BMP");
        QTest::addRow("PNG") << u"p.png"_s << QByteArray("PNG");
        QTest::addRow("GIF") << u"p.gif"_s << QByteArray("GIF");
        // The content decides, not the name: JPEG data in a .txt file must be accepted as a
        // picture.
        QTest::addRow("JPEG named .txt") << u"photo.txt"_s << QByteArray("JPEG");
    }
    void droppingPictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QString path;
        // The GIF case writes the ready-made bytes, while the other formats go through QImage.
        if (format == "GIF") {
            path = m_dir->filePath(name);
            QVERIFY(WriteFileAtomically(path, kGif));
        } else {
            path = writePicture(*m_dir, name, 64, 48, format.constData());
        }
        // With the custom scheme stored, an accepted picture appears straight away, so the checks
        // on imgBG need no second call.
        storeScheme(u"11"_s);
        std::unique_ptr<QMimeData> data(filesDrop({path}));
        QVERIFY(DropPictureOnMain(*m_context, data.get()));
        QVERIFY(m_fakes->messages.shown.isEmpty());
        // The path is stored with the separators of the platform, so the expected value is
        // converted in the same way before comparing.
        QCOMPARE(custom(u"Background"_s), QDir::toNativeSeparators(path));
        QVERIFY(!bg()->pixmap().isNull());
        QVERIFY(!bg()->isHidden());
    }

    // A file that is not a picture is still a handled drop: the call returns true, shows one
    // message and leaves the earlier Background setting alone. The setting is filled beforehand so
    // that an unwanted overwrite would be seen.
    void droppingATextFile()
    {
        const QString text = m_dir->filePath(u"notes.txt"_s);
        QVERIFY(WriteFileAtomically(text, "just some words\r\n"));
        const QString before = writePicture(*m_dir, u"old.png"_s, 10, 10, "PNG");
        setCustom(u"Background"_s, before);
        std::unique_ptr<QMimeData> data(filesDrop({text}));
        QVERIFY(DropPictureOnMain(*m_context, data.get()));
        QCOMPARE(m_fakes->messages.shown.size(), 1);
        const ShownMessage& m = m_fakes->messages.shown.first();
        QCOMPARE(m.title, u"Invalid Picture"_s);
        QCOMPARE(m.text, u"Sorry that picture format is not supported."_s);
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QCOMPARE(custom(u"Background"_s), before);
    }

    // The file is well-formed SVG, so it is turned down for its format and not because it is
    // damaged. Background is expected to be present and empty, as in the default Custom.ini.
    void droppingAnSvgIsRefused()
    {
        const QString svg = m_dir->filePath(u"shape.svg"_s);
        QVERIFY(WriteFileAtomically(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='10' "
                                         "height='10'><rect width='10' height='10'/></svg>"));
        std::unique_ptr<QMimeData> data(filesDrop({svg}));
        DropPictureOnMain(*m_context, data.get());
        QCOMPARE(m_fakes->messages.shown.size(), 1);
        QCOMPARE(custom(u"Background"_s), QString());
    }

    // The two pictures differ in name and shape, and only the path of the first may be stored, so
    // the order of the URLs matters.
    void droppingTwoPicturesTakesTheFirst()
    {
        const QString a = writePicture(*m_dir, u"a.png"_s, 20, 10, "PNG");
        const QString b = writePicture(*m_dir, u"b.png"_s, 10, 20, "PNG");
        std::unique_ptr<QMimeData> data(filesDrop({a, b}));
        QVERIFY(DropPictureOnMain(*m_context, data.get()));
        QCOMPARE(custom(u"Background"_s), QDir::toNativeSeparators(a));
    }

    // The files hold 100 letters and no picture data, yet no message may appear. Songs are told
    // apart by their extension before the picture check, in either case of letters.
    void droppingSongsDoesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("mp3") << u"song.mp3"_s;
        QTest::addRow("MP3") << u"SONG.MP3"_s;
    }
    void droppingSongsDoesNothing()
    {
        QFETCH(QString, name);
        const QString song = m_dir->filePath(name);
        QVERIFY(WriteFileAtomically(song, QByteArray(100, 'x')));
        std::unique_ptr<QMimeData> data(filesDrop({song}));
        QVERIFY(DropPictureOnMain(*m_context, data.get()));
        QVERIFY(m_fakes->messages.shown.isEmpty());
        QCOMPARE(custom(u"Background"_s), QString());
    }

    // Plain text carries no file URLs, so the call returns false, meaning that the drop was not
    // taken. A refused file, by contrast, returns true.
    void droppingWithoutFiles()
    {
        QMimeData text;
        text.setText(u"hello"_s);
        QVERIFY(!DropPictureOnMain(*m_context, &text));
        QVERIFY(m_fakes->messages.shown.isEmpty());
    }

    void droppedPictureUnderAPresetShowsLater()
    {
        applyStored(u"1"_s);
        const QString p = writePicture(*m_dir, u"mine.png"_s, 30, 30, "PNG");
        std::unique_ptr<QMimeData> data(filesDrop({p}));
        QVERIFY(DropPictureOnMain(*m_context, data.get()));
        // Velvet's picture is back at once; the file is kept for the custom scheme.
        const QImage now = bg()->pixmap().toImage();
        // A width of 1 is Velvet's strip, whereas the dropped picture is 30 wide. Once scheme 11
        // is applied, the size of 30 x 30 shows that the path was stored during the drop.
        QCOMPARE(now.width(), 1);
        applyStored(u"11"_s);
        QCOMPARE(bg()->pixmap().toImage().size(), QSize(30, 30));
    }

    // The search box switches between 1200 and 2180 twips and its caption between 930 and 2000. At
    // 15 twips to the pixel, the box moves between 80 and 145. Each switch is also written to
    // SearchTextTop.
    void doubleClickMovesTheSearchBox()
    {
        applyStored(u"11"_s);
        QWidget* search = ctl(u"txtSearch"_s);
        QCOMPARE(search->y(), Twips::ToPixelsY(1200));
        ToggleSearchBoxHeight(*m_context);
        QCOMPARE(search->y(), Twips::ToPixelsY(2180));
        QCOMPARE(ctl(u"lblEnter"_s)->y(), Twips::ToPixelsY(2000));
        QCOMPARE(custom(u"SearchTextTop"_s), u"2180"_s);
        ToggleSearchBoxHeight(*m_context);
        QCOMPARE(search->y(), Twips::ToPixelsY(1200));
        QCOMPARE(ctl(u"lblEnter"_s)->y(), Twips::ToPixelsY(930));
        QCOMPARE(custom(u"SearchTextTop"_s), u"1200"_s);
        // The stored height is what the custom scheme shows next time.
        ToggleSearchBoxHeight(*m_context);
        // A preset puts the box back at 1200 on the window but leaves SearchTextTop alone, which
        // is why the custom scheme can return to 2180 two lines further down.
        applyStored(u"1"_s);
        QCOMPARE(search->y(), Twips::ToPixelsY(1200));
        applyStored(u"11"_s);
        QCOMPARE(search->y(), Twips::ToPixelsY(2180));
    }

    // --- windows that follow the scheme ---
    void followersTakeTheScheme_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("picture");
        QTest::addRow("Velvet") << u"1"_s << true;
        // Red Back has a picture on the main window but gives none to its followers. The Custom
        // row has none either, since the default Custom.ini names no background.
        QTest::addRow("Red Back") << u"2"_s << false;
        QTest::addRow("Silver Shadow") << u"4"_s << true;
        QTest::addRow("Africa") << u"6"_s << true;
        QTest::addRow("Custom") << u"11"_s << false;
    }
    void followersTakeTheScheme()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, picture);
        // Must come first: applying the scheme fills in the colour texts in the state, and the
        // follower window is painted from those.
        applyStored(scheme);
        QWidget window;
        auto* label = new QLabel(u"Matches"_s, &window);
        label->setObjectName(u"lblMatches"_s);
        auto* button = new QLabel(&window);
        button->setObjectName(u"picClose"_s);
        auto* image = new QLabel(&window);
        image->setObjectName(u"imgBG"_s);
        // Controls are passed by object name, so a plain QWidget with the right names is enough
        // and no real dialog is needed.
        ApplyFollowerScheme(&window, *m_state, m_main.get(), {u"lblMatches"_s}, {},
                            {u"picClose"_s});
        QCOMPARE(!image->pixmap().isNull(), picture);
        // The expected colours come from the state and not from a table, so this tests that the
        // follower agrees with the main scheme whatever the colours are.
        QCOMPARE(foreground(label), ToQColor(*ParseColorText(m_state->SchemeLabelColor)));
        QCOMPARE(background(button), ToQColor(*ParseColorText(m_state->SchemeButtonColor)));
    }

    // --- Color Schemes dialog ---
    void schemesDialogSelection_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        // A missing value, 8 and text that is not a number select option 10. "0" does select
        // option 0, although the main window paints scheme 0 like scheme 10.
        QTest::addRow("nothing stored") << QString() << 10;
        QTest::addRow("8") << u"8"_s << 10;
        QTest::addRow("0") << u"0"_s << 0;
        QTest::addRow("3") << u"3"_s << 3;
        QTest::addRow("11") << u"11"_s << 11;
        QTest::addRow("junk") << u"x1"_s << 10;
    }
    void schemesDialogSelection()
    {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        if (!stored.isEmpty())
            storeScheme(stored);
        // The stored scheme is read while the dialog is built, so the value has to be in the file
        // before this line.
        frmSchemes dialog(*m_context);
        QCOMPARE(dialog.SelectedOption(), selected);
        QVERIFY(dialog.Option1[selected]->isChecked());
        QCOMPARE(dialog.windowTitle(), u"Color Schemes"_s);
        QVERIFY(!dialog.isModal());
    }

    void schemesDialogCaptions()
    {
        frmSchemes dialog(*m_context);
        // isVisible() is true only when the parents are shown too, so the dialog has to be shown
        // before the visible options are counted.
        dialog.show();
        QCOMPARE(dialog.Option1.size(), 13);
        const QStringList visible = {u"Velvet"_s,        u"Red Back"_s, u"Remember the 60's"_s,
                                     u"Silver Shadow"_s, u"Tie dyed"_s, u"Africa"_s,
                                     u"Classic"_s,       u"Custom (see Help)"_s};
        QStringList shownCaptions;
        // There are 13 options, numbered 0 to 12, and the index is the scheme number. Only eight
        // are offered to the user. Equal counts plus contains() compare the captions without
        // regard to order.
        for (QRadioButton* option : dialog.Option1) {
            if (option->isVisible())
                shownCaptions << option->text();
        }
        QCOMPARE(shownCaptions.size(), visible.size());
        for (const QString& c : visible)
            QVERIFY(shownCaptions.contains(c));
        QCOMPARE(dialog.Option1[0]->text(), u"Scheme 1"_s);
        QCOMPARE(dialog.Option1[12]->text(), u"Spare"_s);
        QCOMPARE(dialog.Frame1->title(), u"Select Color Scheme (Skin)"_s);
        QVERIFY(dialog.cmdOK->isDefault());
        QCOMPARE(dialog.cmdOK->text(), u"Apply"_s);
        QCOMPARE(dialog.cmdCustom->text(), u"Custom Settings"_s);
        QCOMPARE(dialog.cmdClose->text(), u"Close"_s);
    }

    void schemesDialogApply()
    {
        auto* dialog = new frmSchemes(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->Option1[3]->setChecked(true); // choosing does nothing by itself
        QCOMPARE(storedScheme(), u"<none>"_s);
        // The button captioned "Apply" does the work: it stores the number, repaints the main
        // window and leaves the dialog open for another try.
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(storedScheme(), u"3"_s);
        QVERIFY(shown(u"lblGroovey"_s));
        QVERIFY(dialog->isVisible()); // stays open
        QCOMPARE(m_state->CurrentScheme, u"3"_s);
    }

    // Option 0 can be selected by a stored "0" although it is not offered. Applying it writes an
    // empty value, which then counts as scheme 10.
    void schemesDialogHiddenOptionStoresEmpty()
    {
        storeScheme(u"0"_s);
        frmSchemes dialog(*m_context);
        QVERIFY(dialog.Option1[0]->isChecked());
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QCOMPARE(storedScheme(), QString());
        QCOMPARE(m_state->CurrentScheme, u"10"_s);
    }

    void schemesDialogClose()
    {
        storeScheme(u"2"_s);
        // The QPointer turns null when the dialog is destroyed, which is how the test sees that
        // Close really removed the window.
        QPointer<frmSchemes> dialog = new frmSchemes(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->Option1[4]->setChecked(true);
        QTest::mouseClick(dialog->cmdClose, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(storedScheme(), u"2"_s);
        // Nothing has called ApplyScheme in this test, so an empty CurrentScheme proves that
        // neither the new choice nor the button applied anything.
        QVERIFY(m_state->CurrentScheme.isEmpty()); // nothing applied
    }

    // One click does four things: it stores scheme 11, applies it, closes this dialog and opens
    // the Customise window, which the context then points to. The hidden Shape1 shows that the
    // default custom settings reached the main window.
    void schemesDialogCustomSettings()
    {
        QPointer<frmSchemes> dialog = new frmSchemes(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QTest::mouseClick(dialog->cmdCustom, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(storedScheme(), u"11"_s);
        QCOMPARE(m_state->CurrentScheme, u"11"_s);
        QVERIFY(m_context->custom);
        QVERIFY(m_context->custom->isVisible());
        QVERIFY(!shown(u"Shape1"_s));
    }

    void schemesDialogReportsAnUnwritableSettingsFile()
    {
        // A file cannot be written where a folder of the same name stands, so saving fails on any
        // platform without changing access rights. The failure must be reported in a single
        // message.
        QVERIFY(QDir().mkpath(settingsFile())); // a folder where the file should be
        frmSchemes dialog(*m_context);
        dialog.Option1[1]->setChecked(true);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QCOMPARE(m_fakes->messages.shown.size(), 1);
        QCOMPARE(m_fakes->messages.shown.first().title, u"Songhound - Settings"_s);
    }

    // --- Customise dialog ---
    void customiseLoads()
    {
        // The ticks mirror the default Custom.ini: favourites, edit, folders and play-all are on,
        // while labels, title and icons are off, as newCustomIniOnTheMainWindow sees on the main
        // window.
        frmCustom dialog(*m_context);
        QCOMPARE(dialog.windowTitle(), u"Customise"_s);
        QVERIFY(dialog.chkShowFav->isChecked());
        QVERIFY(dialog.chkShowEdit->isChecked());
        QVERIFY(dialog.chkFolders->isChecked());
        QVERIFY(dialog.chkShowPlayAll->isChecked());
        QVERIFY(!dialog.chkLabels->isChecked());
        QVERIFY(!dialog.chkTitle->isChecked());
        QVERIFY(!dialog.chkIcons->isChecked());
        // The colour bars start at zero and do not take over the colours in use.
        // customiseLabelColourUntouchedIsBlack shows what follows from that.
        for (QScrollBar* bar : {dialog.HScrollR, dialog.HScrollG, dialog.HScrollB}) {
            QCOMPARE(bar->value(), 0);
            QCOMPARE(bar->maximum(), 255);
        }
        QCOMPARE(dialog.txtR->text(), u"0"_s);
        QVERIFY(!dialog.txtR->isEnabled());
        QCOMPARE(background(dialog.Picture1), QColor(Qt::black));
        QCOMPARE(dialog.Label1->text(), u"These settings allow you to customise the text, butons "
                                        u"and colours of Songhound - while in the Custom Scheme."_s);
    }

    // Each small field shows its own channel alone, and Picture1 shows the mix. With red 255,
    // green untouched and blue 128, the fields are (255,0,0), (0,0,0) and (0,0,128), and the mix
    // is (255,0,128).
    void customisePicker()
    {
        frmCustom dialog(*m_context);
        dialog.HScrollR->setValue(255);
        dialog.HScrollB->setValue(128);
        QCOMPARE(dialog.txtR->text(), u"255"_s);
        QCOMPARE(dialog.txtB->text(), u"128"_s);
        QCOMPARE(background(dialog.picRed), QColor(255, 0, 0));
        QCOMPARE(background(dialog.picGreen), QColor(0, 0, 0));
        QCOMPARE(background(dialog.picBlue), QColor(0, 0, 128));
        QCOMPARE(background(dialog.Picture1), QColor(255, 0, 128));
        QCOMPARE(dialog.PickerColor(), ColorFromRgb(255, 0, 128));
    }

    void customiseLabelColourUntouchedIsBlack()
    {
        applyStored(u"11"_s);
        frmCustom dialog(*m_context);
        // Pressing the button without moving a bar stores the colour 0 and turns the labels black
        // at once. The text in the state keeps its old value until the scheme is applied again, so
        // the two differ for a while.
        QTest::mouseClick(dialog.cmdLabelColor, Qt::LeftButton);
        QCOMPARE(custom(u"LabelsColor"_s), u"0"_s);
        for (const QString& name : kLabels)
            QCOMPARE(foreground(ctl(name)), QColor(Qt::black));
        QCOMPARE(m_state->SchemeLabelColor, u"&Hffffff"_s); // until applied again
    }

    void customiseButtonColourLeavesStop()
    {
        applyStored(u"11"_s);
        frmCustom dialog(*m_context);
        // Full red is 255 in the lowest byte, so the stored text is "FF" and not "FF0000".
        dialog.HScrollR->setValue(255);
        QTest::mouseClick(dialog.cmdSetButtonText, Qt::LeftButton);
        QCOMPARE(custom(u"ButtonsColor"_s), u"FF"_s);
        for (const QString& name : kButtons) {
            // The button changes the colour of the picture buttons directly but passes over
            // picStop, which keeps the green it got when the scheme was applied.
            const QColor expected = name == u"picStop"_s ? QColor(0, 255, 0) : QColor(255, 0, 0);
            QCOMPARE(background(ctl(name)), expected);
        }
    }

    void customiseApplyWritesFlags()
    {
        // The icons box stands for two keys, HoundImage and MagnifyGlasses. Both are set so that
        // the dialog opens with the box ticked, and clearing it must blank both.
        setCustom(u"HoundImage"_s, u"1"_s);
        setCustom(u"MagnifyGlasses"_s, u"1"_s);
        applyStored(u"11"_s);
        QVERIFY(shown(u"imgHound"_s));
        auto* dialog = new frmCustom(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QVERIFY(dialog->chkIcons->isChecked());
        dialog->chkIcons->setChecked(false);
        dialog->chkTitle->setChecked(true);
        // Apply writes the flags, with "1" for a ticked box and an empty value for a cleared one,
        // repaints the main window and stays open. OK does the same and then closes.
        QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
        QCOMPARE(custom(u"HoundImage"_s), QString());
        QCOMPARE(custom(u"MagnifyGlasses"_s), QString());
        QCOMPARE(custom(u"TitleVis"_s), u"1"_s);
        QVERIFY(!shown(u"imgHound"_s));
        QVERIFY(shown(u"lblTitle"_s));
        QVERIFY(dialog->isVisible());
        QPointer<frmCustom> guard = dialog;
        dialog->chkShowFav->setChecked(false);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!guard);
        QCOMPARE(custom(u"PlayFavButtonVis"_s), QString());
        QVERIFY(!shown(u"picPlayFav"_s));
    }

    // Closing by the window frame drops the change: the cleared box is not written, and the key
    // still has its default of "1".
    void customiseCloseBoxWritesNothing()
    {
        auto* dialog = new frmCustom(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->chkShowFav->setChecked(false);
        dialog->close();
        flushDeletes();
        QCOMPARE(custom(u"PlayFavButtonVis"_s), u"1"_s);
    }

    // --- Options dialog ---
    void optionsTrackInfoYes()
    {
        // "yes" counts as ticked when the dialog loads, but saving writes the plain "1" to both
        // the file and the state.
        m_state->TrackInfoOption = u"yes"_s;
        auto* dialog = new frmOptions(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(dialog->chkTrackInfo->isChecked());
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(ReadIniValue(settingsFile(), u"MusicSearch"_s, u"TrackInfo"_s), u"1"_s);
        QCOMPARE(m_state->TrackInfoOption, u"1"_s);
    }

    void optionsStretchTwoFitsAtOnce()
    {
        const QString picture = writePicture(*m_dir, u"square.png"_s, 50, 50, "PNG");
        setCustom(u"Background"_s, picture);
        // The value "2" is read in two ways: the main window stretches the picture, but the box in
        // the dialog is not ticked. Pressing OK without touching anything therefore stores "0" and
        // switches to fitting.
        m_state->StretchBGOption = u"2"_s; // stretches, but does not tick the box
        applyStored(u"11"_s);
        QCOMPARE(bg()->width(), m_main->centralWidget()->width());
        QPointer<frmOptions> dialog = new frmOptions(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QVERIFY(!dialog->chkBackGrndStretch->isChecked());
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"StretchBG"_s), u"0"_s);
        // A square picture in a wider window: as high as the area, centred.
        const QWidget* area = m_main->centralWidget();
        QCOMPARE(bg()->y(), 0);
        // Now the height is the limit. In an area of 420 x 320, the picture becomes 320 x 320 and
        // starts at x = (420 - 320) / 2 = 50, with a pixel of slack for rounding.
        QVERIFY(std::abs(bg()->width() - area->height()) <= 1);
        QVERIFY(std::abs(bg()->x() - (area->width() - area->height()) / 2) <= 1);
    }

    // OK writes all four options as "0" even when nothing was changed and the state held an empty
    // value. The default "-" would show a key that was left out.
    void optionsOkRewritesAllFour()
    {
        m_state->TrackInfoOption = u"0"_s;
        m_state->StretchBGOption = QString();
        frmOptions dialog(*m_context);
        QCOMPARE(dialog.windowTitle(), u"Options"_s);
        QVERIFY(!dialog.chkLastSearch->isChecked());
        QVERIFY(!dialog.chkRandFav->isChecked());
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"RememberLast"_s, u"-"_s), u"0"_s);
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"RandomFav"_s, u"-"_s), u"0"_s);
        QCOMPARE(ReadIniValue(settingsFile(), u"Settings"_s, u"StretchBG"_s, u"-"_s), u"0"_s);
        QCOMPARE(ReadIniValue(settingsFile(), u"MusicSearch"_s, u"TrackInfo"_s, u"-"_s), u"0"_s);
    }

    void optionsCloseBoxWritesNothing()
    {
        auto* dialog = new frmOptions(*m_context);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->chkRandFav->setChecked(true);
        dialog->close();
        flushDeletes();
        // init() writes only Custom.ini, so a settings file could exist here only if closing the
        // dialog had saved something.
        QVERIFY(!QFile::exists(settingsFile()));
        QVERIFY(m_state->RandomFavOption.isEmpty());
    }

    // --- Help ---
    void helpOpensOnGeneral()
    {
        frmHelp help(*m_context);
        QCOMPARE(help.windowTitle(), u"Help"_s);
        QVERIFY(!help.isModal());
        const QString text = help.txtHelp->toPlainText();
        // The page text uses CR LF line ends, but the text box gives back plain line feeds, so the
        // comparison is made with "\n" alone.
        QVERIFY(text.startsWith(u"\n  Welcome:\n\n"_s));
        QVERIFY(help.txtHelp->isReadOnly());
        QCOMPARE(help.lblEmail->text(), QString::fromUtf8(BuildInfo::kSupportEmail));
        QCOMPARE(help.cmdOK->text(), u"&Close"_s);
        QVERIFY(help.cmdOK->isDefault());
    }

    void helpTagsThenGeneral()
    {
        frmHelp help(*m_context);
        help.show();
        QTest::mouseClick(help.cmdTags, Qt::LeftButton);
        QVERIFY(help.txtHelp->toPlainText().startsWith(u"\n  Tags:\n\n"_s));
        QTest::mouseClick(help.cmdGeneral, Qt::LeftButton);
        QCOMPARE(help.txtHelp->toPlainText(), HelpPage(HelpTopic::General).replace(u"\r\n"_s, u"\n"_s));
        // Changing the page must also bring the view and the text cursor back to the start, so
        // that a new topic is read from its first line.
        QCOMPARE(help.txtHelp->verticalScrollBar()->value(), 0);
        QCOMPARE(help.txtHelp->textCursor().position(), 0);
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
                                                u"  Song Details:"_s};
        QTest::addRow("Tags") << int(HelpTopic::Tags) << QStringList{u"  Tags:"_s};
    }
    void helpPageHeadings()
    {
        QFETCH(int, topic);
        QFETCH(QStringList, headings);
        const QString page = HelpPage(HelpTopic(topic));
        // Each line feed must be part of a CR LF pair: if the two counts differ, a bare line feed
        // has slipped into the text.
        QVERIFY(!page.contains(u'\n') || page.count(u"\r\n"_s) == page.count(u'\n'));
        const QStringList lines = page.split(u"\r\n"_s);
        QCOMPARE(lines.first(), QString());
        QStringList found;
        // Two leading spaces mark a heading, so the loop collects the headings in page order. Body
        // text that began with two spaces would be taken for one and fail the comparison.
        for (qsizetype i = 0; i < lines.size(); ++i) {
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
        QCOMPARE(searching.count(u"3000"_s), 2);
        QVERIFY(searching.contains(u"qu+bo"_s));
    }

    void helpEmailLink()
    {
        frmHelp help(*m_context);
        help.show();
        // The click beeps once and asks the shell to open a mail address with the subject filled
        // in. The two spaces after "Version" are part of the expected text.
        QTest::mouseClick(help.lblEmail, Qt::LeftButton);
        QCOMPARE(m_fakes->beep.count, 1);
        QCOMPARE(m_fakes->shell.calls.size(), 1);
        QCOMPARE(m_fakes->shell.calls.first().first, u"open"_s);
        QCOMPARE(m_fakes->shell.calls.first().second,
                 u"mailto:"_s + QString::fromUtf8(BuildInfo::kSupportEmail)
                     + u"?subject=Songhound - Version  "_s + VersionText());
        // A right click does nothing.
        QTest::mouseClick(help.lblEmail, Qt::RightButton);
        QCOMPARE(m_fakes->shell.calls.size(), 1);
    }

    // A link turns hot when the pointer moves over it and cools when the pointer moves over
    // something else. Both ways out are tried: onto another label, and onto the bare window.
    void helpEmailHover()
    {
        frmHelp help(*m_context);
        help.show();
        QVERIFY(!IsLinkHot(help.lblEmail));
        sendMouseMove(help.lblEmail);
        QVERIFY(IsLinkHot(help.lblEmail));
        sendMouseMove(help.Label1);
        QVERIFY(!IsLinkHot(help.lblEmail));
        sendMouseMove(help.lblEmail);
        sendMouseMove(&help);
        QVERIFY(!IsLinkHot(help.lblEmail));
    }

    // --- About ---
    void aboutContents()
    {
        frmAbout about(*m_context);
        QCOMPARE(about.windowTitle(), u"About Songhound"_s);
        QCOMPARE(about.lblHelp4->text(), u"Version  "_s + VersionText());
        // Checks the version text a second time against the three numbers of the build, so a
        // change in VersionText() itself cannot go unnoticed.
        QCOMPARE(about.lblHelp4->text(),
                 u"Version  %1.%2.%3"_s.arg(BuildInfo::kVersionMajor)
                     .arg(BuildInfo::kVersionMinor)
                     .arg(BuildInfo::kVersionRevision));
        QCOMPARE(about.lblHelp1->text(), u"Made by Wexmoor Software"_s);
        QCOMPARE(about.Label3->text(), u"Email"_s);
        QCOMPARE(about.lblHyperlink->text(), QString::fromUtf8(BuildInfo::kHomePage));
        QCOMPARE(about.lblEmail->text(), QString::fromUtf8(BuildInfo::kSupportEmail));
        QCOMPARE(about.cmdAboutOK->text(), u"&OK"_s);
        QVERIFY(!about.Picture1->pixmap().isNull());
        QVERIFY(!about.Picture3->pixmap().isNull());
        QVERIFY(about.isModal());
    }

    void aboutIsModal()
    {
        bool checked = false;
        // Has to be set up before ShowModal, which does not return until the window is closed. The
        // timer fires inside the modal event loop, checks the window and ends it with a click on
        // OK.
        QTimer::singleShot(0, this, [&] {
            auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            QVERIFY(about);
            QVERIFY(about->isVisible());
            // The main window takes no input while the About window is open.
            QVERIFY(QApplication::activeModalWidget() != m_main.get());
            checked = true;
            QTest::mouseClick(about->cmdAboutOK, Qt::LeftButton);
        });
        frmAbout::ShowModal(*m_context, m_main.get());
        // A failed QVERIFY in the lambda leaves only the lambda, so this flag shows that the
        // checks inside ran through to the click.
        QVERIFY(checked);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aboutLinks()
    {
        frmAbout about(*m_context);
        about.show();
        // The home page link opens without a beep, while the email link beeps once. The order of
        // the recorded shell calls follows the order of the clicks.
        QTest::mouseClick(about.lblHyperlink, Qt::LeftButton);
        QCOMPARE(m_fakes->beep.count, 0);
        QCOMPARE(m_fakes->shell.calls.size(), 1);
        QCOMPARE(m_fakes->shell.calls.at(0),
                 qMakePair(u"open"_s, QString::fromUtf8(BuildInfo::kHomePage)));
        QTest::mouseClick(about.lblEmail, Qt::LeftButton);
        QCOMPARE(m_fakes->beep.count, 1);
        QCOMPARE(m_fakes->shell.calls.at(1), qMakePair(u"open"_s, FeedbackMailto()));
    }

    // No more than one link is hot at a time: moving straight from one to the other cools the
    // first. Moving onto a plain label or the bare window leaves neither hot.
    void aboutHoverSwapsTheRedLink()
    {
        frmAbout about(*m_context);
        about.show();
        sendMouseMove(about.lblHyperlink);
        QVERIFY(IsLinkHot(about.lblHyperlink));
        QVERIFY(!IsLinkHot(about.lblEmail));
        sendMouseMove(about.lblEmail);
        QVERIFY(!IsLinkHot(about.lblHyperlink));
        QVERIFY(IsLinkHot(about.lblEmail));
        sendMouseMove(about.lblLegal);
        QVERIFY(!IsLinkHot(about.lblHyperlink));
        QVERIFY(!IsLinkHot(about.lblEmail));
        sendMouseMove(about.lblEmail);
        sendMouseMove(&about);
        QVERIFY(!IsLinkHot(about.lblEmail));
    }

    // --- pictures of the windows, to look at by eye ---
    void screenshots()
    {
        const QString out = qEnvironmentVariable("SH_SCREENSHOT_DIR");
        // Without the variable the test is skipped, not failed, so ordinary runs write no
        // pictures.
        if (out.isEmpty())
            QSKIP("set SH_SCREENSHOT_DIR to a folder to get pictures of the windows");
        QDir().mkpath(out);
        const QString picture = writePicture(*m_dir, u"user.png"_s, 300, 200, "PNG");
        QImage sunset = ProgramPicture(ModuleSchemes::PresetPicture(6)).toImage();
        // Replaces the flat test picture with that of preset 6 under the same path, so the custom
        // scheme has something worth looking at as its background.
        QVERIFY(sunset.save(picture, "PNG"));
        setCustom(u"Background"_s, picture);
        setCustom(u"TitleVis"_s, u"1"_s);
        for (const QString& scheme :
             {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"10"_s, u"11"_s}) {
            applyStored(scheme);
            QVERIFY(m_main->grab().save(out + u"/main-scheme-"_s + scheme + u".png"_s));
        }
        // The loop ended with scheme 11 stretched; this takes the same scheme once more with the
        // picture fitted, so the two can be compared.
        m_state->StretchBGOption = u"0"_s;
        applyStored(u"11"_s);
        QVERIFY(m_main->grab().save(out + u"/main-scheme-11-fit.png"_s));

        // Shows the window before grabbing it, so that it is laid out as a user would see it, and
        // closes it before the next one is taken.
        const auto shoot = [&](QWidget* w, const QString& name) {
            w->show();
            QVERIFY(w->grab().save(out + u'/' + name + u".png"_s));
            w->close();
        };
        frmSchemes schemes(*m_context);
        shoot(&schemes, u"frmSchemes"_s);
        frmCustom customise(*m_context);
        customise.HScrollR->setValue(200);
        customise.HScrollG->setValue(120);
        shoot(&customise, u"frmCustom"_s);
        frmOptions options(*m_context);
        shoot(&options, u"frmOptions"_s);
        frmHelp help(*m_context);
        shoot(&help, u"frmHelp"_s);
        frmAbout about(*m_context);
        shoot(&about, u"frmAbout"_s);
    }
};

// Creates the QApplication and runs the private slots as tests, with init() and cleanup() around
// them. The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included
// below.
QTEST_MAIN(tst_appearance_ui)
#include "tst_appearance_ui.moc"
