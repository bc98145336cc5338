/*
 * Runs the whole program in process and operates it by menu, mouse and key, while fakes record or
 * answer its messages, shell calls, pauses, beeps, folder picker, drives and desktop. A test gets
 * two fresh folders, one for settings and playlists and one for music, and writes the settings
 * before it starts the run that reads them. Searches, lists and details can go on after the call
 * that began them, so tests wait with idle() before they look at windows, state or files. Windows
 * are reached through pointers in the run's context that turn null when a window goes. A second
 * Run on the same data folder stands for a restart of the program.
 */
#include "core/appstate.h"
#include "core/inifile.h"
#include "core/savefile.h"
#include "core/startup.h"
#include "core/version.h"
#include "support/fakeseams.h"
#include "support/sortcases.h"
#include "support/testfiles.h"
#include "uirun.h"
#include "uitests.h"
#include "ui/frmabout.h"
#include "ui/frmfolders.h"
#include "ui/frmlist.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/frmwait.h"
#include "ui/picturebutton.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include "buildinfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The exact bytes of a newly made Custom.ini: CR LF line ends, and keys without a value written
// all the same. Both first-run tests compare the whole file with this, so adding, renaming or
// reordering a key has to be repeated here.
const QByteArray kDefaultCustomIni =
    "[Settings]\r\nBackground=\r\nTitleVis=\r\nSonghound=ffffff\r\nHoundImage=\r\nUnderline=\r\n"
    "LabelsVis=\r\nLabelsColor=ffffff\r\nFoldersVis=1\r\nFoldersColor=ff0080\r\n"
    "Searching...=ffffff\r\nSearchProgress=\r\nCountResults=ffffff\r\nButtonsColor=00ff00\r\n"
    "PlayFavButtonVis=1\r\nEditFavButtonVis=1\r\nPlayallButtonVis=1\r\nVariable1=\r\n"
    "Variable2=\r\nVariable3=\r\nVariable4=\r\n";

} // namespace

// QtTest runs the private slots that return nothing and take no arguments. Helpers that stand
// among the slots, such as listRun and openList, are passed over because they return a value and
// take arguments.
class tst_ui : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // Searches are pointed here and not at m_data, so the program's own files are not among those
    // searched.
    std::unique_ptr<QTemporaryDir> m_music;
    // Run is given the folder with its closing slash, which QTemporaryDir::path leaves out.
    QString dataFolder() const { return m_data->path() + u'/'; }
    QString settingsFile() const { return m_data->filePath(u"Settings.ini"_s); }

    /** A run whose user has been welcomed, with settings lines written first. */
    std::unique_ptr<Run> welcomedRun(const QByteArray& settings = {})
    {
        // This file marks the user as welcomed. Without it the start would ask the first-run
        // question, as firstRunYesOpensSetFolders shows, and a message would be counted that the
        // tests do not expect.
        touch(m_data->filePath(u".welcomed"_s));
        // With no settings given, no file is written either, and the program starts without a
        // Settings.ini.
        if (!settings.isEmpty())
            writeBytes(settingsFile(), settings);
        // Not started yet, so the caller can still set up the fakes; wholeComputerSearch puts in
        // its drives at this point.
        return std::make_unique<Run>(dataFolder());
    }
    /** Music under m_music: songs matching "qu+bo" in two folders, and others. */
    void makeMusic()
    {
        const QString root = m_music->path();
        QVERIFY(QDir(root).mkpath(u"Queen/Live"_s));
        QVERIFY(QDir(root).mkpath(u"Other"_s));
        // For "qu+bo" a name must hold both parts, in any order and letter case. The first two
        // songs match, "Queen.mp3" lacks "bo" and "Abba.mp3" lacks both.
        touch(root + u"/Queen/Queen - Bohemian Rhapsody.MP3"_s);
        touch(root + u"/Queen/Live/Bohemian (queen live).mp3"_s);
        touch(root + u"/Queen/Queen.mp3"_s);
        touch(root + u"/Other/Abba.mp3"_s);
    }
    QByteArray foldersSetting(const QString& list) const
    {
        // Several folders go into one list with "*" between them. The MusicSearch section is the
        // last thing written, so lines put after this text still belong to it; musicRun makes use
        // of that.
        return "[MusicSearch]\r\nSearchFolder=" + list.toUtf8() + "\r\nIncludeSubFldrs=Yes\r\n";
    }

private Q_SLOTS:
    // No cleanup is needed here: the tests hold their runs in local variables, which are gone
    // before the next init deletes the old folders.
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_music = std::make_unique<QTemporaryDir>();
        // The clipboard belongs to the process and not to a run, so text copied by one test would
        // reach the next.
        QApplication::clipboard()->clear();
    }

    // ------------------------------------------------------------ start-up

    void mainWindowControls()
    {
        auto run = welcomedRun();
        frmMain& main = run->start();
        QCOMPARE(main.objectName(), u"frmMain"_s);
        QCOMPARE(main.windowTitle(), u"Songhound"_s);
        QCOMPARE(run->find<QLabel>(u"lblTitle"_s)->text(), u"Songhound"_s);
        QCOMPARE(run->find<QLabel>(u"lblEnter"_s)->text(), u"Enter search text here"_s);
        QCOMPARE(run->find<QLabel>(u"lblFolderHead"_s)->text(), u"Folders Set to Search"_s);
        QCOMPARE(run->find<QPushButton>(u"cmdSearch"_s)->text(), u"&Search"_s);
        QCOMPARE(main.picEditFav->toolTip(), u"Edit Favorites"_s);
        QCOMPARE(main.picAutoPlayOff->toolTip(), u"Auto-Play all search results"_s);
        // picSearch and picStop take turns: a running search hides the one and shows the other, as
        // progressWindowAndStop checks.
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        // Pairs of object name and text. The name is what identifies an entry, for "&Close",
        // "&Options" and "&Help" each occur twice.
        const QList<QPair<QString, QString>> entries = {
            {u"submnuList"_s, u"Make &List"_s},           {u"submnuSearch"_s, u"&Search"_s},
            {u"mnuStartTray"_s, u"Start in Tray"_s},      {u"mnufileClose"_s, u"&Close"_s},
            {u"submnuExit"_s, u"&Exit"_s},                {u"submnuCopy"_s, u"Copy"_s},
            {u"submnuPaste"_s, u"Paste"_s},               {u"submnuUndo"_s, u"Undo"_s},
            {u"submnuEditFav"_s, u"&Edit Favorites"_s},   {u"FavsubmnuPlayFav"_s, u"&Play Favorites"_s},
            {u"submnuRandom"_s, u"Set to Play &Random"_s}, {u"submnuClearFav"_s, u"&Clear Favorites"_s},
            {u"submnuFolders"_s, u"Set &Folders"_s},      {u"submnuOptions"_s, u"&Options"_s},
            {u"submnuSchemes"_s, u"&Color Schemes (Skins)"_s}, {u"submnuHelp"_s, u"&Help"_s},
            {u"submnuAbout"_s, u"&About Songhound"_s},    {u"submnuEmail"_s, u"&Email Feedback"_s},
            {u"submnuHome"_s, u"Home &Site"_s},           {u"submnuInternet"_s, u"&Internet Search"_s},
            {u"mnuClose"_s, u"&Close"_s},                 {u"traymnuViewFav"_s, u"View Favorites"_s},
            {u"traymnuPlayFav"_s, u"Play Favorites (in order)"_s},
            {u"traymnuPlayFavRand"_s, u"Play Favorites (random)"_s},
            {u"traymnuOpen"_s, u"Open Songhound"_s},      {u"traymnuExit"_s, u"Exit Songhound"_s},
            {u"mnufile"_s, u"&File"_s},                   {u"mnuEdit"_s, u"&Edit"_s},
            {u"mnuFav"_s, u"Fa&vorites"_s},               {u"mnuOptions"_s, u"&Options"_s},
            {u"mnuHelp"_s, u"&Help"_s},
        };
        for (const auto& [name, text] : entries) {
            QAction* a = run->action(name);
            // Stops at a missing entry before its text is read through a null pointer. The name
            // goes into the output, as the loop would otherwise hide which entry it was.
            QVERIFY2(a, qPrintable(name));
            QCOMPARE(a->text(), text);
        }
        for (const QString& sep : {u"zzSep1"_s, u"zzSep2"_s, u"zzSep3"_s, u"zzSep4"_s, u"zzSep5"_s, u"zzSep7"_s})
            QVERIFY2(run->action(sep) && run->action(sep)->isSeparator(), qPrintable(sep));
    }

    void firstRunYesOpensSetFolders()
    {
        // Made without welcomedRun, so there is no .welcomed file and the program takes this for
        // its first start.
        Run run(dataFolder());
        // The question comes up inside start(), so the answer has to wait in the queue before
        // that.
        run.fakes.messages.answers.enqueue(MsgAnswer::Yes);
        frmMain& main = run.start();
        QCOMPARE(run.fakes.messages.shown.size(), 1);
        const ShownMessage& m = run.fakes.messages.shown[0];
        QCOMPARE(m.title, u"Songhound"_s);
        QCOMPARE(m.text, u"Welcome to the Songhound\r\n\r\nPlease select the Folders/Drives to search - "
                         u"from the Options menu.\r\nYou should only need to do this once.\r\n\r\n"
                         u"Would you like to set the folders now ?"_s);
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.buttons, MsgButtons::YesNo);
        QVERIFY(run.context.folders);
        QVERIFY(run.context.folders->isVisible());
        // Ticked although no setting has been stored: searching the sub-folders is what a new user
        // gets.
        QVERIFY(run.context.folders->chkIncludeSubFolders->isChecked());
        QVERIFY(main.isVisible());
        QVERIFY(QFileInfo::exists(m_data->filePath(u".welcomed"_s)));
        // No Settings.ini before: it holds only an empty AutoPlayAll; Custom.ini is the default.
        QCOMPARE(ReadWholeFile(settingsFile()), QByteArray("[MusicSearch]\r\nAutoPlayAll=\r\n"));
        QCOMPARE(ReadWholeFile(m_data->filePath(u"Custom.ini"_s)), kDefaultCustomIni);
        QCOMPARE(main.lblFoldersSet->text(), u"No folder path currently set"_s);
        QVERIFY(main.picAutoPlayOff->isVisible());
        QVERIFY(!main.picAutoPlayOn->isVisible());
    }

    void firstRunNoAndTheNextStart()
    {
        {
            // The block destroys the first run before the second one opens the same folder, as a
            // restart would.
            Run run(dataFolder());
            run.fakes.messages.answers.enqueue(MsgAnswer::No);
            run.start();
            QCOMPARE(run.fakes.messages.shown.size(), 1);
            QVERIFY(!run.context.folders);
        }
        // Deleted so that the second start shows that a missing Custom.ini is made on a later
        // start too, not just along with the welcome.
        QFile::remove(m_data->filePath(u"Custom.ini"_s));
        Run again(dataFolder());
        again.start();
        QVERIFY(again.fakes.messages.shown.isEmpty()); // welcomed once only
        QCOMPARE(ReadWholeFile(m_data->filePath(u"Custom.ini"_s)), kDefaultCustomIni); // made again
    }

    void startUpTakesTheSettings()
    {
        // This file has a single key and must come out unchanged below: a start makes a missing
        // Custom.ini but does not complete an existing one.
        writeBytes(m_data->filePath(u"Custom.ini"_s), "[Settings]\r\nTitleVis=1\r\n");
        auto run = welcomedRun("[Settings]\r\nRememberLast=1\r\nLastSearch=abc\r\n[MusicSearch]\r\n"
                               "SearchFolder=/x*/y\r\nAutoPlayAll=True\r\n");
        frmMain& main = run->start();
        QCOMPARE(main.txtSearch->text(), u"abc"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"/x*/y"_s);
        QVERIFY(main.picAutoPlayOn->isVisible());
        QVERIFY(!main.picAutoPlayOff->isVisible());
        // The switch is the text "True" or "False", not a bool. It is not kept in Settings.ini, so
        // a new start has it off.
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QCOMPARE(ReadWholeFile(m_data->filePath(u"Custom.ini"_s)), QByteArray("[Settings]\r\nTitleVis=1\r\n"));
        QVERIFY(run->fakes.messages.shown.isEmpty());
        QVERIFY(!run->action(u"mnuStartTray"_s)->isChecked());
    }

    void startInTrayAcrossARestart_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addRow("with a tray") << true;
        QTest::addRow("without a tray") << false;
    }
    void startInTrayAcrossARestart()
    {
        QFETCH(bool, tray);
        {
            auto run = welcomedRun();
            run->start(tray);
            // The entry is a switch that is stored at once: 1 after this click, and 0 after the
            // click in the second run.
            run->action(u"mnuStartTray"_s)->trigger();
            QCOMPARE(run->ini(u"Settings"_s, u"StartTray"_s), u"1"_s);
            // Ends the first program by its own Exit, so that the value read by the second run has
            // also lasted through a regular shut-down.
            run->action(u"submnuExit"_s)->trigger();
        }
        Run again(dataFolder());
        frmMain& main = again.start(tray);
        QVERIFY(again.action(u"mnuStartTray"_s)->isChecked());
        if (tray) {
            QVERIFY(!main.isVisible()); // only the tray icon
        } else {
            QVERIFY(main.isMinimized()); // no tray to come back from
        }
        again.action(u"mnuStartTray"_s)->trigger();
        QCOMPARE(again.ini(u"Settings"_s, u"StartTray"_s), u"0"_s);
    }

    // ------------------------------------------------------------ closing and the tray

    void closeBoxHidesToTheTray_data()
    {
        // textAfter is what the search box holds after hiding, and again after the window has been
        // opened from the tray: nothing unless RememberLast is 1.
        QTest::addColumn<QString>("rememberLast");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("textAfter");
        QTest::addRow("forget, tray") << u"0"_s << true << QString();
        QTest::addRow("remember, tray") << u"1"_s << true << u"abba"_s;
        QTest::addRow("forget, no tray") << u"0"_s << false << QString();
    }
    void closeBoxHidesToTheTray()
    {
        QFETCH(QString, rememberLast);
        QFETCH(bool, tray);
        QFETCH(QString, textAfter);
        auto run = welcomedRun("[Settings]\r\nRememberLast=" + rememberLast.toUtf8() + "\r\n");
        frmMain& main = run->start(tray);
        main.txtSearch->setText(u"abba"_s);
        // close() returns false because the window refuses the close event. It hides, or is
        // minimised where there is no tray, and the program goes on, as processEnds confirms.
        QVERIFY(!main.close()); // the close box
        QCOMPARE(main.txtSearch->text(), textAfter);
        if (tray)
            QVERIFY(!main.isVisible());
        else
            QVERIFY(main.isVisible() && main.isMinimized());
        QCOMPARE(run->processEnds, 0);

        // The box is filled again to see that opening from the tray applies the same rule as
        // hiding: "abba" stays only with RememberLast set to 1.
        main.txtSearch->setText(u"abba"_s);
        main.TrayIcon_Activated(QSystemTrayIcon::Trigger); // left click on the icon
        QVERIFY(main.isVisible());
        QVERIFY(!main.isMinimized());
        QCOMPARE(main.txtSearch->text(), textAfter);
    }

    void fileCloseAndMenuBarCloseHide()
    {
        auto run = welcomedRun();
        frmMain& main = run->start();
        for (const QString& name : {u"mnufileClose"_s, u"mnuClose"_s}) {
            // The entry before has hidden the window, so it has to be shown again or the second
            // check would pass without any work done.
            main.show();
            main.txtSearch->setText(u"x"_s);
            run->action(name)->trigger();
            QVERIFY(!main.isVisible());
            QCOMPARE(main.txtSearch->text(), QString());
        }
        QCOMPARE(run->processEnds, 0);
    }

    void trayMenu()
    {
        // RandomFav is on so that the in-order entry can prove that it takes no notice of it: it
        // must hand over PlayList1.m3u and not the shuffled Playlist1r.m3u.
        auto run = welcomedRun("[Settings]\r\nRandomFav=1\r\n");
        frmMain& main = run->start();
        main.hide();
        main.txtSearch->setText(u"x"_s);
        main.TrayIcon_Activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(!main.isVisible()); // a double click adds nothing to its first press
        run->action(u"traymnuOpen"_s)->trigger();
        QVERIFY(main.isVisible());
        QCOMPARE(main.txtSearch->text(), QString());

        // In order, whatever RandomFav says; with no favourites the user is told.
        run->action(u"traymnuPlayFav"_s)->trigger();
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Favorites"_s);
        // Written while the program runs. The same menu entry that has just reported an empty list
        // now plays, so the favourites are read when they are played and not at the start.
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), "/a.mp3\r\n/b.mp3\r\n");
        run->action(u"traymnuPlayFav"_s)->trigger();
        run->action(u"traymnuPlayFavRand"_s)->trigger();
        QCOMPARE(run->fakes.shell.calls.size(), 2);
        QVERIFY(run->fakes.shell.calls[0].second.endsWith(u"PlayList1.m3u"_s));
        QVERIFY(run->fakes.shell.calls[1].second.endsWith(u"Playlist1r.m3u"_s));
        run->action(u"traymnuViewFav"_s)->trigger(); // the Favorites window is not loaded

        // Changed in memory only. Finding "True" in the file afterwards shows that it was Exit
        // that wrote it.
        run->state.AutoPlayAllFlag = u"True"_s;
        run->action(u"traymnuExit"_s)->trigger();
        QCOMPARE(run->processEnds, 1);
        QVERIFY(!main.isVisible());
        QCOMPARE(run->ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"True"_s);
    }

    void exitWritesAutoPlayAndClosesEveryWindow()
    {
        auto run = welcomedRun("[MusicSearch]\r\nAutoPlayAll=False\r\nSearchFolder=/m\r\n");
        frmMain& main = run->start();
        // Two pictures stand for one switch: a click on the visible one hides it, shows the other
        // and turns AutoPlayAllFlag round.
        QTest::mouseClick(main.picAutoPlayOff, Qt::LeftButton);
        QVERIFY(main.picAutoPlayOn->isVisible());
        QVERIFY(!main.picAutoPlayOff->isVisible());
        QCOMPARE(run->state.AutoPlayAllFlag, u"True"_s);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"False"_s); // not yet written
        run->action(u"submnuFolders"_s)->trigger();
        // A QPointer, since Exit deletes this window and its turning null is what the test waits
        // for further down.
        QPointer<frmFolders> folders = run->context.folders;
        QVERIFY(folders && folders->isVisible());

        run->action(u"submnuExit"_s)->trigger();
        QCOMPARE(run->processEnds, 1);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"True"_s);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"SearchFolder"_s), u"/m"_s); // settings stay stored
        QVERIFY(run->state.FolderList.isEmpty());                        // the run's state is cleared
        QTRY_VERIFY(!folders);
        QVERIFY(!main.isVisible());
        main.ShutDown(); // once only
        QCOMPARE(run->processEnds, 1);

        // Clicking the switch back writes "False" at the next exit.
        Run again(dataFolder());
        // This run reads the "True" stored by the one before, so the On picture is the one that
        // shows and can be clicked.
        frmMain& second = again.start();
        QVERIFY(second.picAutoPlayOn->isVisible());
        QTest::mouseClick(second.picAutoPlayOn, Qt::LeftButton);
        second.ShutDown();
        QCOMPARE(again.ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"False"_s);
    }

    void exitClosesTheProgramsWindowsOnly()
    {
        auto run = welcomedRun();
        frmMain& main = run->start();
        // A window of something else, named like ours, is not the program's to close.
        QWidget other;
        other.setObjectName(u"frmOther"_s);
        other.show();
        // Exit while About waits for its OK: it closes with the program.
        bool aboutWasOpen = false;
        // Triggering About does not return until About is closed, so Exit has to be posted
        // beforehand. The timer then fires in the event loop that About runs while it is open.
        QTimer::singleShot(0, &main, [&] {
            // Only noted here and checked after the call, because a failing QVERIFY inside the
            // lambda would leave the lambda and not the test.
            aboutWasOpen = run->context.about && run->context.about->isVisible();
            run->action(u"submnuExit"_s)->trigger();
        });
        run->action(u"submnuAbout"_s)->trigger(); // returns when About is closed
        QVERIFY(aboutWasOpen);
        QVERIFY(!run->context.about);
        QCOMPARE(run->processEnds, 1);
        QVERIFY(!main.isVisible());
        QVERIFY(other.isVisible());
    }

    // ------------------------------------------------------------ commands

    void pasteThenUndo()
    {
        auto run = welcomedRun();
        frmMain& main = run->start();
        main.txtSearch->setText(u"abc"_s);
        run->action(u"submnuUndo"_s)->trigger(); // nothing pasted yet: nothing changes
        QCOMPARE(main.txtSearch->text(), u"abc"_s);
        QApplication::clipboard()->setText(u"XY"_s);
        main.txtSearch->setSelection(1, 1); // "b" is replaced
        run->action(u"submnuPaste"_s)->trigger();
        QCOMPARE(main.txtSearch->text(), u"aXYc"_s);
        QVERIFY(run->action(u"submnuUndo"_s)->isEnabled());
        // Undo goes one step back: it restores the text from before the paste and then switches
        // itself off, so text typed later is not replaced by a second call.
        run->action(u"submnuUndo"_s)->trigger();
        QCOMPARE(main.txtSearch->text(), u"abc"_s);
        QVERIFY(!run->action(u"submnuUndo"_s)->isEnabled());
        main.txtSearch->setText(u"changed"_s);
        run->action(u"submnuUndo"_s)->trigger(); // no second Undo
        QCOMPARE(main.txtSearch->text(), u"changed"_s);

        // Positions 0 to 3 of "changed" are "chan". Copy takes the selection and not the whole
        // box.
        main.txtSearch->setSelection(0, 4);
        run->action(u"submnuCopy"_s)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"chan"_s);
    }

    void clearFavoritesEmptiesTheFile()
    {
        auto run = welcomedRun();
        run->start();
        const QString file = m_data->filePath(u"PlayList1.m3u"_s);
        writeBytes(file, "/a.mp3\r\n");
        run->action(u"submnuClearFav"_s)->trigger();
        // The file must stay and be empty; deleting it would not do.
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(QFileInfo(file).size(), 0);
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void playFavoritesButtonAndRandom()
    {
        auto run = welcomedRun("[Settings]\r\nRandomFav=0\r\n");
        frmMain& main = run->start();
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), "/a.mp3\r\n");
        QTest::mouseMove(main.picPlayFav);
        // The tool tip is brought up to date as the mouse moves over the picture. Sending the same
        // event again after the option has changed must therefore give the other text.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(main.picPlayFav, &move);
        QCOMPARE(main.picPlayFav->toolTip(), u"Play Favorites - In order"_s);
        // The press asks for a pause of 300, which the fake records, and afterwards the picture
        // must have its old background again. A press is enough; no release follows.
        const QColor before = main.picPlayFav->BackColor();
        QTest::mousePress(main.picPlayFav, Qt::RightButton); // any button plays
        QCOMPARE(run->fakes.pauses.pauses, QList<int>{300});
        QCOMPARE(main.picPlayFav->BackColor(), before);
        QCOMPARE(run->fakes.shell.calls.size(), 1);
        QVERIFY(run->fakes.shell.calls[0].second.endsWith(u"PlayList1.m3u"_s));

        // The signal stands for opening the menu. The tick has to agree with RandomFav from that
        // moment on.
        emit run->find<QMenu>(u"mnuFav"_s)->aboutToShow();
        QVERIFY(!run->action(u"submnuRandom"_s)->isChecked());
        run->action(u"submnuRandom"_s)->trigger();
        QCOMPARE(run->state.RandomFavOption, u"1"_s);
        QVERIFY(run->action(u"submnuRandom"_s)->isChecked());
        QCOMPARE(run->fakes.beep.count, 1);
        QApplication::sendEvent(main.picPlayFav, &move);
        QCOMPARE(main.picPlayFav->toolTip(), u"Play Favorites - Random"_s);
        run->action(u"FavsubmnuPlayFav"_s)->trigger();
        QVERIFY(run->fakes.shell.calls.last().second.endsWith(u"Playlist1r.m3u"_s));
        QCOMPARE(run->ini(u"Settings"_s, u"RandomFav"_s), u"0"_s); // in memory only

        QTest::mouseClick(main.picEditFav, Qt::LeftButton);
        // 200 comes from the Edit picture. The two menu entries triggered in between added no
        // pause, otherwise the list would be longer.
        QCOMPARE(run->fakes.pauses.pauses, (QList<int>{300, 200}));
    }

    void webAndMailEntries()
    {
        auto run = welcomedRun();
        run->start();
        run->action(u"submnuEmail"_s)->trigger();
        run->action(u"submnuHome"_s)->trigger();
        run->action(u"submnuInternet"_s)->trigger();
        // One beep for each of the three entries, and below one shell call for each.
        QCOMPARE(run->fakes.beep.count, 3);
        // The verb is "open" in small letters here but "Open" where songs are played, and the
        // comparison is exact. The subject has two spaces before the version number.
        const QList<QPair<QString, QString>> expected = {
            {u"open"_s, u"mailto:"_s + QString::fromUtf8(BuildInfo::kSupportEmail)
                            + u"?subject=Songhound - Version  "_s + VersionText()},
            {u"open"_s, QString::fromUtf8(BuildInfo::kHomePage)},
            {u"open"_s, QString::fromUtf8(BuildInfo::kSearchSite)}};
        QCOMPARE(run->fakes.shell.calls, expected);
    }

    // ------------------------------------------------------------ searching

    void typeASearchAndPressEnter()
    {
        makeMusic();
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start();
        QTest::keyClicks(main.txtSearch, u"qu+bo"_s);
        QTest::keyClick(main.txtSearch, Qt::Key_Return);
        // The search may still be going when the key click returns, so nothing about its outcome
        // can be looked at before this wait.
        QVERIFY(run->idle());
        QVERIFY(run->fakes.messages.shown.isEmpty());
        QPointer<frmResults> results = run->context.results;
        QVERIFY(results);
        QVERIFY(results->isVisible());
        QCOMPARE(results->RowCount(), 2);
        QStringList rows;
        for (int i = 0; i < results->RowCount(); ++i)
            rows.append(results->RowPath(i));
        // Sorted so that the check does not depend on the order in which the folders were walked.
        rows.sort();
        QCOMPARE(rows, (QStringList{m_music->path() + u"/Queen/Live/Bohemian (queen live).mp3"_s,
                                    m_music->path() + u"/Queen/Queen - Bohemian Rhapsody.MP3"_s}));
        QCOMPARE(results->lblMatches->text(), u"Found 2 songs matching"_s);
        QCOMPARE(results->lblsearch->text(), u"qu+bo"_s);
        QCOMPARE(run->ini(u"Settings"_s, u"LastSearch"_s), u"qu+bo"_s);
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        QVERIFY(!run->context.wait);
        QVERIFY(!run->state.CancelFlag);
        // SearchText is filled only while a search runs; progressWindowAndStop reads it during
        // one. Together with the cleared CancelFlag it leaves the state ready for the next search.
        QVERIFY(run->state.SearchText.isEmpty());

        // The next search, even a refused one, closes this Results window first.
        main.txtSearch->clear();
        QTest::keyClick(main.txtSearch, Qt::Key_Return);
        QVERIFY(run->idle());
        QVERIFY(!results);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
    }

    void refusedSearches_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addRow("no folders") << QByteArray("[MusicSearch]\r\nSearchFolder=\r\n") << u"abc"_s
                                    << u"You have not entered a Folder path to search.\r\nThis search has been Cancelled !"_s;
        // "/" makes the folder list non-empty, so the missing text is the only thing left that can
        // refuse this search.
        QTest::addRow("no text") << QByteArray("[MusicSearch]\r\nSearchFolder=/\r\n") << QString()
                                 << u"No text was entered\r\nPlease enter text to search for."_s;
    }
    void refusedSearches()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto run = welcomedRun(settings);
        frmMain& main = run->start();
        main.txtSearch->setText(text);
        QTest::mouseClick(main.picSearch, Qt::LeftButton);
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Operation Cancelled"_s);
        QCOMPARE(run->fakes.messages.shown[0].text, message);
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::Information);
        QVERIFY(!run->context.results);
        QVERIFY(!run->context.wait);
        QVERIFY(main.picSearch->isVisible());
        // LastSearch is written after every attempt, also a refused one.
        QVERIFY(QFile(settingsFile()).open(QIODevice::ReadOnly));
        // For an empty text the line has to be there too, with nothing behind the equals sign.
        QVERIFY(ReadWholeFile(settingsFile()).contains("LastSearch=" + text.toUtf8() + "\r\n"));
    }

    void missingFolderAmongGoodOnes()
    {
        makeMusic();
        // Three folders with "*" between them. The spaces round the middle one and its closing
        // slash go before it is used: " /no/such/folder/ " is reported as "/no/such/folder".
        auto run = welcomedRun(foldersSetting(m_music->path() + u"/Other* /no/such/folder/ *"_s
                                              + m_music->path() + u"/Queen"_s));
        frmMain& main = run->start();
        main.txtSearch->setText(u"a"_s);
        run->action(u"submnuSearch"_s)->trigger();
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Folder/Drive Error"_s);
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::Warning);
        QVERIFY(run->fakes.messages.shown[0].text.startsWith(u"/no/such/folder  does not appear to exist\r\n"_s));
        QVERIFY(run->context.results);
        // The missing folder is reported but does not end the search: the folder before it and the
        // one after it are both searched. Of the four songs only "Queen.mp3" has no "a" in its
        // name.
        QCOMPARE(run->context.results->RowCount(), 3); // Abba, and two with "a" under Queen
    }

    void noMatches()
    {
        makeMusic();
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start();
        main.txtSearch->setText(u"zz top"_s);
        // Key_Enter is the key on the number pad. The other searches use Key_Return, so both are
        // covered.
        QTest::keyClick(main.txtSearch, Qt::Key_Enter);
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Search"_s);
        QCOMPARE(run->fakes.messages.shown[0].text,
                 u"Sorry - There was no matches to zz top\r\n\r\nPlease try again with different text."_s);
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::None);
        QVERIFY(!run->context.results);
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        QCOMPARE(run->ini(u"Settings"_s, u"LastSearch"_s), u"zz top"_s);
    }

    void progressWindowAndStop()
    {
        makeMusic();
        for (int i = 0; i < 50; ++i)
            touch(m_music->path() + u"/Other/song %1.mp3"_s.arg(i));
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start();
        main.txtSearch->setText(u"mp3"_s);
        // Set in the last line of the lambda. A QVERIFY that fails in there leaves only the
        // lambda, and this flag shows that it ran to its end.
        bool checked = false;
        QTimer::singleShot(0, &main, [&] { // runs at the first round of events during the walk
            frmWait* wait = run->context.wait;
            QVERIFY(wait && wait->isVisible());
            QCOMPARE(wait->Label1->text(), u"Searching...         Results"_s);
            QVERIFY(main.picStop->isVisible());
            QVERIFY(!main.picSearch->isVisible());
            // Over the folder frame, centred across the main window.
            const int frameTop = main.Shape2->mapToGlobal(QPoint(0, 0)).y();
            QVERIFY(qAbs(wait->frameGeometry().top() - frameTop) <= 3);
            QVERIFY(qAbs(wait->frameGeometry().center().x() - main.frameGeometry().center().x()) <= 2);
            // A second search while this one runs is ignored.
            main.txtSearch->setText(u"other"_s);
            // The box was changed first. Had this call started a search of its own, SearchText
            // would now be "other" and no longer "mp3".
            main.Search();
            QCOMPARE(run->state.SearchText, u"mp3"_s);
            QTest::mouseClick(main.picStop, Qt::LeftButton);
            checked = true;
        });
        main.Search();
        QVERIFY(run->idle());
        QVERIFY(checked);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Cancelled Search"_s);
        QCOMPARE(run->fakes.messages.shown[0].text, u"You stopped the search before it was finished\r\n"_s);
        QVERIFY(!run->context.results); // no Results window, no no-match message
        QVERIFY(!run->context.wait);
        QVERIFY(!run->state.CancelFlag);
        QVERIFY(main.picSearch->isVisible());
        // LastSearch is taken from the box when the search ends and not from the text that was
        // searched: "mp3" was looked for, "other" is stored.
        QCOMPARE(run->ini(u"Settings"_s, u"LastSearch"_s), u"other"_s);

        // The next search starts clean and finds everything.
        main.txtSearch->setText(u"mp3"_s);
        main.Search();
        QVERIFY(run->idle());
        QVERIFY(run->context.results);
        // The 50 songs made here and the four of makeMusic; all of them have "mp3" in the name
        // when letter case is ignored.
        QCOMPARE(run->state.ResultCount, 54);
    }

    void wholeComputerSearch()
    {
        makeMusic();
        // The stored folder does not exist, so the song can only be found through the drive roots.
        // That no folder error is shown means the stored list was not used at all.
        auto run = welcomedRun(foldersSetting(u"/no/such"_s));
        run->fakes.drives.roots = {m_music->path() + u"/Other"_s};
        frmMain& main = run->start();
        // Set after start(), because a start has this switch off.
        run->state.WholePCSearch = u"True"_s;
        main.txtSearch->setText(u"abba"_s);
        main.Search();
        QVERIFY(run->idle());
        QVERIFY(run->fakes.messages.shown.isEmpty());
        QCOMPARE(run->state.ResultPaths, QStringList{m_music->path() + u"/Other/Abba.mp3"_s});
    }

    // ------------------------------------------------------------ Results window

private:
    /** Empty song files under m_music/sub (made as needed); their full paths. */
    QStringList makeSongs(const QString& sub, const QStringList& names)
    {
        const QString folder = m_music->path() + u'/' + sub;
        // mkpath also succeeds when the folder is there already, so one sub-folder can be filled
        // by several calls.
        QDir().mkpath(folder);
        QStringList paths;
        for (const QString& name : names) {
            paths << folder + u'/' + name;
            // The songs are empty files. That is enough for a search, and reading their details
            // gives "Error" as the length and "0 KB" as the size.
            touch(paths.last());
        }
        return paths;
    }
    // Four digits with leading zeros, from "song 0000.mp3" upwards, so the order by name is the
    // order by number; twelve songs end with "song 0011.mp3".
    QStringList numberedSongs(const QString& sub, int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << u"song %1.mp3"_s.arg(i, 4, 10, QChar(u'0'));
        return makeSongs(sub, names);
    }
    /** A welcomed run that searches m_music; extra lines join its MusicSearch section. */
    std::unique_ptr<Run> musicRun(const QByteArray& extra = {})
    {
        // extra must be whole lines that end in CR LF, such as "TrackInfo=1\r\n". They follow
        // directly on the IncludeSubFldrs line, which is what puts them into the MusicSearch
        // section.
        auto run = welcomedRun(foldersSetting(m_music->path()) + extra);
        run->start();
        // Room on the 800-pixel screen for the Results window right of the main window.
        run->main->move(-60, 30);
        return run;
    }
    // Runs one search to its end and returns the Results window, or null when the search has
    // opened none. A Results window from an earlier search is closed by it, so older pointers must
    // not be used afterwards. The answer of idle() is not looked at, hence the callers test the
    // pointer.
    static frmResults* searchFor(Run& run, const QString& text)
    {
        run.main->txtSearch->setText(text);
        run.main->Search();
        run.idle();
        return run.context.results;
    }
    static QTreeWidget* listOf(frmResults* r) { return r->findChild<QTreeWidget*>(u"ListView1"_s); }
    // One column from top to bottom as it stands now. Comparing a whole column checks the number
    // of rows, their order and their texts at once.
    static QStringList cells(frmResults* r, int column)
    {
        QStringList texts;
        QTreeWidget* list = listOf(r);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    // RowPath counts the rows from 0, while state.SelectedRowIndex counts them from 1: after a
    // click on the third row the index is 3 and its path is RowPath(2).
    static QStringList rowPaths(frmResults* r)
    {
        QStringList paths;
        for (int i = 0; i < r->RowCount(); ++i)
            paths << r->RowPath(i);
        return paths;
    }
    // Finds the row by its title, so the caller need not know the order of the rows. If the title
    // is missing or there twice, the text returned matches no cell, and the failing comparison
    // shows which title it was.
    static QString cellOf(frmResults* r, const QString& title, int column)
    {
        const QList<QTreeWidgetItem*> found = listOf(r)->findItems(title, Qt::MatchExactly, 0);
        return found.size() == 1 ? found[0]->text(column) : u"<no single row %1>"_s.arg(title);
    }
    // row counts from 0. visualItemRect is given in the coordinates of the viewport, so the click
    // has to go there and not to the list itself.
    static void clickRow(frmResults* r, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidget* list = listOf(r);
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QTest::mouseClick(list->viewport(), button, {}, at);
    }
    // Aims at the middle of the section, because a press near its edge would begin to resize the
    // column instead of sorting.
    static void clickHeader(frmResults* r, int column)
    {
        QHeaderView* header = listOf(r)->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // Returns null for an unknown name or a wrong type. Many callers use the result at once, so
    // the warning is what tells which control was not found.
    template <typename T>
    static T* control(frmResults* r, const QString& name)
    {
        T* w = r->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QString dataFile(const QString& name) const { return m_data->filePath(name); }

    /** Notes what the progress window shows each time it is painted. */
    struct WaitWatcher : QObject {
        // Holds changes only: a caption equal to the last one noted is not added, so many paints
        // of the same text give one entry. counts works the same way.
        QStringList captions;
        QStringList counts;
        // The place of the window at each showing and each painting, repeats included. The first
        // entry tells where it appeared.
        QList<QRect> frames;
        // Listens to the whole application, because the progress window does not exist yet when
        // the watcher is made. The destructor takes the filter off again, so the watcher must not
        // outlive the application object.
        WaitWatcher() { qApp->installEventFilter(this); }
        ~WaitWatcher() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // Noted on showing as well, so there is a position even if the window goes before it
            // is painted.
            if (e->type() == QEvent::Show && qobject_cast<frmWait*>(o))
                frames << static_cast<QWidget*>(o)->frameGeometry();
            if (e->type() != QEvent::Paint)
                return false;
            if (auto* wait = qobject_cast<frmWait*>(o)) {
                if (captions.isEmpty() || captions.last() != wait->Label1->text())
                    captions << wait->Label1->text();
                frames << wait->frameGeometry();
            } else if (o->objectName() == u"lblCount" && o->parent()
                       && o->parent()->objectName() == u"frmWait") {
                // The count is a label of its own and gets its own paint events. It is known by
                // its name and its parent's name, and the label's text can then be read through
                // the cast.
                const QString text = static_cast<QLabel*>(o)->text();
                if (counts.isEmpty() || counts.last() != text)
                    counts << text;
            }
            // The watcher only looks on; returning true would keep the event from its receiver.
            return false;
        }
    };

    /**
     * Ends the program (what a termination request does) while the details are
     * read: at the details question, inside the round of events of the box as
     * a real box would run it, or at the first showing of the details progress.
     */
    struct EndWhileDetails : QObject {
        // A reference, so the run has to outlive this object.
        Run& run;
        bool atQuestion;
        bool posted = false;
        // The details thread waits until the end is posted, so that the
        // program surely ends while the details are read.
        std::shared_ptr<QSemaphore> go = std::make_shared<QSemaphore>();
        EndWhileDetails(Run& r, bool question) : run(r), atQuestion(question)
        {
            // Called with the name of a task before its work begins. Only "detailsRead" waits
            // here; the search before it has to go through, or the details would not be reached.
            // The gate holds a share of the semaphore, so a worker still waiting in it keeps it
            // alive after this object has gone.
            BackgroundTask::SetWorkerGate([go = go](const QString& task) {
                if (task == u"detailsRead")
                    go->acquire();
            });
            if (atQuestion) {
                // The end is posted first and the quit after it, so that the shut-down runs inside
                // this loop, while the question is still unanswered from the program's point of
                // view.
                run.fakes.messages.whileShown = [this](const ShownMessage&) {
                    QEventLoop box;
                    post();
                    QTimer::singleShot(0, &box, &QEventLoop::quit);
                    box.exec();
                };
            } else {
                qApp->installEventFilter(this);
            }
        }
        ~EndWhileDetails() override
        {
            // In the question case no filter was installed. Removing it then does nothing, so the
            // two cases need not be told apart.
            qApp->removeEventFilter(this);
            // The gate is set through a static function and not on the run. Left in place, it
            // would hold up the details of later tests.
            BackgroundTask::SetWorkerGate({});
            // Lets a worker go that is still waiting because the end was never posted, so that a
            // failed test does not hang.
            go->release(1000);
        }
        void post()
        {
            // Paint events come many times, but the program may be ended only once.
            if (posted)
                return;
            posted = true;
            // Posted and not called, so that the program does not end in the middle of a paint
            // event or of the question's own call. With the main window as its context the timer
            // is dropped if that window has gone.
            QTimer::singleShot(0, run.main.get(), [this] {
                run.state.AutoPlayAllFlag = u"True"_s; // what shut-down must store
                run.main->ShutDown();
                // Released only after ShutDown has returned, so the details are read by a worker
                // whose program is already ending. The surplus of permits keeps later readers from
                // waiting.
                go->release(1000);
            });
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // The caption is checked as well, because the search has a progress window with the
            // same label. Without that the end would come during the search when the details
            // follow straight after it.
            if (e->type() == QEvent::Paint && o->objectName() == u"lblCount"
                && o->parent() && o->parent()->objectName() == u"frmWait"
                && static_cast<frmWait*>(o->parent())->Label1->text() == u"Getting Details...")
                post();
            return false;
        }
    };

private Q_SLOTS:
    void resultsWindowAsDesigned()
    {
        makeSongs(u"Pop"_s, {u"Some Song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QVERIFY(r->isVisible());
        QCOMPARE(r->windowTitle(), u"Results"_s);
        QVERIFY(!(r->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The count text has no singular form, so one match gives "Found 1 songs matching".
        const QList<QPair<QString, QString>> texts = {
            {u"lblTitle"_s, u"Results"_s},        {u"lblMatches"_s, u"Found 1 songs matching"_s},
            {u"lblsearch"_s, u"song"_s},          {u"lblFav"_s, u"Clear Favorites"_s},
            {u"lblDetails"_s, u"Show Details"_s}};
        for (const auto& [name, text] : texts)
            QCOMPARE(control<QLabel>(r, name)->text(), text);
        // chkAllFav is the box that shows the details, whatever its name suggests; detailCells
        // clicks it for that.
        const QList<QPair<QString, QString>> tips = {
            {u"picExit"_s, u"Exit to Tray"_s},
            {u"picClose"_s, u"Close the Results"_s},
            {u"picRandom"_s, u"Play All results in random order"_s},
            {u"picPlayAll"_s, u"Play all results in order"_s},
            {u"chkClearFav"_s, u"Clear Favorites"_s},
            {u"chkAllFav"_s, u"Show all song details"_s}};
        for (const auto& [name, tip] : tips)
            QCOMPARE(control<QWidget>(r, name)->toolTip(), tip);
        // The letters behind "&" are the access keys: accessKeys presses A, R and C to reach three
        // of these buttons.
        const QList<QPair<QString, QString>> keys = {{u"cmdExit"_s, u"E&xit"_s}, {u"cmdClose"_s, u"&Close"_s},
                                                     {u"cmdPlayAll"_s, u"&All"_s}, {u"cmdRandom"_s, u"&Random"_s}};
        for (const auto& [name, text] : keys)
            QCOMPARE(control<QPushButton>(r, name)->text(), text);
        for (const QString& name : {u"imgBG"_s, u"Shape1"_s, u"Line1"_s})
            QVERIFY(control<QWidget>(r, name));
        QCOMPARE(control<QCheckBox>(r, u"chkClearFav"_s)->isChecked(), false);
        QCOMPARE(control<QCheckBox>(r, u"chkAllFav"_s)->isChecked(), false);

        // The six columns: names, widths, alignments; the row's cells.
        QTreeWidget* list = listOf(r);
        QCOMPARE(list->columnCount(), 6);
        const QStringList names{u"Title"_s, u"Play"_s, u"Length"_s, u"Size"_s, u"Genre"_s, u"Path"_s};
        // In twips, of which there are 1440 to the inch. They have to be turned into pixels before
        // they can be compared with a column's width.
        const int widths[] = {3000, 200, 600, 640, 700, 3000};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(list->headerItem()->text(c), names[c]);
            // At least as designed; wider where the header or a usual value needs it.
            QVERIFY(list->columnWidth(c) >= Twips::ToPixelsX(widths[c]));
            // Only Play and Length are aligned to the right. Size shows a number as well but is
            // not among them.
            const bool right = c == 1 || c == 2;
            const auto alignment = list->topLevelItem(0)->data(c, Qt::TextAlignmentRole).value<Qt::Alignment>();
            QCOMPARE(bool(alignment & Qt::AlignRight), right);
        }
        QCOMPARE(cells(r, 0), QStringList{u"Some Song"_s});
        // Play, Length, Size and Genre stay empty after a plain search. Playing fills the first,
        // reading the details the other three.
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(cells(r, c), QStringList{QString()});
        QCOMPARE(cells(r, 5), QStringList{m_music->path() + u"/Pop/"_s}); // as on disk
        // The list opens at its top with no row selected, and nothing is chosen yet.
        QVERIFY(list->selectedItems().isEmpty());
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QVERIFY(run->state.SelectedSongPath.isEmpty());
        QVERIFY(run->state.ResultsShownOnce);

        // The pop-up menu, in order.
        QMenu* menu = control<QMenu>(r, u"mnuResults"_s);
        QVERIFY(menu);
        // Name and text of the entries; an empty text stands for a separator, which the loop below
        // tests with isSeparator.
        const QList<QPair<QString, QString>> entries = {
            {u"mnuPlaySong"_s, u"Play Song"_s},          {u"mnuRemoveSong"_s, u"Remove Song  (Del)"_s},
            {u"zzmnuLine1"_s, QString()},                {u"mnuDetails"_s, u"Display Details"_s},
            {u"mnuAllDetails"_s, u"Display All Details"_s}, {u"zzmnuLine2"_s, QString()},
            {u"mnuFavorites"_s, u"Add to Favorites"_s},  {u"mnuAllFavorites"_s, u"Add All to Favorites"_s},
            {u"zzmnuLine3"_s, QString()},                {u"mnuTagInfo"_s, u"&Tag and File Info..."_s}};
        const QList<QAction*> actions = menu->actions();
        // Has to hold before the loop, which uses one index for both lists.
        QCOMPARE(actions.size(), entries.size());
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), entries[i].first);
            QCOMPARE(actions[i]->isSeparator(), entries[i].second.isEmpty());
            if (!entries[i].second.isEmpty())
                QCOMPARE(actions[i]->text(), entries[i].second);
        }
    }

    void awkwardNames()
    {
        const QStringList paths = makeSongs(
            u"Odd"_s, {u"Simon & Garfunkel.mp3"_s, u"\"Quoted\" 'Song'.mp3"_s, u"Björk - Jóga.mp3"_s, u"mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"mp3"_s);
        QVERIFY(r);
        QCOMPARE(r->RowCount(), 4);
        QStringList titles = cells(r, 0);
        // Sorted by character code: the quotation mark comes first, and the small m comes after
        // the capitals.
        titles.sort();
        QCOMPARE(titles, (QStringList{u"\"Quoted\" 'Song'"_s, u"Björk - Jóga"_s, u"Simon & Garfunkel"_s, u"mp3"_s}));
        // Each row plays its own file.
        for (int i = 0; i < r->RowCount(); ++i) {
            QTreeWidget* list = listOf(r);
            // A double click as the window system sends it: a click, then the double click.
            const QPoint at = list->visualItemRect(list->topLevelItem(i)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QStringList played;
        // Four rows were clicked and double-clicked, yet only three calls are expected: the single
        // click chooses a row without playing it, and the row "mp3" plays nothing.
        for (const auto& call : run->fakes.shell.calls) {
            QCOMPARE(call.first, u"Open"_s);
            played << call.second;
        }
        played.sort();
        QStringList expected = paths.mid(0, 3); // "mp3" does not end in ".mp3": not played
        expected.sort();
        QCOMPARE(played, expected);

        // The search text shows "&" as a plain character.
        r = searchFor(*run, u"n & g"_s);
        QVERIFY(r);
        QLabel* search = control<QLabel>(r, u"lblsearch"_s);
        QCOMPARE(search->text(), u"n & g"_s);
        QCOMPARE(search->textFormat(), Qt::PlainText);
    }

    void firstOpenDocksBesideTheMainWindow_data()
    {
        // 8 is the last count for which the window takes the main window's height; from 9 on it
        // has its own.
        QTest::addColumn<int>("matches");
        QTest::addRow("8 matches: main window's height") << 8;
        QTest::addRow("9 matches: designed height") << 9;
    }

    void firstOpenDocksBesideTheMainWindow()
    {
        QFETCH(int, matches);
        numberedSongs(u"Many"_s, matches);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // The frames are compared and not the areas inside them, since the two windows have to
        // touch with their borders included.
        const QRect main = run->main->frameGeometry();
        const QRect w = r->frameGeometry();
        // QRect::right() is the last column that still belongs to the rectangle, so the first free
        // one is one further.
        QCOMPARE(w.left(), main.right() + 1);
        QCOMPARE(w.top(), main.top());
        // 5760 twips are four inches, which makes 384 pixels on a screen of 96 dots to the inch.
        QCOMPARE(w.height(), matches <= 8 ? main.height() : Twips::ToPixelsY(5760));
        QCOMPARE(w.width(), Twips::ToPixelsX(6735)); // the designed 6615 is below the least width
        // The list fills the window below the header strip.
        QTreeWidget* list = listOf(r);
        // The header strip above the list is 1240 twips high; the list takes the whole width and
        // what is left of the height.
        QCOMPARE(list->geometry(), QRect(0, Twips::ToPixelsY(1240), r->width(), r->height() - Twips::ToPixelsY(1240)));
        // The state keeps the window's place in twips. At 96 dots to the inch one pixel is 15
        // twips, so a left edge at 300 is stored as 4500.
        QCOMPARE(run->state.ResultsLeft, qRound(Twips::FromPixelsX(w.left())));
        QCOMPARE(run->state.ResultsWidth, qRound(Twips::FromPixelsX(w.width())));
        QCOMPARE(run->state.ResultsHeight, qRound(Twips::FromPixelsY(w.height())));
    }

    void secondSearchOpensWhereTheLastWindowWas()
    {
        numberedSongs(u"Many"_s, 3);
        auto run = musicRun();
        QPointer<frmResults> first = searchFor(*run, u"song"_s);
        QVERIFY(first);
        first->move(300, 200);
        // 470 pixels lie above the least width of 6735 twips, which is 449 pixels at 96 dots to
        // the inch, so the resize rules leave this size alone.
        first->resize(470, 340);
        const QRect left = first->frameGeometry();
        QCOMPARE(left.topLeft(), QPoint(300, 200)); // no rule moved it
        QCOMPARE(first->size(), QSize(470, 340));
        QPointer<frmResults> second = searchFor(*run, u"song"_s);
        // The first window has gone, so the second cannot have asked it for its place. The place
        // lives on in the run's state, which closeTheResults checks.
        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(second->frameGeometry(), left);
    }

    void resizingFollowsTheRules()
    {
        numberedSongs(u"Many"_s, 9);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        const QRect main = run->main->frameGeometry();
        // 5000 twips are below the least width, so the window comes out at 6735 and not at what
        // was asked for.
        r->resize(Twips::ToPixelsX(5000), r->height());
        QCOMPARE(r->frameGeometry().width(), Twips::ToPixelsX(6735));
        // Within 500 twips of the main window's height: the same height.
        const int frame = r->frameGeometry().height() - r->height();
        // 450 twips more lie within the 500, so the window snaps to the main window's height. The
        // 600 of the next step lie outside and stay.
        r->resize(r->width(), main.height() - frame + Twips::ToPixelsY(450));
        QCOMPARE(r->frameGeometry().height(), main.height());
        r->resize(r->width(), main.height() - frame + Twips::ToPixelsY(600));
        QCOMPARE(r->frameGeometry().height(), main.height() + Twips::ToPixelsY(600));
        QCOMPARE(listOf(r)->height(), r->height() - Twips::ToPixelsY(1240));
        QCOMPARE(control<QWidget>(r, u"Line1"_s)->width(), r->frameGeometry().width());
    }

    void fiveThousandMatchesAndRandom()
    {
        const QStringList songs = numberedSongs(u"Lots"_s, 5000);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QCOMPARE(control<QLabel>(r, u"lblMatches"_s)->text(), u"Found 5000 songs matching"_s);
        // The label counts all the 5000 matches, but the list stops at 3001 rows. Play in random
        // order then takes 3000 of those.
        QCOMPARE(r->RowCount(), 3001);
        QCOMPARE(rowPaths(r), run->state.ResultPaths.mid(0, 3001)); // in the order found

        QTest::mouseClick(control<QWidget>(r, u"picRandom"_s), Qt::LeftButton);
        const QString playlist = dataFile(u"snghdrpl.m3u"_s);
        QVERIFY(ReadWholeFile(playlist).endsWith("\r\n"));
        // The split gives no empty entry for the CR LF at the end, so the number of lines is the
        // number of songs.
        const QStringList lines = SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(playlist)));
        QCOMPARE(lines.size(), 3000);
        QSet<QString> distinct(lines.begin(), lines.end());
        // As many different paths as lines, so no song was drawn twice.
        QCOMPARE(distinct.size(), 3000);
        const QStringList rows = rowPaths(r);
        const QSet<QString> rowSet(rows.begin(), rows.end());
        // subtract() changes the set itself. Whatever is left in it would be a path that is not a
        // row of the list.
        QVERIFY(distinct.subtract(rowSet).isEmpty());
        // With 3000 songs a shuffle that leaves the first ten in list order is too unlikely to
        // matter.
        QVERIFY(lines.mid(0, 10) != rows.mid(0, 10));
        // All 3001 rows are marked as played, although the playlist holds one song fewer.
        QCOMPARE(cells(r, 1), QStringList(3001, u"Yes"_s));
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, playlist}}));
    }

    void aMatchingFolderIsARowButNoSong()
    {
        const QString song = makeSongs(u"Loud"_s, {u"Song.mp3"_s}).first();
        // Names of folders are matched like those of songs, so this directory becomes a row. What
        // follows checks that it is left out of both playlists and the favourites.
        const QString folder = m_music->path() + u"/Song mp3"_s; // matches, holds nothing
        QVERIFY(QDir().mkpath(folder));
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        const QStringList rows = rowPaths(r);
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()), (QSet<QString>{song, folder}));
        QTest::mouseClick(control<QWidget>(r, u"picPlayAll"_s), Qt::LeftButton);
        QCOMPARE(ReadWholeFile(dataFile(u"snghdpl.m3u"_s)), song.toUtf8() + "\r\n");
        control<QPushButton>(r, u"cmdRandom"_s)->click();
        QCOMPARE(ReadWholeFile(dataFile(u"snghdrpl.m3u"_s)), song.toUtf8() + "\r\n");
        control<QAction>(r, u"mnuAllFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), song.toUtf8() + "\r\n");
        // The folder can be chosen like any row, but it has no data to drag. Adding it to the
        // favourites leaves the file with the one line it had.
        clickRow(r, int(rows.indexOf(folder)));
        QCOMPARE(run->state.SelectedSongPath, folder);
        QCOMPARE(r->DragData(), nullptr);
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), song.toUtf8() + "\r\n");
    }

    void capitalExtensionKeepsTheRealFile()
    {
        // The title loses the extension in capitals too, but playing, tag editor, favourites,
        // playlist and dragging have to use the path as it is on disk. A path put together from
        // title and ".mp3" would miss the file on a system where letter case counts.
        const QString song = makeSongs(u"Loud"_s, {u"Song.MP3"_s}).first();
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QCOMPARE(cells(r, 0), QStringList{u"Song"_s});
        QCOMPARE(cells(r, 5), QStringList{m_music->path() + u"/Loud/"_s});
        clickRow(r, 0);
        QCOMPARE(run->state.SelectedSongPath, song);
        // The index in the state counts from 1, so the row at position 0 gives 1.
        QCOMPARE(run->state.SelectedRowIndex, 1);

        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        QCOMPARE(run->fakes.shell.calls.last(), (QPair<QString, QString>{u"Open"_s, song}));
        QCOMPARE(cells(r, 1), QStringList{u"Yes"_s});
        control<QAction>(r, u"mnuTagInfo"_s)->trigger();
        QCOMPARE(run->state.TagFilePath, song);
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), song.toUtf8() + "\r\n");
        QTest::mouseClick(control<QWidget>(r, u"picPlayAll"_s), Qt::LeftButton);
        QCOMPARE(ReadWholeFile(dataFile(u"snghdpl.m3u"_s)), song.toUtf8() + "\r\n");
        // DragData makes a new object and the caller has to delete it; with nothing to drag it
        // returns null.
        std::unique_ptr<QMimeData> drag(r->DragData());
        QVERIFY(drag);
        QCOMPARE(drag->urls(), QList<QUrl>{QUrl::fromLocalFile(song)});
    }

    void dragCarriesThePressedSong()
    {
        const QStringList songs = makeSongs(u"Drag"_s, {u"one song.mp3"_s, u"two song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        std::unique_ptr<QMimeData> none(r->DragData());
        QVERIFY(!none); // no song chosen yet: nothing to drag
        QTreeWidget* list = listOf(r);
        // Pressed and not yet released: a drag begins with the button down, so the song has to be
        // chosen by the press alone.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(1)).center());
        std::unique_ptr<QMimeData> drag(r->DragData());
        QVERIFY(drag);
        QVERIFY(drag->hasFormat(u"text/uri-list"_s));
        QCOMPARE(drag->urls(), QList<QUrl>{QUrl::fromLocalFile(r->RowPath(1))});
        QVERIFY(list->dragEnabled());
        // Rows can be dragged out of the list, but nothing can be dropped on it.
        QCOMPARE(list->dragDropMode(), QAbstractItemView::DragOnly);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                            list->visualItemRect(list->topLevelItem(1)).center());
    }

    void headerClicksFlipTheOneDirection()
    {
        // Titles and folders are laid out to sort differently: by title the songs come as A, b, c,
        // but by path alpha, Beta, Zed gives A, c, b.
        makeSongs(u"Zed"_s, {u"b song.mp3"_s});
        makeSongs(u"alpha"_s, {u"A song.mp3"_s});
        makeSongs(u"Beta"_s, {u"c song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // One direction serves all the columns, and each header click turns it round: ascending
        // and descending by Title here, then ascending by Path and descending by Play.
        clickHeader(r, 0);
        QCOMPARE(cells(r, 0), (QStringList{u"A song"_s, u"b song"_s, u"c song"_s})); // letter case ignored
        QCOMPARE(listOf(r)->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(r, 0);
        QCOMPARE(cells(r, 0), (QStringList{u"c song"_s, u"b song"_s, u"A song"_s}));
        // Another column flips the same direction: ascending by Path.
        clickHeader(r, 5);
        QCOMPARE(cells(r, 0), (QStringList{u"A song"_s, u"c song"_s, u"b song"_s}));
        QCOMPARE(listOf(r)->header()->sortIndicatorSection(), 5);
        clickHeader(r, 1); // all Play cells equal: the order stays
        QCOMPARE(cells(r, 0), (QStringList{u"A song"_s, u"c song"_s, u"b song"_s}));
        QCOMPARE(listOf(r)->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void headerSortsNumbersByValue_data() { AddSortCases(); }
    // The titles to be sorted are made as file names, so a case has to be a text that the file
    // system accepts.
    void headerSortsNumbersByValue()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sorted);
        QStringList names;
        for (const QString& title : texts)
            names << title + u".mp3"_s;
        makeSongs(u"Numbers"_s, names);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"mp3"_s);
        QVERIFY(r);
        clickHeader(r, 0);
        QCOMPARE(cells(r, 0), sorted);
        clickHeader(r, 0);
        // QFETCH has made a copy, so turning it round does not touch the data row.
        std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(cells(r, 0), sorted);
    }

    void sizeColumnSortsBySize()
    {
        // Chosen so that order by text and by value differ: as text a size that begins with 1
        // comes before "57 KB", by value 57 is the smallest.
        const QList<qint64> sizes{193000, 57000, 1234000, 999000, 12345000};
        for (qint64 size : sizes) {
            QFile f(m_music->path() + u"/song %1.mp3"_s.arg(size));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Gives the file its length without writing any contents; the Size column needs no
            // more.
            QVERIFY(f.resize(size));
        }
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QTest::mouseClick(control<QCheckBox>(r, u"chkAllFav"_s), Qt::LeftButton); // Show Details
        QVERIFY(run->idle());
        clickHeader(r, 3);
        // The thousands separator follows the locale of the machine, so the expected texts are
        // made with it as well.
        const QLocale locale;
        QStringList expected;
        // 57000 bytes show as 57 KB and 193000 as 193 KB, so a KB is 1000 bytes here.
        for (qint64 kb : {57, 193, 999, 1234, 12345})
            expected << locale.toString(kb) + u" KB"_s;
        QCOMPARE(cells(r, 3), expected);
    }

    void deleteTwiceOnRowThree()
    {
        numberedSongs(u"Five"_s, 5);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        const QStringList before = rowPaths(r);
        clickRow(r, 2);
        QCOMPARE(run->state.SelectedRowIndex, 3);
        // Delete goes by the position and leaves the index at 3. Rows 1 2 3 4 5 become 1 2 4 5,
        // and the second Delete takes the song that has moved up to position 3, which leaves 1 2
        // 5.
        QTest::keyClick(listOf(r), Qt::Key_Delete);
        QCOMPARE(rowPaths(r), (QStringList{before[0], before[1], before[3], before[4]}));
        QCOMPARE(control<QLabel>(r, u"lblMatches"_s)->text(), u"Remaining 4 songs matching"_s);
        QTest::keyClick(listOf(r), Qt::Key_Delete);
        QCOMPARE(rowPaths(r), (QStringList{before[0], before[1], before[4]}));
        QCOMPARE(control<QLabel>(r, u"lblMatches"_s)->text(), u"Remaining 3 songs matching"_s);
        // The chosen song stays the one clicked; the files are untouched.
        QCOMPARE(run->state.SelectedRowIndex, 3);
        QCOMPARE(run->state.SelectedSongPath, before[2]);
        for (const QString& path : before)
            QVERIFY(QFile::exists(path));
        // The menu entry removes row 3 again; with 2 rows left, nothing more goes.
        control<QAction>(r, u"mnuRemoveSong"_s)->trigger();
        QCOMPARE(rowPaths(r), (QStringList{before[0], before[1]}));
        // The index is still 3 but only two rows are left, so there is no row to remove and the
        // count stays at 2.
        control<QAction>(r, u"mnuRemoveSong"_s)->trigger();
        QCOMPARE(r->RowCount(), 2);
        QCOMPARE(control<QLabel>(r, u"lblMatches"_s)->text(), u"Remaining 2 songs matching"_s);
    }

    void anyKeyShowsRemainingAndArrowsChoose()
    {
        numberedSongs(u"Twelve"_s, 12);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QCOMPARE(control<QLabel>(r, u"lblMatches"_s)->text(), u"Found 12 songs matching"_s);
        clickRow(r, 0);
        // The key moves the choice to the second row. It also turns "Found" into "Remaining",
        // although no song has been removed.
        QTest::keyClick(listOf(r), Qt::Key_Down);
        QCOMPARE(control<QLabel>(r, u"lblMatches"_s)->text(), u"Remaining 12 songs matching"_s);
        QCOMPARE(run->state.SelectedRowIndex, 2);
        QCOMPARE(run->state.SelectedSongPath, r->RowPath(1));
    }

    void deleteAfterSortingRemovesTheRowNowThere()
    {
        makeSongs(u"Three"_s, {u"a song.mp3"_s, u"b song.mp3"_s, u"c song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        clickHeader(r, 0); // ascending: a, b, c
        clickRow(r, 0);
        const QString a = run->state.SelectedSongPath;
        QVERIFY(a.endsWith(u"a song.mp3"_s));
        clickHeader(r, 0); // descending: c, b, a
        QCOMPARE(run->state.SelectedRowIndex, 1);
        // Sorting left the index at 1 while the row there changed from a to c. Delete goes by the
        // index, so c disappears and the chosen song a stays in the list.
        QTest::keyClick(listOf(r), Qt::Key_Delete);
        QCOMPARE(cells(r, 0), (QStringList{u"b song"_s, u"a song"_s}));
        QCOMPARE(run->state.SelectedSongPath, a);
    }

    void playSongBeforeAnyClickAndAcrossSearches()
    {
        numberedSongs(u"Four"_s, 4);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // Nothing has been chosen in this run, so the entry neither plays nor marks a row.
        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        QVERIFY(run->fakes.shell.calls.isEmpty());
        QCOMPARE(cells(r, 1), QStringList(4, QString()));
        clickRow(r, 2);
        const QString chosen = run->state.SelectedSongPath;
        // A new search: Play Song plays the song chosen before, marking row 3 of the new list.
        r = searchFor(*run, u"song 000"_s);
        QVERIFY(r);
        // "song 000" matches the names from 0000 to 0003, so the new list has four rows as well
        // and its row 3 exists.
        QCOMPARE(r->RowCount(), 4);
        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        // The path and the index are kept in the run's state and not in the window, so both
        // outlast the first Results window. They need not belong together any more: the old path
        // is played, the new row 3 is marked.
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, chosen}}));
        QCOMPARE(cells(r, 1), (QStringList{QString(), QString(), u"Yes"_s, QString()}));
    }

    void playAllWritesTheListOrder()
    {
        const QStringList songs = makeSongs(u"Three"_s, {u"alpha song.mp3"_s, u"Bravo song.mp3"_s, u"charlie song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // Two clicks on the header give the descending order, so the playlist has to hold charlie,
        // Bravo, alpha.
        clickHeader(r, 0);
        clickHeader(r, 0); // Title descending
        PictureButton* play = control<PictureButton>(r, u"picPlayAll"_s);
        QTest::mouseClick(play, Qt::LeftButton);
        const QString playlist = dataFile(u"snghdpl.m3u"_s);
        QCOMPARE(ReadWholeFile(playlist), (songs[2] + u"\r\n"_s + songs[1] + u"\r\n"_s + songs[0] + u"\r\n"_s).toUtf8());
        QCOMPARE(cells(r, 1), QStringList(3, u"Yes"_s));
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, playlist}}));
        // The picture flashes: red, then green when it was red; no pause.
        QCOMPARE(play->BackColor(), QColor(Qt::red));
        // The push button does the same work as the picture and recolours the picture too, which
        // is how the second colour can be seen.
        control<QPushButton>(r, u"cmdPlayAll"_s)->click();
        QCOMPARE(play->BackColor(), QColor(Qt::green));
        QCOMPARE(run->fakes.shell.calls.size(), 2);
        QVERIFY(run->fakes.pauses.pauses.isEmpty());
    }

    void playlistThatCannotBeWrittenIsReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addRow("Play All") << u"picPlayAll"_s << u"snghdpl.m3u"_s;
        QTest::addRow("Random") << u"picRandom"_s << u"snghdrpl.m3u"_s;
    }

    void playlistThatCannotBeWrittenIsReported()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        numberedSongs(u"Two"_s, 2);
        QVERIFY(QDir().mkpath(dataFile(file))); // a folder stands where the playlist goes
        auto run = musicRun();
        QPointer<frmResults> r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QTest::mouseClick(control<QWidget>(r, button), Qt::LeftButton);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        const ShownMessage& m = run->fakes.messages.shown[0];
        QCOMPARE(m.title, u"Songhound - Playlist"_s);
        QCOMPARE(m.icon, MsgIcon::Warning);
        QVERIFY(m.text.startsWith(u"The playlist could not be written:\r\n"_s + dataFile(file)));
        QVERIFY(m.text.endsWith(u"No songs were handed to the player."_s));
        QVERIFY(run->fakes.shell.calls.isEmpty());
        // The Play cells stay empty: rows are marked only when the songs have really been handed
        // over.
        QCOMPARE(cells(r, 1), QStringList(2, QString()));
        // Nothing else breaks.
        QVERIFY(r && r->isVisible());
        clickRow(r, 0);
        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        QCOMPARE(run->fakes.shell.calls.size(), 1);
    }

    void addToFavoritesAndAddAll()
    {
        const QStringList songs = makeSongs(u"Fav"_s, {u"a song.mp3"_s, u"b song.mp3"_s, u"c song.mp3"_s});
        // The empty line in the middle shows when the file is rewritten: it is still there after
        // an attempt with nothing chosen, and gone once a song has been added.
        writeBytes(dataFile(u"PlayList1.m3u"_s), "/old/one.mp3\r\n\r\n/old/two.mp3\r\n");
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // Nothing chosen yet: nothing added.
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), QByteArray("/old/one.mp3\r\n\r\n/old/two.mp3\r\n"));
        clickHeader(r, 0);
        clickHeader(r, 0); // c, b, a
        // Position 1 of c, b, a is b, which is songs[1] in the order the files were made.
        clickRow(r, 1);
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)),
                 "/old/one.mp3\r\n/old/two.mp3\r\n" + songs[1].toUtf8() + "\r\n");

        // Set up only now, after the search, so the progress window it notes is the one of Add
        // All.
        WaitWatcher watcher;
        // Adds the rows in list order, c, b, a, behind what is there. The song b is in the file
        // already and is written a second time: repeats are not filtered out.
        control<QAction>(r, u"mnuAllFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)),
                 ("/old/one.mp3\r\n/old/two.mp3\r\n" + songs[1] + u"\r\n"_s + songs[2] + u"\r\n"_s + songs[1]
                  + u"\r\n"_s + songs[0] + u"\r\n"_s).toUtf8());
        QVERIFY(!run->context.wait);
        // The progress window stood centred over this window, 2100 twips below its top.
        QVERIFY(!watcher.frames.isEmpty());
        const QRect w = watcher.frames.first();
        QVERIFY(qAbs(w.center().x() - r->frameGeometry().center().x()) <= 1);
        QCOMPARE(w.top(), r->frameGeometry().top() + Twips::ToPixelsY(2100));
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void favouritesThatCannotBeWrittenAreReported()
    {
        numberedSongs(u"Two"_s, 2);
        // A folder with the playlist's name makes the writing fail. It has to be there still at
        // the end.
        QVERIFY(QDir().mkpath(dataFile(u"PlayList1.m3u"_s)));
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        clickRow(r, 0);
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        control<QAction>(r, u"mnuAllFavorites"_s)->trigger();
        QCOMPARE(run->fakes.messages.shown.size(), 2);
        for (const ShownMessage& m : run->fakes.messages.shown) {
            QCOMPARE(m.title, u"Favorites"_s);
            QVERIFY(m.text.startsWith(u"The songs could not be added to the Favorites list."_s));
        }
        // The progress window that Add All shows must not stay behind when the writing has failed.
        QVERIFY(!run->context.wait);
        QVERIFY(QFileInfo(dataFile(u"PlayList1.m3u"_s)).isDir());
    }

    void clearFavoritesBox()
    {
        numberedSongs(u"One"_s, 1);
        writeBytes(dataFile(u"PlayList1.m3u"_s), "/old/one.mp3\r\n");
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QCheckBox* box = control<QCheckBox>(r, u"chkClearFav"_s);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), QByteArray());
        QVERIFY(QFile::exists(dataFile(u"PlayList1.m3u"_s)));
        // The box works like a button: after clearing the list it unticks itself and is ready for
        // the next click.
        QVERIFY(!box->isChecked());
        QVERIFY(run->fakes.messages.shown.isEmpty());
        QCOMPARE(run->fakes.pauses.pauses, QList<int>{300});
        // Missing file: created empty.
        QVERIFY(QFile::remove(dataFile(u"PlayList1.m3u"_s)));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(QFile::exists(dataFile(u"PlayList1.m3u"_s)));
        QVERIFY(!box->isChecked());
    }

    void detailsOfManyRowsAskFirst_data()
    {
        // 200 is the largest number of rows that is read without asking, 201 the smallest that
        // brings the question.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addRow("200 rows") << 200 << false << MsgAnswer::Ok;
        QTest::addRow("201 rows, OK") << 201 << true << MsgAnswer::Ok;
        QTest::addRow("201 rows, Cancel") << 201 << true << MsgAnswer::Cancel;
    }

    void detailsOfManyRowsAskFirst()
    {
        QFETCH(int, rows);
        QFETCH(bool, asked);
        QFETCH(MsgAnswer, answer);
        numberedSongs(u"Many"_s, rows);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // Queued for the 200 rows as well. There no question takes the answer, and it only tells
        // the checks below that the cells are to be filled.
        run->fakes.messages.answers.enqueue(answer);
        control<QAction>(r, u"mnuAllDetails"_s)->trigger();
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), asked ? 1 : 0);
        if (asked) {
            const ShownMessage& m = run->fakes.messages.shown[0];
            QCOMPARE(m.title, u"Confirm Getting Details"_s);
            QCOMPARE(m.icon, MsgIcon::Question);
            QCOMPARE(m.buttons, MsgButtons::OkCancel);
            QCOMPARE(m.text, u"There are 201 items listed.\r\nThese will take a while to extract all the details.\r\n"
                             u"Do you want to preceed getting details ?"_s);
        }
        const bool filled = answer == MsgAnswer::Ok;
        // Empty files: they open, hold no MPEG frame and are 0 KB.
        QCOMPARE(cells(r, 2), QStringList(rows, filled ? u"Error"_s : QString()));
        QCOMPARE(cells(r, 3), QStringList(rows, filled ? u"0 KB"_s : QString()));
        QVERIFY(!run->context.wait);
    }

    void detailCells()
    {
        const QString folder = m_music->path() + u"/Details"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString fixtures = QStringLiteral(SH_FIXTURES) + u"/mp3/"_s;
        QVERIFY(QFile::copy(fixtures + u"id3v2-big-v11.mp3"_s, folder + u"/rock.mp3"_s));
        // A tag of 3 + 124 + 1 = 128 bytes: the mark "TAG", blank fields and 255 as the genre, for
        // which the Genre cell stays empty.
        QByteArray tag("TAG", 3);
        tag += QByteArray(124, ' ');
        tag += char(255);
        writeBytes(folder + u"/nogenre.mp3"_s, ReadWholeFile(fixtures + u"m25-l3-cbr-mono.mp3"_s) + tag);
        writeBytes(folder + u"/noise.mp3"_s, QByteArray(5000, 'x'));
        // The file has to exist while the search runs and is removed before the details are read;
        // otherwise there would be no row for it.
        touch(folder + u"/gone.mp3"_s);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"mp3"_s);
        QVERIFY(r);
        QCOMPARE(r->RowCount(), 4);
        QVERIFY(QFile::remove(folder + u"/gone.mp3"_s));

        // One row: Display Details.
        clickRow(r, listOf(r)->indexOfTopLevelItem(listOf(r)->findItems(u"rock"_s, Qt::MatchExactly)[0]));
        control<QAction>(r, u"mnuDetails"_s)->trigger();
        QCOMPARE(cellOf(r, u"rock"_s, 2), u"00:00:05"_s);
        // Display Details fills in the chosen row only; the others are still empty.
        QCOMPARE(cellOf(r, u"noise"_s, 2), QString());

        // All rows: the Show Details box, which unticks itself.
        WaitWatcher watcher;
        QCheckBox* box = control<QCheckBox>(r, u"chkAllFav"_s);
        QTest::mouseClick(box, Qt::LeftButton);
        // Looked at before the wait: the box unticks itself straight away and does not depend on
        // the details being complete.
        QVERIFY(!box->isChecked());
        QVERIFY(run->idle());
        // Title, length, size and genre of four cases: a song with a tag, one whose tag names no
        // genre, a file without audio, which still has a size, and a file that has gone, for which
        // no size can be given.
        const QList<QStringList> expected = {
            {u"rock"_s, u"00:00:05"_s, u"11 KB"_s, u"Rock"_s},
            {u"nogenre"_s, u"00:00:05"_s, u"5 KB"_s, QString()},
            {u"noise"_s, u"Error"_s, u"5 KB"_s, QString()},
            {u"gone"_s, u"Unknown"_s, QString(), QString()}};
        for (const QStringList& row : expected) {
            QCOMPARE(cellOf(r, row[0], 2), row[1]);
            QCOMPARE(cellOf(r, row[0], 3), row[2]);
            QCOMPARE(cellOf(r, row[0], 4), row[3]);
        }
        QCOMPARE(watcher.captions, QStringList{u"Getting Details..."_s});
        // The counter shows how many rows are still to come: 3 during the first of the four and 0
        // during the last.
        QCOMPARE(watcher.counts.first(), u"3"_s);
        QCOMPARE(watcher.counts.last(), u"0"_s);
        QVERIFY(!run->context.wait);
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void trackInfoAndAutoPlayAfterASearch()
    {
        const QStringList songs = makeSongs(u"Auto"_s, {u"a song.mp3"_s, u"b song.mp3"_s});
        // TrackInfo reads the details and AutoPlayAll plays the songs as part of the search
        // itself, without a click in the window.
        auto run = musicRun("TrackInfo=1\r\nAutoPlayAll=True\r\n");
        // Set up before the search, because the details follow on it without a further step by the
        // test.
        WaitWatcher watcher;
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QVERIFY(r->isVisible());
        // The songs are empty files, so "Error" in the Length cells is the proof that their
        // details were read.
        QCOMPARE(cells(r, 2), QStringList(2, u"Error"_s));
        QCOMPARE(cells(r, 1), QStringList(2, u"Yes"_s));
        const QString playlist = dataFile(u"snghdpl.m3u"_s);
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, playlist}}));
        QCOMPARE(SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(playlist))), rowPaths(r));
        QVERIFY(watcher.captions.contains(u"Getting Details..."_s));
        QVERIFY(!run->context.wait);
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void trackInfoQuestionCancelledLeavesTheCellsEmpty()
    {
        numberedSongs(u"Many"_s, 250);
        auto run = musicRun("TrackInfo=1\r\n");
        // The question comes up during the search, so its answer must be queued before. Cancel
        // drops only the details: the Results window still opens with all its rows.
        run->fakes.messages.answers.enqueue(MsgAnswer::Cancel);
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QVERIFY(r->isVisible());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Confirm Getting Details"_s);
        QVERIFY(run->fakes.messages.shown[0].text.startsWith(u"There are 250 items listed.\r\n"_s));
        QCOMPARE(cells(r, 2), QStringList(250, QString()));
        QVERIFY(!run->context.wait);
    }

    void endsWhileDetailsAreRead_data()
    {
        // 201 rows bring up the question, 150 do not and go straight to the reading. whileLoading
        // tells whether the details start by themselves after the search or from the menu.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("atQuestion");
        QTest::addColumn<bool>("whileLoading");
        QTest::addRow("question, menu") << 201 << true << false;
        QTest::addRow("details loop, menu") << 150 << false << false;
        QTest::addRow("question, loading") << 201 << true << true;
        QTest::addRow("details loop, loading") << 150 << false << true;
    }

    void endsWhileDetailsAreRead()
    {
        QFETCH(int, rows);
        QFETCH(bool, atQuestion);
        QFETCH(bool, whileLoading);
        numberedSongs(u"Many"_s, rows);
        // AutoPlayAll is stored as False and set to "True" in memory just before the end. Finding
        // True in the file afterwards shows that the shut-down stored it.
        auto run = musicRun(whileLoading ? "TrackInfo=1\r\nAutoPlayAll=False\r\n"
                                         : "AutoPlayAll=False\r\n");
        QPointer<frmResults> r;
        {
            // The inner block destroys this object, and with it the gate that holds the worker,
            // before the final checks are made.
            std::unique_ptr<EndWhileDetails> end;
            // With TrackInfo on, the details are read inside searchFor, so the trap has to be set
            // before. From the menu it is set after the search, when the Results window is there
            // to be used.
            if (whileLoading)
                end = std::make_unique<EndWhileDetails>(*run, atQuestion);
            r = searchFor(*run, u"song"_s);
            if (!whileLoading) {
                // Only the menu cases need the window. While loading, the program ends during the
                // search, and the pointer may be null by now.
                QVERIFY(r);
                end = std::make_unique<EndWhileDetails>(*run, atQuestion);
                control<QAction>(r, u"mnuAllDetails"_s)->trigger();
            }
            QTRY_VERIFY(end->posted);
            QTRY_COMPARE(run->processEnds, 1);
            QVERIFY(run->idle());
        }
        // The program ended as from Exit: the settings stored, every window gone,
        // no player started (the Auto-Play switch was on when it ended).
        QCOMPARE(run->processEnds, 1);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"True"_s);
        QTRY_VERIFY(!r);
        QVERIFY(!run->context.results);
        // The progress window may still wait for its deletion; it only must not be seen any more.
        QVERIFY(!run->context.wait || !run->context.wait->isVisible());
        QVERIFY(run->fakes.shell.calls.isEmpty());
    }

    void closeTheResults()
    {
        numberedSongs(u"Two"_s, 2);
        auto run = musicRun();
        QPointer<frmResults> r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // Moved to a place that no rule sets, so that the numbers in the state can only come from
        // the window as it was closed.
        r->move(120, 90);
        PictureButton* close = control<PictureButton>(r, u"picClose"_s);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!r);
        QCOMPARE(run->fakes.pauses.pauses, QList<int>{200});
        QCOMPARE(run->main->focusWidget(), run->main->txtSearch);
        QCOMPARE(run->state.ResultsLeft, qRound(Twips::FromPixelsX(120)));
        QCOMPARE(run->state.ResultsTop, qRound(Twips::FromPixelsY(90)));
        QVERIFY(run->main->isVisible());
    }

    void exitToTray_data()
    {
        QTest::addColumn<QByteArray>("rememberLast");
        QTest::addColumn<QString>("searchBox");
        QTest::addRow("search box emptied") << QByteArray("0") << QString();
        QTest::addRow("RememberLast keeps it") << QByteArray("1") << u"song"_s;
    }

    void exitToTray()
    {
        QFETCH(QByteArray, rememberLast);
        QFETCH(QString, searchBox);
        numberedSongs(u"Two"_s, 2);
        // The Settings section comes second here, after the MusicSearch lines; RememberLast is
        // read from it.
        writeBytes(settingsFile(), foldersSetting(m_music->path()) + "[Settings]\r\nRememberLast=" + rememberLast + "\r\n");
        touch(m_data->filePath(u".welcomed"_s));
        Run run(dataFolder());
        run.start();
        QPointer<frmResults> r = searchFor(run, u"song"_s);
        QVERIFY(r);
        // Exit in the Results window only hides the program in the tray. The search box is emptied
        // or kept by the same RememberLast rule as with the main window's close box.
        control<QPushButton>(r, u"cmdExit"_s)->click();
        QTRY_VERIFY(!r);
        QVERIFY(!run.main->isVisible());
        QCOMPARE(run.main->txtSearch->text(), searchBox);
        QCOMPARE(run.fakes.pauses.pauses, QList<int>{200});
        QCOMPARE(run.processEnds, 0); // the program goes on in the tray
    }

    void contextMenuOnRightButtonRelease()
    {
        numberedSongs(u"Three"_s, 3);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QMenu* menu = control<QMenu>(r, u"mnuResults"_s);
        QTreeWidget* list = listOf(r);
        const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
        // Press and release are sent apart, because the press chooses the row and only the release
        // brings up the menu.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        QVERIFY(!menu->isVisible());
        QCOMPARE(run->state.SelectedRowIndex, 2);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
        QVERIFY(menu->isVisible());
        // Closed again, as an open pop-up menu would take the input meant for other windows.
        menu->hide();
    }

    void accessKeys()
    {
        numberedSongs(u"Two"_s, 2);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        r->activateWindow();
        // Access keys work in the active window only, so the key clicks have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(r));
        // An access key clicks its button the way a click looks (after a moment).
        QTest::keyClick(r, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(run->fakes.shell.calls.size(), 1);
        QCOMPARE(run->fakes.shell.calls.last().second, dataFile(u"snghdpl.m3u"_s));
        QTest::keyClick(r, Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(run->fakes.shell.calls.size(), 2);
        QCOMPARE(run->fakes.shell.calls.last().second, dataFile(u"snghdrpl.m3u"_s));
        // The window deletes itself after the last key, and only a QPointer notices that.
        QPointer<frmResults> gone = r;
        QTest::keyClick(r, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!gone);
    }

    void vanishedSongStillHandedOver()
    {
        const QString song = numberedSongs(u"One"_s, 1).first();
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        clickRow(r, 0);
        QVERIFY(QFile::remove(song));
        // The file is gone, but the path is still handed to the player and the details say
        // "Unknown". Neither of the two shows a message.
        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        control<QAction>(r, u"mnuDetails"_s)->trigger();
        QCOMPARE(run->fakes.shell.calls.size(), 1);
        QCOMPARE(cells(r, 2), QStringList{u"Unknown"_s});
        QCOMPARE(cells(r, 3), QStringList{QString()});
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    // ------------------------------------------------------------ Set Folders

    void setFoldersOk()
    {
        auto run = welcomedRun(foldersSetting(u"/old"_s));
        frmMain& main = run->start();
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* f = run->context.folders;
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), u"Select Folders"_s);
        QCOMPARE(f->txtFolders->text(), u"/old"_s);
        QVERIFY(f->chkIncludeSubFolders->isChecked());
        QVERIFY(f->txtFolders->isEnabled());
        QCOMPARE(f->chkWholePC->toolTip(), u"Not recommended - Slows down searches"_s);
        f->txtFolders->setText(u"*/Music*/MP3 Folder*"_s);
        f->chkIncludeSubFolders->setChecked(false);
        QTest::mouseClick(f->cmdOKfolders, Qt::LeftButton);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"SearchFolder"_s), u"/Music*/MP3 Folder"_s);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"IncludeSubFldrs"_s), u"No"_s);
        QCOMPARE(run->state.FolderList, u"/Music*/MP3 Folder"_s);
        QCOMPARE(run->state.IncludeSubFolders, u"No"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"/Music*/MP3 Folder"_s);
        QTRY_VERIFY(!run->context.folders);
        QVERIFY(run->fakes.messages.shown.isEmpty());

        // An emptied list is stored, and the user is told.
        run->action(u"submnuFolders"_s)->trigger();
        QTest::mouseClick(run->context.folders->cmdClear, Qt::LeftButton);
        QCOMPARE(run->context.folders->txtFolders->text(), QString());
        QVERIFY(!run->context.folders->chkIncludeSubFolders->isChecked());
        QTest::mouseClick(run->context.folders->cmdOKfolders, Qt::LeftButton);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Folders"_s);
        QCOMPARE(run->fakes.messages.shown[0].text, u"You have not set any folders to search"_s);
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::Information);
        QCOMPARE(main.lblFoldersSet->text(), u"No folder path currently set"_s);
        // The key stays in the file without a value, so the old folders cannot come back at the
        // next start.
        QVERIFY(ReadWholeFile(settingsFile()).contains("SearchFolder=\r\n"));
    }

    void setFoldersCancelAndBrowse()
    {
        auto run = welcomedRun(foldersSetting(QString()));
        run->start();
        const QByteArray before = ReadWholeFile(settingsFile());
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* f = run->context.folders;
        // Two answers for three clicks: the third finds the queue empty, which the fake returns as
        // a cancelled choice.
        run->fakes.folderPicker.folders.enqueue(u"/d/Pop"_s);
        run->fakes.folderPicker.folders.enqueue(u"/e/Rock"_s);
        QTest::mouseClick(f->cmdBrowseform, Qt::LeftButton);
        QTest::mouseClick(f->cmdBrowseform, Qt::LeftButton);
        QTest::mouseClick(f->cmdBrowseform, Qt::LeftButton); // cancelled: adds nothing
        // A chosen folder goes in front of those already in the box, so the last one chosen comes
        // first.
        QCOMPARE(f->txtFolders->text(), u"/e/Rock*/d/Pop"_s);
        QCOMPARE(run->fakes.folderPicker.titles.value(0), u"Select your Folder"_s);
        f->chkIncludeSubFolders->setChecked(false);
        QTest::mouseClick(f->cmdFolderCancel, Qt::LeftButton);
        QTRY_VERIFY(!run->context.folders);
        QCOMPARE(ReadWholeFile(settingsFile()), before); // nothing written
        QVERIFY(run->state.FolderList.isEmpty());
    }

    void wholeComputerTickedAndUnticked()
    {
        auto run = welcomedRun(foldersSetting(u"/music"_s));
        frmMain& main = run->start();
        const QByteArray before = ReadWholeFile(settingsFile());

        // Ticked, then cancelled: stays off.
        run->action(u"submnuFolders"_s)->trigger();
        // Ticking the box has two effects at once, the message and the disabled folder list. The
        // state is not touched before OK.
        QTest::mouseClick(run->context.folders->chkWholePC, Qt::LeftButton);
        QVERIFY(!run->context.folders->txtFolders->isEnabled());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Whole Computer Search"_s);
        QVERIFY(run->fakes.messages.shown[0].text.startsWith(
            u"This will search all the drives on your computer (except A:), including mapped network drives if there are any.\r\n\r\n"_s));
        QVERIFY(run->fakes.messages.shown[0].text.endsWith(
            u"it will only stay ticked this session.\r\nIt will be reset to un-ticked next time you run Songhound."_s));
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::None);
        QTest::mouseClick(run->context.folders->cmdFolderCancel, Qt::LeftButton);
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QTRY_VERIFY(!run->context.folders);

        // Ticked and OK: on for this run, nothing written, the sub-folder box not taken over.
        run->action(u"submnuFolders"_s)->trigger();
        QTest::mouseClick(run->context.folders->chkWholePC, Qt::LeftButton);
        // Changed only to see that it has no effect: with the whole computer ticked, OK takes over
        // that switch alone, and IncludeSubFolders stays at "Yes".
        run->context.folders->chkIncludeSubFolders->setChecked(false);
        QTest::mouseClick(run->context.folders->cmdOKfolders, Qt::LeftButton);
        QCOMPARE(run->state.WholePCSearch, u"True"_s);
        QCOMPARE(run->state.IncludeSubFolders, u"Yes"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"Whole Computer"_s);
        QCOMPARE(ReadWholeFile(settingsFile()), before);
        QTRY_VERIFY(!run->context.folders);

        // Opened again: ticked, list disabled, no message; unticking turns it off at once.
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* f = run->context.folders;
        QVERIFY(f->chkWholePC->isChecked());
        QVERIFY(!f->txtFolders->isEnabled());
        // Two messages so far, one for each time the box was ticked by hand. A box that is ticked
        // because the window opens that way adds none.
        QCOMPARE(run->fakes.messages.shown.size(), 2);
        // Unticking works in the other direction than ticking: the state changes with the click,
        // and Cancel afterwards does not bring it back.
        QTest::mouseClick(f->chkWholePC, Qt::LeftButton);
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QVERIFY(f->txtFolders->isEnabled());
        QTest::mouseClick(f->cmdFolderCancel, Qt::LeftButton);
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"Whole Computer"_s); // until the next OK
    }

    // ------------------------------------------------------------ Make List

    /** A started program whose folder list is m_music and whose desktop is desktop. */
    std::unique_ptr<Run> listRun(const QTemporaryDir& desktop)
    {
        auto run = welcomedRun(foldersSetting(m_music->path()));
        run->start();
        // Set after start(), as the desktop is needed only when a list is made. The caller owns
        // the folder and has to keep it until the list is written.
        run->fakes.desktop.folder = desktop.path();
        return run;
    }
    /** The Make List dialog, opened from the File menu. */
    static frmList* openList(Run& run)
    {
        // Returns the dialog the context holds after the call, which is the old one if it is open
        // already. listDialogStopWritesNothing calls this during a run to see that no second
        // dialog appears.
        run.action(u"submnuList"_s)->trigger();
        return run.context.list.data();
    }
    static QStringList filesIn(const QTemporaryDir& dir)
    {
        // Hidden files are counted too, so a partly written file with a dot name would be noticed.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }

    void listDialogControls()
    {
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmList* dialog = openList(*run);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), u"frmList"_s);
        QCOMPARE(dialog->windowTitle(), u"Make List"_s);
        QVERIFY(dialog->isVisible());
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QList<QPair<QString, QString>> texts{
            {u"lblList1"_s, u"Songs will be listed from the folders currently selected."_s},
            {u"Label1"_s, u"Makes a plain text file      *.txt"_s},
            {u"Label2"_s, u"Makes an HTML file        *.html"_s},
            {u"Label3"_s, u"List Name"_s}};
        for (const auto& [name, text] : texts) {
            auto* label = dialog->findChild<QLabel*>(name);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), text);
        }
        QCOMPARE(dialog->cmdMakeList->text(), u"Text List"_s);
        QCOMPARE(dialog->cmdHTML->text(), u"HTML List"_s);
        QCOMPARE(dialog->cmdCancel->text(), u"Cancel"_s);
        QCOMPARE(dialog->findChild<QLineEdit*>(u"txtFileName"_s)->text(), u"MP3 List"_s);

        // Opening again brings the same dialog forward; Cancel unloads it, Escape too.
        QCOMPARE(openList(*run), dialog);
        // The list pointer turning null is the sign that the dialog has been unloaded and not
        // merely hidden.
        QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        QTRY_VERIFY(run->context.list.isNull());
        dialog = openList(*run);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(run->context.list.isNull());
        QVERIFY(filesIn(desktop).isEmpty());
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void listDialogMakesTheTextList()
    {
        makeMusic();
        // The fifth song. Its title "a" has to come first in the sorted list.
        touchPath(m_music->path() + u"/sub/a.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmMain& main = *run->main;
        // A Results window from an earlier search is unloaded when the list starts.
        main.txtSearch->setText(u"qu+bo"_s);
        main.Search();
        QVERIFY(run->idle());
        QPointer<frmResults> results = run->context.results;
        QVERIFY(results);
        // Drops what the search may have reported, so the count at the end covers the list alone.
        run->fakes.messages.shown.clear();

        frmList* dialog = openList(*run);
        QLineEdit* name = dialog->txtFileName;
        name->clear();
        QTest::keyClicks(name, u"My Songs"_s);
        // While the list is made: the dialog is hidden, the search controls too,
        // and the progress window shows "Searching...." with Stop.
        bool duringRun = false;
        QTimer::singleShot(0, [&] {
            // Runs while the list is being made. The findings go into one flag that is checked
            // afterwards, since a check that fails in here would not stop the test.
            frmWait* wait = run->context.wait;
            duringRun = wait && wait->isVisible() && wait->cmdStop->isVisible()
                        && wait->Label1->text() == u"Searching...."_s && dialog->isHidden()
                        && main.picSearch->isHidden() && main.cmdSearch->isHidden()
                        && !results;
        });
        QTest::mouseClick(dialog->cmdMakeList, Qt::LeftButton);
        QVERIFY(run->idle());

        QVERIFY(duringRun);
        const QStringList lines =
            QString::fromUtf8(ReadWholeFile(desktop.filePath(u"My Songs.txt"_s))).split(u"\r\n"_s);
        QCOMPARE(lines.at(3), u"There were 5 songs found in... "_s);
        QCOMPARE(lines.at(4), m_music->path());
        QCOMPARE(lines.mid(7), (QStringList{u"a"_s, u"Abba"_s, u"Bohemian (queen live)"_s, u"Queen"_s,
                                            u"Queen - Bohemian Rhapsody"_s, QString(), QString()}));
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - List"_s);
        QCOMPARE(run->fakes.messages.shown[0].text,
                 u"The file 'My Songs.txt' has been created and placed on your desktop"_s);
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::None);
        // FinishList: the search controls are back, the dialog and the progress window gone.
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        QVERIFY(!run->state.CancelFlag);
        QTRY_VERIFY(run->context.list.isNull());
        QTRY_VERIFY(run->context.wait.isNull());
    }

    void listDialogMakesTheHtmlList()
    {
        // The names hold characters that have a meaning in HTML, in an address or in both. The
        // file system has to allow angle brackets and quotation marks in names.
        touchPath(m_music->path() + u"/R&B/<b>&\"x\".mp3"_s);
        touchPath(m_music->path() + u"/Song.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        QTest::mouseClick(openList(*run)->cmdHTML, Qt::LeftButton);
        QVERIFY(run->idle());
        const QStringList lines = QString::fromUtf8(ReadWholeFile(desktop.filePath(u"MP3 List.html"_s)))
                                      .split(u"\r\n"_s);
        QCOMPARE(lines.size(), 9); // 8 lines and the empty text after the last CR LF
        // The same name is encoded in two ways in one line: with percent signs in the address,
        // where "&" becomes %26 and a quotation mark %22, and with HTML entities in the visible
        // text.
        QCOMPARE(lines.at(5), u"<a href=\"file://"_s + m_music->path()
                                  + u"/R%26B/%3Cb%3E%26%22x%22.mp3\">&lt;b&gt;&amp;&quot;x&quot;</a><br>"_s);
        // Takes what stands between the first two quotation marks, which is the address, as a
        // quotation mark inside it is encoded. Decoding it must give back the path on disk.
        QCOMPARE(QUrl(lines.at(5).section(u'"', 1, 1)).toLocalFile(),
                 m_music->path() + u"/R&B/<b>&\"x\".mp3"_s);
        QCOMPARE(lines.at(6), u"<a href=\"file://"_s + m_music->path() + u"/Song.mp3\">Song</a><br>"_s);
        QCOMPARE(run->fakes.messages.shown.last().text,
                 u"The file 'MP3 List.html' has been created and placed on your desktop"_s);
        QTRY_VERIFY(run->context.list.isNull());
    }

    void listDialogAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addRow("text, No keeps the file") << false << MsgAnswer::No;
        QTest::addRow("text, Yes replaces it") << false << MsgAnswer::Yes;
        QTest::addRow("HTML, No keeps the file") << true << MsgAnswer::No;
    }

    void listDialogAsksBeforeReplacing()
    {
        QFETCH(bool, html);
        QFETCH(MsgAnswer, answer);
        touchPath(m_music->path() + u"/Song.mp3"_s);
        QTemporaryDir desktop;
        const QString fileName = html ? u"MP3 List.html"_s : u"MP3 List.txt"_s;
        // Holds no "Song", so that finding that word in the file later proves that it was
        // replaced.
        const QByteArray kept = "the user's own file\r\n";
        writeBytes(desktop.filePath(fileName), kept);
        auto run = listRun(desktop);
        frmList* dialog = openList(*run);
        run->fakes.messages.answers.enqueue(answer);
        QTest::mouseClick(html ? dialog->cmdHTML : dialog->cmdMakeList, Qt::LeftButton);
        QVERIFY(run->idle());
        QVERIFY(!run->fakes.messages.shown.isEmpty());
        // The question has to be the first message, before anything is written; a list that
        // succeeds adds a second one.
        const ShownMessage& question = run->fakes.messages.shown.first();
        QCOMPARE(question.title, u"Songhound - List"_s);
        QCOMPARE(question.text, u"The file '"_s + fileName
                                    + u"' is already on your desktop.\r\nDo you want to replace it?"_s);
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        if (answer == MsgAnswer::No) {
            // Nothing written; the dialog stays open with the name chosen for another try.
            QCOMPARE(ReadWholeFile(desktop.filePath(fileName)), kept);
            QCOMPARE(filesIn(desktop), QStringList{fileName});
            QCOMPARE(run->fakes.messages.shown.size(), 1);
            QVERIFY(dialog->isVisible());
            // The whole name is selected, so typing replaces it at once.
            QCOMPARE(dialog->txtFileName->selectedText(), u"MP3 List"_s);
            QVERIFY(!run->state.ListRunning);
        } else {
            QVERIFY(ReadWholeFile(desktop.filePath(fileName)).contains("Song"));
            QCOMPARE(run->fakes.messages.shown.size(), 2);
            QTRY_VERIFY(run->context.list.isNull());
        }
    }

    void listDialogRefusesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addRow("empty") << QString() << u"Name required"_s;
        // With a separator the name would leave the desktop folder, so it is refused, as is "..".
        // Both get the title of the list messages, and only the empty name has a title of its own.
        QTest::addRow("separator") << u"../outside"_s << u"Songhound - List"_s;
        QTest::addRow("dot dot") << u".."_s << u"Songhound - List"_s;
    }
    void listDialogRefusesNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        touchPath(m_music->path() + u"/a.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmList* dialog = openList(*run);
        dialog->txtFileName->setText(name);
        QTest::mouseClick(dialog->cmdHTML, Qt::LeftButton);
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, title);
        QVERIFY(dialog->isVisible()); // stays open for another name
        QCOMPARE(run->context.list.data(), dialog);
        QVERIFY(filesIn(desktop).isEmpty());
        // This is where "../outside" with the extension added would have ended up, outside the
        // folder that filesIn looks through.
        QVERIFY(!QFileInfo::exists(desktop.path() + u"/../outside.html"_s));
    }

    void listDialogStopWritesNothing()
    {
        touchPath(m_music->path() + u"/a.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmMain& main = *run->main;
        // The folder that does not exist comes first, so its error message appears before m_music
        // is searched. That message gives the test a fixed point in the middle of the run.
        run->state.FolderList = u"/no/such/folder*"_s + m_music->path();
        frmList* dialog = openList(*run);
        bool secondRunsIgnored = false;
        run->fakes.messages.whileShown = [&](const ShownMessage& m) {
            // The hook is called for any message, but only the folder error is of use here.
            if (m.title != u"Folder/Drive Error"_s)
                return;
            // Neither a second list nor a search starts while this one runs.
            openList(*run);
            main.Search();
            secondRunsIgnored = run->context.list.data() == dialog && dialog->isHidden()
                                && !main.IsSearching();
            QVERIFY(run->context.wait);
            // Stop is pressed while the error box is still up. The songs in m_music would be found
            // next, so an empty desktop shows that the run took notice.
            QTest::mouseClick(run->context.wait->cmdStop, Qt::LeftButton);
        };
        QTest::mouseClick(dialog->cmdMakeList, Qt::LeftButton);
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), 1); // the error only: a stopped run says nothing more
        QVERIFY(secondRunsIgnored);
        QVERIFY(filesIn(desktop).isEmpty());
        QVERIFY(!run->state.CancelFlag);
        // Stopping has to give back the same state as a finished list: Search showing, Stop hidden
        // and the cancel flag cleared for the next run.
        QVERIFY(main.picSearch->isVisible() && !main.picStop->isVisible());
        QTRY_VERIFY(run->context.list.isNull());
        QTRY_VERIFY(run->context.wait.isNull());
    }
};

// The generated .moc file has to be included here, as the class is declared in this .cpp file and
// not in a header.
SH_UI_TEST(tst_ui)
#include "tst_ui.moc"
