// The main window: start-up, closing and the tray, its commands and searching.

#include "runfolders.h"

#include "core/savefile.h"
#include "core/startup.h"
#include "core/version.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "support/uitests.h"
#include "ui/frmabout.h"
#include "ui/frmfolders.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/frmwait.h"
#include "ui/picturebutton.h"
#include "ui/uihub.h"

#include "buildinfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the whole program through its main window and checks what a user and the disk would see
// afterwards. Each case gets fresh folders from init(), prepares Settings.ini or leaves it out,
// builds a Run and calls start(). It then works the widgets and named actions. The checks read the
// window, run->state, the ini files and the fakes that record messages, shell calls, beeps and
// pauses. Searches go on after the call that starts them, so a case waits with run->idle() before
// it reads results. Answers to message boxes have to be queued before the step that shows the box.
const QByteArray kDefaultCustomIni =
    "[Settings]\r\nBackground=\r\nTitleVis=\r\nSonghound=ffffff\r\nHoundImage=\r\nUnderline=\r\n"
    "LabelsVis=\r\nLabelsColor=ffffff\r\nFoldersVis=1\r\nFoldersColor=ff0080\r\n"
    "Searching...=ffffff\r\nSearchProgress=\r\nCountResults=ffffff\r\nButtonsColor=00ff00\r\n"
    "PlayFavButtonVis=1\r\nEditFavButtonVis=1\r\nPlayallButtonVis=1\r\nVariable1=\r\n"
    "Variable2=\r\nVariable3=\r\nVariable4=\r\n";

} // namespace

// QObject has to stay the first base, as moc requires it. RunFolders is a private base, since a
// class inherits privately unless told otherwise; it supplies the folders and the helpers that
// build a run on them.
class tst_mainwindow : public QObject, RunFolders {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees the Settings.ini, playlists or .welcomed mark another one left behind.
    void init() { renewFolders(); }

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
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        // Pairs of object name and shown text. The object name is what run->action() looks up
        // throughout these tests, so renaming an action breaks more than this table.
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
            // The pointer is checked with QVERIFY2 before text() is read: a missing action then
            // fails with its name in the report instead of crashing the whole test program.
            QAction* a = run->action(name);
            QVERIFY2(a, qPrintable(name));
            QCOMPARE(a->text(), text);
        }
        // The && keeps isSeparator() from being called on a null action, and the name of the
        // separator that failed goes into the report.
        for (const QString& sep : {u"zzSep1"_s, u"zzSep2"_s, u"zzSep3"_s, u"zzSep4"_s, u"zzSep5"_s, u"zzSep7"_s})
            QVERIFY2(run->action(sep) && run->action(sep)->isSeparator(), qPrintable(sep));
    }

    void firstRunYesOpensSetFolders()
    {
        // A bare Run on an empty data folder: no Settings.ini and no .welcomed mark, which is what
        // makes this a first run. The Yes is queued before start() because the question is put
        // while start() is still running.
        Run run(dataFolder());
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
        // Yes has to open Set Folders during start-up, and the main window still has to be up next
        // to it. The .welcomed file is the lasting mark that keeps the question from coming back;
        // the next test relies on it.
        QVERIFY(run.context.folders);
        QVERIFY(run.context.folders->isVisible());
        QVERIFY(run.context.folders->chkIncludeSubFolders->isChecked());
        QVERIFY(main.isVisible());
        QVERIFY(QFileInfo::exists(m_data->filePath(u".welcomed"_s)));
        // No Settings.ini before: it holds only an empty AutoPlayAll; Custom.ini is the default.
        QCOMPARE(ReadWholeFile(settingsFile()), QByteArray("[MusicSearch]\r\nAutoPlayAll=\r\n"));
        // Compared byte for byte, so the order of the keys, the empty values and the CRLF line
        // ends all count.
        QCOMPARE(ReadWholeFile(m_data->filePath(u"Custom.ini"_s)), kDefaultCustomIni);
        QCOMPARE(main.lblFoldersSet->text(), u"No folder path currently set"_s);
        QVERIFY(main.picAutoPlayOff->isVisible());
        QVERIFY(!main.picAutoPlayOn->isVisible());
    }

    void firstRunNoAndTheNextStart()
    {
        {
            // The inner scope destroys the first Run before a second one opens the same data
            // folder. Only what was written to disk can then carry over, here the .welcomed mark.
            Run run(dataFolder());
            run.fakes.messages.answers.enqueue(MsgAnswer::No);
            run.start();
            QCOMPARE(run.fakes.messages.shown.size(), 1);
            QVERIFY(!run.context.folders);
        }
        // With Custom.ini gone but .welcomed still there, the second start shows that the two are
        // independent: the default file is written again although no welcome is shown.
        QFile::remove(m_data->filePath(u"Custom.ini"_s));
        Run again(dataFolder());
        again.start();
        QVERIFY(again.fakes.messages.shown.isEmpty()); // welcomed once only
        QCOMPARE(ReadWholeFile(m_data->filePath(u"Custom.ini"_s)), kDefaultCustomIni); // made again
    }

    void startUpTakesTheSettings()
    {
        // A Custom.ini with a single key. It must come through start-up unchanged, so the defaults
        // are written only where the file is missing and are not merged into an existing one.
        writeBytes(m_data->filePath(u"Custom.ini"_s), "[Settings]\r\nTitleVis=1\r\n");
        // In SearchFolder a star stands between two folders, here /x and /y. The label is expected
        // to show the stored value as it is, star included.
        auto run = welcomedRun("[Settings]\r\nRememberLast=1\r\nLastSearch=abc\r\n[MusicSearch]\r\n"
                               "SearchFolder=/x*/y\r\nAutoPlayAll=True\r\n");
        frmMain& main = run->start();
        QCOMPARE(main.txtSearch->text(), u"abc"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"/x*/y"_s);
        QVERIFY(main.picAutoPlayOn->isVisible());
        QVERIFY(!main.picAutoPlayOff->isVisible());
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QCOMPARE(ReadWholeFile(m_data->filePath(u"Custom.ini"_s)), QByteArray("[Settings]\r\nTitleVis=1\r\n"));
        QVERIFY(run->fakes.messages.shown.isEmpty());
        QVERIFY(!run->action(u"mnuStartTray"_s)->isChecked());
    }

    void startInTrayAcrossARestart_data()
    {
        // The same restart is played with and without a system tray, because a window hidden where
        // there is no tray icon could not be brought back by the user.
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
            run->action(u"mnuStartTray"_s)->trigger();
            QCOMPARE(run->ini(u"Settings"_s, u"StartTray"_s), u"1"_s);
            // Leaving through Exit ends the first run before its scope closes. The next Run then
            // has only StartTray=1 in Settings.ini to go by.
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
        // The entry came up ticked, so one trigger unticks it, and the ini is written at once with
        // "0" rather than at exit.
        again.action(u"mnuStartTray"_s)->trigger();
        QCOMPARE(again.ini(u"Settings"_s, u"StartTray"_s), u"0"_s);
    }

    // ------------------------------------------------------------ closing and the tray

    void closeBoxHidesToTheTray_data()
    {
        // The text expected after hiding depends on RememberLast alone: "0" empties the search
        // box, "1" keeps "abba". The tray column only decides whether the window is hidden or
        // minimized.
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
        // close() returns false because the window refuses the close event and puts itself away
        // instead. That is also why processEnds is still 0 below.
        QVERIFY(!main.close()); // the close box
        QCOMPARE(main.txtSearch->text(), textAfter);
        if (tray)
            QVERIFY(!main.isVisible());
        else
            QVERIFY(main.isVisible() && main.isMinimized());
        QCOMPARE(run->processEnds, 0);

        // The text is typed again while the window is away, so the check after the click shows
        // that coming back applies the RememberLast rule a second time: "forget" empties the box,
        // "remember" leaves it.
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
            // Shown anew in each pass because the entry tried before has hidden the window;
            // without this the second pass would succeed even if its entry did nothing.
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
        // RandomFav=1 is set so that the plain tray entry has something to ignore: it must still
        // play in order, while the random entry plays its own shuffled file.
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
        // One message and no shell call so far, as there is no PlayList1.m3u yet. The two calls
        // counted further down therefore both come from after the file is written.
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Favorites"_s);
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), "/a.mp3\r\n/b.mp3\r\n");
        run->action(u"traymnuPlayFav"_s)->trigger();
        run->action(u"traymnuPlayFavRand"_s)->trigger();
        QCOMPARE(run->fakes.shell.calls.size(), 2);
        QVERIFY(run->fakes.shell.calls[0].second.endsWith(u"PlayList1.m3u"_s));
        // Random play goes through a second file, Playlist1r.m3u, so the user's own order in
        // PlayList1.m3u is not disturbed.
        QVERIFY(run->fakes.shell.calls[1].second.endsWith(u"Playlist1r.m3u"_s));
        run->action(u"traymnuViewFav"_s)->trigger(); // the Favorites window is not loaded

        // Set directly in the state, since exit stores AutoPlayAll from there. The ini had no such
        // key when this run was prepared, so the "True" read back below comes from the exit.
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
        QTest::mouseClick(main.picAutoPlayOff, Qt::LeftButton);
        QVERIFY(main.picAutoPlayOn->isVisible());
        QVERIFY(!main.picAutoPlayOff->isVisible());
        QCOMPARE(run->state.AutoPlayAllFlag, u"True"_s);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"False"_s); // not yet written
        run->action(u"submnuFolders"_s)->trigger();
        // A QPointer turns null when the window is deleted, which lets the test see the deletion.
        // A plain pointer would dangle after Exit.
        QPointer<frmFolders> folders = run->context.folders;
        QVERIFY(folders && folders->isVisible());

        run->action(u"submnuExit"_s)->trigger();
        QCOMPARE(run->processEnds, 1);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"True"_s);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"SearchFolder"_s), u"/m"_s); // settings stay stored
        QVERIFY(run->state.FolderList.isEmpty());                        // the run's state is cleared
        // Retried while events are processed, because the window may be deleted only when control
        // is back in the event loop.
        QTRY_VERIFY(!folders);
        QVERIFY(!main.isVisible());
        // A second ShutDown() must do nothing. If it ran through again, processEnds would become
        // 2.
        main.ShutDown(); // once only
        QCOMPARE(run->processEnds, 1);

        // Clicking the switch back writes "False" at the next exit.
        Run again(dataFolder());
        // The second run starts from the "True" the first one stored, so the On picture is
        // showing; clicking it and shutting down covers the way back to "False".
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
        // The name has the same frm beginning as the program's own windows, so code that picked
        // the windows to close by name would close this one too.
        other.setObjectName(u"frmOther"_s);
        other.show();
        // Exit while About waits for its OK: it closes with the program.
        bool aboutWasOpen = false;
        // Queued before About is opened. About runs its own event loop inside trigger(), and that
        // loop runs this lambda; the exit thus happens while the trigger() below has not returned.
        // The reference captures stay valid for the same reason.
        QTimer::singleShot(0, &main, [&] {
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
        // setSelection takes a start and a length: (1, 1) marks the "b" of "abc", so pasting "XY"
        // gives "aXYc", and Undo has to bring back the replaced "b" as well.
        main.txtSearch->setSelection(1, 1); // "b" is replaced
        run->action(u"submnuPaste"_s)->trigger();
        QCOMPARE(main.txtSearch->text(), u"aXYc"_s);
        QVERIFY(run->action(u"submnuUndo"_s)->isEnabled());
        run->action(u"submnuUndo"_s)->trigger();
        QCOMPARE(main.txtSearch->text(), u"abc"_s);
        // Undo holds a single step. Once used, the entry is disabled, so triggering it again
        // leaves "changed" alone instead of restoring the older text.
        QVERIFY(!run->action(u"submnuUndo"_s)->isEnabled());
        main.txtSearch->setText(u"changed"_s);
        run->action(u"submnuUndo"_s)->trigger(); // no second Undo
        QCOMPARE(main.txtSearch->text(), u"changed"_s);

        // Start 0 and length 4 mark "chan" of "changed"; Copy takes the selection, not the whole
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
        // Clearing empties the file but does not delete it: it is still a file, of 0 bytes, and no
        // message is shown.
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
        // A move built by hand and sent straight to the picture, so the tooltip is brought up to
        // date at once and does not depend on where the real pointer is. The same event is sent
        // again after the option changes.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(main.picPlayFav, &move);
        QCOMPARE(main.picPlayFav->toolTip(), u"Play Favorites - In order"_s);
        // The colour is noted before the press and must be the same after it. The fake pause only
        // records its 300, so the test does not wait for it.
        const QColor before = main.picPlayFav->BackColor();
        QTest::mousePress(main.picPlayFav, Qt::RightButton); // any button plays
        QCOMPARE(run->fakes.pauses.pauses, QList<int>{300});
        QCOMPARE(main.picPlayFav->BackColor(), before);
        QCOMPARE(run->fakes.shell.calls.size(), 1);
        QVERIFY(run->fakes.shell.calls[0].second.endsWith(u"PlayList1.m3u"_s));

        // Stands in for opening the Favorites menu, which is the moment the tick on Set to Play
        // Random is matched to the option.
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

        // Edit Favorites adds a pause of 200 to the list, after the 300 of the earlier press. The
        // menu entry that played in between added none.
        QTest::mouseClick(main.picEditFav, Qt::LeftButton);
        QCOMPARE(run->fakes.pauses.pauses, (QList<int>{300, 200}));
    }

    void webAndMailEntries()
    {
        auto run = welcomedRun();
        run->start();
        run->action(u"submnuEmail"_s)->trigger();
        run->action(u"submnuHome"_s)->trigger();
        run->action(u"submnuInternet"_s)->trigger();
        QCOMPARE(run->fakes.beep.count, 3);
        // In the order the entries were triggered. The mail subject has two blanks before the
        // version text, and the comparison is exact.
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
        // The plus joins two parts that both have to occur, in either order and whatever the
        // letter case: "Bohemian (queen live)" has "bo" first, "Queen - Bohemian Rhapsody" has
        // "qu" first, and both are found.
        QTest::keyClicks(main.txtSearch, u"qu+bo"_s);
        QTest::keyClick(main.txtSearch, Qt::Key_Return);
        QVERIFY(run->idle());
        QVERIFY(run->fakes.messages.shown.isEmpty());
        QPointer<frmResults> results = run->context.results;
        QVERIFY(results);
        QVERIFY(results->isVisible());
        QCOMPARE(results->RowCount(), 2);
        QStringList rows;
        for (int i = 0; i < results->RowCount(); ++i)
            rows.append(results->RowPath(i));
        // Sorted before comparing, since the order in which a folder lists its files is not the
        // same on each system.
        rows.sort();
        QCOMPARE(rows, (QStringList{m_music->path() + u"/Queen/Live/Bohemian (queen live).mp3"_s,
                                    m_music->path() + u"/Queen/Queen - Bohemian Rhapsody.MP3"_s}));
        QCOMPARE(results->lblMatches->text(), u"Found 2 songs matching"_s);
        QCOMPARE(results->lblsearch->text(), u"qu+bo"_s);
        QCOMPARE(run->ini(u"Settings"_s, u"LastSearch"_s), u"qu+bo"_s);
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        QVERIFY(!run->context.wait);
        QCOMPARE(run->context.busy(), UiHub::Busy::Idle); // finished: the next run starts clear
        QVERIFY(run->state.SearchText.isEmpty());

        // The next search, even a refused one, closes this Results window first.
        main.txtSearch->clear();
        // The empty text is refused, yet the old Results window is gone by then: closing it comes
        // before the checks on the text. The single message counted is that refusal.
        QTest::keyClick(main.txtSearch, Qt::Key_Return);
        QVERIFY(run->idle());
        QVERIFY(!results);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
    }

    void refusedSearches_data()
    {
        // Each row fails exactly one check. The first has text but no folder; the second has the
        // folder "/" so that only the missing text can stop it.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addRow("no folders") << QByteArray("[MusicSearch]\r\nSearchFolder=\r\n") << u"abc"_s
                                    << u"You have not entered a Folder path to search.\r\nThis search has been Cancelled !"_s;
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
        // For the row without text this looks for a bare "LastSearch=" line, so an empty search
        // replaces the remembered text too.
        QVERIFY(ReadWholeFile(settingsFile()).contains("LastSearch=" + text.toUtf8() + "\r\n"));
    }

    void missingFolderAmongGoodOnes()
    {
        makeMusic();
        // Stars separate the three folders. The blanks around the middle one and its trailing
        // slash are deliberate: the message must name it as "/no/such/folder", and the folders on
        // both sides must still be searched.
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
        QCOMPARE(run->context.results->RowCount(), 3); // Abba, and two with "a" under Queen
    }

    void progressWindowShowsTheFolderAndTheCount()
    {
        makeMusic();
        const QString songs = m_music->path() + u"/Progress"_s;
        for (int i = 0; i < 6; ++i)
            touchPath(songs + u"/song %1.mp3"_s.arg(i));
        // The missing folder comes second on purpose. Its message then appears after the six songs
        // were found, with the search still open and its progress window up.
        auto run = welcomedRun(foldersSetting(songs + u"*/no/such/folder"_s));
        frmMain& main = run->start();
        main.txtSearch->setText(u"song"_s);
        // The walk waits while the missing folder's message is shown: by then the
        // progress window shows the folder read last and the matches so far.
        QString folderShown, countShown;
        // Called while a message box would be on the screen. Other messages, or a moment without a
        // progress window, are passed over; then both texts stay empty and the comparisons at the
        // end fail.
        run->fakes.messages.whileShown = [&](const ShownMessage& m) {
            if (m.title != u"Folder/Drive Error"_s || !run->context.wait)
                return;
            frmWait* wait = run->context.wait;
            // Retrying lets events run, so a count still on its way from the walk can reach the
            // label. On failure the macro leaves only this lambda, which is why the values are
            // compared again outside.
            QTRY_COMPARE(wait->lblCount->text(), u"6"_s);
            countShown = wait->lblCount->text();
            folderShown = wait->Label2->text();
        };
        main.Search();
        QVERIFY(run->idle());
        QCOMPARE(countShown, u"6"_s);
        QCOMPARE(folderShown, songs);
        QVERIFY(run->context.results);
        QCOMPARE(run->context.results->RowCount(), 6);
    }

    void noMatches()
    {
        makeMusic();
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start();
        main.txtSearch->setText(u"zz top"_s);
        // Key_Enter is the keypad's key; the first search test uses Key_Return. Both have to start
        // a search.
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
        // Enough extra files to keep the walk going while the timer's checks run. They also fix
        // the final count: these 50 and 4 from makeMusic() give 54.
        for (int i = 0; i < 50; ++i)
            touch(m_music->path() + u"/Other/song %1.mp3"_s.arg(i));
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start();
        main.txtSearch->setText(u"mp3"_s);
        // A failing check inside the lambda leaves the lambda only, not the test. This flag is set
        // as its last step, so it stays false if the lambda did not run through or did not run at
        // all.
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
            // Ignored because a search is busy: SearchText stays "mp3". The box does keep "other",
            // and LastSearch is taken from the box when the search ends, so "other" is what the
            // ini holds below.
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
        QCOMPARE(run->context.busy(), UiHub::Busy::Idle); // finished: the next run starts clear
        QVERIFY(main.picSearch->isVisible());
        QCOMPARE(run->ini(u"Settings"_s, u"LastSearch"_s), u"other"_s);

        // The next search starts clean and finds everything.
        main.txtSearch->setText(u"mp3"_s);
        main.Search();
        QVERIFY(run->idle());
        QVERIFY(run->context.results);
        QCOMPARE(run->state.ResultCount, 54);
    }

    void wholeComputerSearch()
    {
        makeMusic();
        // This folder does not exist and would bring up a Folder/Drive Error if it were searched.
        // The empty message list below shows that the drive roots were used in its place.
        auto run = welcomedRun(foldersSetting(u"/no/such"_s));
        run->fakes.drives.roots = {m_music->path() + u"/Other"_s};
        frmMain& main = run->start();
        // Set after start(), because start-up itself puts "False" here.
        run->state.WholePCSearch = u"True"_s;
        main.txtSearch->setText(u"abba"_s);
        main.Search();
        QVERIFY(run->idle());
        QVERIFY(run->fakes.messages.shown.isEmpty());
        QCOMPARE(run->state.ResultPaths, QStringList{m_music->path() + u"/Other/Abba.mp3"_s});
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include below has to stay at the end,
// after the class: the code moc writes needs the full class definition.
SH_UI_TEST(tst_mainwindow)
#include "tst_mainwindow.moc"
