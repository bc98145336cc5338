// The windows as a desktop user meets them: readable columns, the whole
// program by keyboard and for assistive tools, a tray that comes late,
// dialogs in this system's form.

#include "runfolders.h"

#include "core/userfolders.h"
#include "mp3/moduletag.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "support/uitests.h"
#include "ui/favoriteslist.h"
#include "ui/frmbrowse.h"
#include "ui/frmcustom.h"
#include "ui/frmfavorites.h"
#include "ui/frmfolders.h"
#include "ui/frmlist.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/picturebutton.h"
#include "ui/resultslist.h"
#include "ui/uihub.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Opens the program's windows in a test run and checks sizes, focus, menus, icons and files as a
// user would meet them. Most tests put songs into m_music, get a started Run from musicRun, and
// open a window through searchFor or a menu action; windows other than Results are then read from
// run->context. What would leave the program lands in run->fakes, and the chosen song and folder
// list are read from run->state. The tray tests start the main window themselves, because they
// decide when a tray exists.
class tst_desktop : public QObject, RunFolders {
    Q_OBJECT

    /** A welcomed run that searches m_music. */
    std::unique_ptr<Run> musicRun(const QByteArray& extra = {})
    {
        // extra is appended to the folder setting as it stands, so it has to be settings text that
        // can follow it directly.
        auto run = welcomedRun(foldersSetting(m_music->path()) + extra);
        run->start();
        return run;
    }
    /** The menu shown now, if any. */
    static QMenu* shownMenu(QMenu* menu) { return menu->isVisible() ? menu : nullptr; }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so the three rows
    // of the picture button test each get renewed folders too.
    void init() { renewFolders(); }

    // ------------------------------------------------------------ columns

    void resultsColumnsFitHeaderAndUsualValues()
    {
        // The songs have to be in the folder before the search that should list them.
        numberedSongs(m_music->path(), 2);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QTreeWidget* list = r->ListView1;
        QString longestGenre;
        // Longest means most characters, not most pixels. The comparison is strict, so the first
        // of several equally long genres is kept.
        for (const QString& g : Genres())
            longestGenre = g.size() > longestGenre.size() ? g : longestGenre;
        // The keys are column numbers. Column 0 has no entry, so it is measured against its header
        // only. The size is written as the user's locale groups digits, for example 9,999 KB in US
        // English.
        const QMap<int, QString> usual = {{1, u"Yes"_s},
                                          {2, u"00:00:00"_s},
                                          {3, QLocale().toString(9999) + u" KB"_s},
                                          {4, longestGenre}};
        // Measured with the list's own font, since the same text is wider or narrower in another
        // one.
        const QFontMetrics metrics(list->font());
        for (int c = 0; c < list->columnCount(); ++c) {
            // The header may fit exactly, but a usual value must be narrower than its column: text
            // of 60 pixels fails in a column of 60.
            QVERIFY2(list->columnWidth(c) >= list->header()->sectionSizeHint(c),
                     qPrintable(list->headerItem()->text(c)));
            if (usual.contains(c))
                QVERIFY2(list->columnWidth(c) > metrics.horizontalAdvance(usual[c]),
                         qPrintable(usual[c]));
        }

        // The user's widths hold for the run: the next Results window has them.
        list->header()->resizeSection(4, 260);
        list->header()->resizeSection(0, 90);
        // list was taken from the first search's window, so the widths are read through the r that
        // this search returns.
        r = searchFor(*run, u"song 0001"_s);
        QVERIFY(r);
        QCOMPARE(r->ListView1->columnWidth(4), 260);
        QCOMPARE(r->ListView1->columnWidth(0), 90);
    }

    void resultsHeaderFollowsTheWindowsWidth()
    {
        numberedSongs(m_music->path(), 2);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // QRect::right() is left plus width minus one, so this gap is one more than the blank
        // pixels: a button at x 370, 20 wide, in a window of 400 gives 400 - 389 = 11. The extra
        // one is in both measurements and cancels out.
        const int rightGap = r->width() - r->picClose->geometry().right();
        // Kept as an offset from the window's middle, so that it can be compared after the width
        // has changed.
        const int titleMiddle = r->lblTitle->geometry().center().x() - r->width() / 2;
        r->resize(r->width() + 300, r->height());
        // The new layout may arrive with a later event, so this check waits. Once it holds, the
        // header has been laid out and the next ones can compare directly.
        QTRY_COMPARE(r->width() - r->picClose->geometry().right(), rightGap);
        QCOMPARE(r->cmdClose->geometry(), r->picClose->geometry());
        // The window's middle moves by 150 for the 300 added pixels, and the title has to move
        // with it. Halving whole numbers rounds, hence the 2 pixels of tolerance.
        QVERIFY(qAbs(r->lblTitle->geometry().center().x() - r->width() / 2 - titleMiddle) <= 2);
        QCOMPARE(r->ListView1->width(), r->width());
    }

    // ------------------------------------------------------------ keyboard

    void resultsListByKeyboard()
    {
        const QStringList songs = numberedSongs(m_music->path(), 3);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QTreeWidget* list = r->ListView1;
        // The list has the keyboard with a current row, and nothing is chosen yet.
        QCOMPARE(r->focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY(list->selectedItems().isEmpty());

        QTest::keyClick(list, Qt::Key_Down);
        // The path is taken from the row itself, so the check does not depend on the order in
        // which the search lists the songs.
        const QString second = r->RowPath(1);
        QCOMPARE(run->state.SelectedSongPath, second);
        QTest::keyClick(list, Qt::Key_Return);
        // The fake shell records the verb and the path of each call; last() looks at the newest
        // one only.
        QCOMPARE(run->fakes.shell.calls.last(), (QPair<QString, QString>{u"Open"_s, second}));
        QCOMPARE(list->topLevelItem(1)->text(1), u"Yes"_s);

        // The Menu key and Shift+F10 open the row menu for the current row.
        QTest::keyClick(list, Qt::Key_Up);
        // Up has just moved back to row 0, so the selected path must have followed from row 1 for
        // the menu to act on the right song.
        QTest::keyClick(list, Qt::Key_Menu);
        QTRY_VERIFY(shownMenu(r->mnuResults));
        QCOMPARE(run->state.SelectedSongPath, r->RowPath(0));
        // Without hiding the menu here, the wait after Shift+F10 would pass at once on the menu
        // that is still open.
        r->mnuResults->hide();
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(shownMenu(r->mnuResults));
        r->mnuResults->hide();
    }

    void favoritesListByKeyboard()
    {
        const QStringList songs = numberedSongs(m_music->path(), 2);
        // Written before the run starts, one path per line. Row 1 of the window is therefore
        // expected to be songs[1].
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s),
                   (songs[0] + u"\r\n"_s + songs[1] + u"\r\n"_s).toUtf8());
        auto run = musicRun();
        run->action(u"submnuEditFav"_s)->trigger();
        frmFavorites* f = run->context.favorites;
        QVERIFY(f);
        FavoritesList* list = f->ListView2;
        QCOMPARE(f->focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        // Key_Enter is the keypad's key; the Results test covers Key_Return, the main one. Qt
        // reports them as different keys.
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(run->fakes.shell.calls.last(), (QPair<QString, QString>{u"Open"_s, songs[1]}));
        QTest::keyClick(list, Qt::Key_Menu);
        QTRY_VERIFY(shownMenu(f->mnuFavorites));
        f->mnuFavorites->hide();
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(shownMenu(f->mnuFavorites));
        f->mnuFavorites->hide();
    }

    // Each row is another way to press the same button, and all three must have the same effect.
    void pictureButtonsAreButtonsForKeyboardAndTools_data()
    {
        // A key of 0 stands for no key at all and sends the test down the accessibility path.
        QTest::addColumn<int>("key");
        QTest::addRow("Space") << int(Qt::Key_Space);
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("assistive press") << 0;
    }
    void pictureButtonsAreButtonsForKeyboardAndTools()
    {
        QFETCH(int, key);
        auto run = musicRun();
        frmMain& main = *run->main;
        PictureButton* button = main.picEditFav;
        // Focus policies are bit flags, so the Tab bit is tested alone; StrongFocus, which adds
        // clicking, would pass as well.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface* tool = QAccessible::queryAccessibleInterface(button);
        QVERIFY(tool);
        QCOMPARE(tool->role(), QAccessible::Button);
        QCOMPARE(tool->text(QAccessible::Name), u"Edit Favorites"_s);
        if (key != 0) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key(key));
        } else {
            QVERIFY(tool->actionInterface());
            // This is the call an assistive tool makes. It needs no keyboard focus, so none is set
            // in this branch.
            tool->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QTRY_VERIFY(run->context.favorites); // Edit Favorites opened the window
    }

    void pictureCheckBoxCaptionsActAsTheBox()
    {
        numberedSongs(m_music->path(), 2);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QCOMPARE(r->chkAllFav->accessibleName(), u"Show Details"_s);
        QCOMPARE(r->chkClearFav->accessibleName(), u"Clear Favorites"_s);
        QTest::mouseClick(r->lblDetails, Qt::LeftButton); // the caption, not the picture
        // The details must have been read before the row's text is compared.
        QVERIFY(run->idle());
        QCOMPARE(r->ListView1->topLevelItem(0)->text(2), u"Error"_s); // details read (empty files)
    }

    void enterPressesTheDefaultButton()
    {
        // Set Folders: Enter in the folder box takes the folders.
        auto run = musicRun();
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* folders = run->context.folders;
        QVERIFY(folders);
        // The star separates two folders in one line of text, and FolderList must receive that
        // text unchanged.
        folders->txtFolders->setText(u"/music/a*/music/b"_s);
        QTest::keyClick(folders->txtFolders, Qt::Key_Return);
        QCOMPARE(run->state.FolderList, u"/music/a*/music/b"_s);
        // The pointer in the context becomes null when the window has gone, which may take a round
        // of events.
        QTRY_VERIFY(!run->context.folders);

        // Make List: Enter in the name box makes the text list.
        QTemporaryDir desktop;
        run->fakes.desktop.folder = desktop.path();
        // The first part left FolderList at folders made up for the test, so it is pointed back at
        // m_music before a list is made.
        run->state.FolderList = m_music->path();
        numberedSongs(m_music->path(), 1);
        run->action(u"submnuList"_s)->trigger();
        frmList* list = run->context.list;
        QVERIFY(list);
        // Nothing is typed first, so the file gets the name the box already offers, which gives
        // MP3 List.txt below.
        QTest::keyClick(list->txtFileName, Qt::Key_Return);
        QVERIFY(run->idle());
        QVERIFY(QFileInfo::exists(desktop.filePath(u"MP3 List.txt"_s)));

        // Custom: OK is the default button.
        run->context.ShowCustom();
        QVERIFY(run->context.custom);
        // Only the default mark is checked here; the button is not pressed.
        QVERIFY(run->context.custom->cmdOK->isDefault());
    }

    void editMenuShortcutsAreRealShortcuts()
    {
        auto run = musicRun();
        const QList<QPair<QString, QKeySequence>> expected = {
            {u"submnuCopy"_s, QKeySequence(Qt::CTRL | Qt::Key_C)},
            {u"submnuPaste"_s, QKeySequence(Qt::CTRL | Qt::Key_V)},
            {u"submnuUndo"_s, QKeySequence(Qt::CTRL | Qt::Key_Z)}};
        for (const auto& [name, keys] : expected) {
            QAction* action = run->action(name);
            QCOMPARE(action->shortcut(), keys);
            QVERIFY(!action->text().contains(u"Ctrl"_s)); // the menu shows the keys itself
        }
    }

    void rowMenusShowTheDeleteKey()
    {
        const QStringList songs = numberedSongs(m_music->path(), 2);
        // Only the first of the two songs becomes a favorite, while the search still finds both.
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), (songs[0] + u"\r\n"_s).toUtf8());
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QCOMPARE(r->mnuRemoveSong->text(), u"Remove Song"_s);
        QCOMPARE(r->mnuRemoveSong->shortcut(), QKeySequence(QKeySequence::Delete));
        // The key itself still goes to the list: the row goes once.
        QTest::keyClick(r->ListView1, Qt::Key_Down);
        QTest::keyClick(r->ListView1, Qt::Key_Delete);
        // Two rows less one leaves 1. If the menu's shortcut and the list's own key handling both
        // acted on the press, the count would be 0.
        QCOMPARE(r->RowCount(), 1);
        run->action(u"submnuEditFav"_s)->trigger();
        frmFavorites* f = run->context.favorites;
        QVERIFY(f);
        QCOMPARE(f->mnuDelete->text(), u"Remove Song"_s);
        QCOMPARE(f->mnuDelete->shortcut(), QKeySequence(QKeySequence::Delete));
    }

    // ------------------------------------------------------------ the tray

    void trayThatComesLateOrGoes()
    {
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start(false); // no tray when the program starts
        bool tray = false;
        // The probe captures the flag by reference, so changing tray changes the answer at the
        // next look. CheckTray is called directly, which saves waiting for the tray watch.
        main.SetTrayProbe([&tray] { return tray; });
        main.CheckTray();
        QVERIFY(!main.findChild<QSystemTrayIcon*>(u"trayIcon"_s));

        tray = true; // the desktop's tray has come
        main.CheckTray();
        // The icon is found by its object name among the window's children; a null result means
        // there is none.
        QVERIFY(main.findChild<QSystemTrayIcon*>(u"trayIcon"_s));
        QVERIFY(main.TrayAvailable());
        main.close(); // the title bar's close: to the tray
        QVERIFY(!main.isVisible());
        main.BringBack();
        QVERIFY(main.isVisible());

        tray = false; // and gone again: Close minimises
        main.CheckTray();
        // No events run between CheckTray and this line, so an icon merely queued for deletion
        // with deleteLater would still be found here.
        QVERIFY(!main.findChild<QSystemTrayIcon*>(u"trayIcon"_s));
        // The same call hid the window a moment ago; without a tray it must leave something the
        // user can click.
        main.close();
        QVERIFY(main.isMinimized());
    }

    void trayThatGoesWhileHiddenShowsTheWindow()
    {
        // The window is hidden in the tray when the desktop's shell restarts
        // without one: the window comes back rather than staying out of reach.
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start(true);
        bool tray = true;
        main.SetTrayProbe([&tray] { return tray; });
        main.CheckTray();
        QVERIFY(main.findChild<QSystemTrayIcon*>(u"trayIcon"_s));
        main.close();
        QVERIFY(!main.isVisible());
        tray = false;
        main.CheckTray();
        QVERIFY(!main.findChild<QSystemTrayIcon*>(u"trayIcon"_s));
        QVERIFY(main.isVisible());
        QVERIFY(!main.isMinimized());
        main.close(); // no tray now: Close minimises
        // Qt counts a minimised window as visible, so both checks hold together. A window hidden
        // in the tray would fail this one.
        QVERIFY(main.isVisible());
        QVERIFY(main.isMinimized());
        tray = true; // back again: the window stays as it is, with the icon
        main.CheckTray();
        QVERIFY(main.findChild<QSystemTrayIcon*>(u"trayIcon"_s));
        QVERIFY(main.isMinimized());
    }

    void trayIsLookedForOnceTheWindowIsPainted()
    {
        // Looking for the tray can take a while on a desktop (its message bus
        // is asked): a start that shows the window shows it first.
        auto run = welcomedRun(foldersSetting(m_music->path()));
        // Built here instead of through start(), so that the counting probe is in place before
        // StartUp runs.
        run->main = std::make_unique<frmMain>(run->context);
        frmMain& main = *run->main;
        int looks = 0;
        main.SetTrayProbe([&looks] {
            ++looks;
            return true;
        });
        main.SetProcessEnd([] {});
        main.StartUp();
        // Checked before any events are processed: StartUp itself must not look, not even once.
        QCOMPARE(looks, 0);
        QVERIFY(!main.findChild<QSystemTrayIcon*>(u"trayIcon"_s));
        // The icon is waited for only after the window is exposed, which keeps the order of the
        // two under test.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Well before the tray watch's first look.
        QTRY_VERIFY_WITH_TIMEOUT(main.findChild<QSystemTrayIcon*>(u"trayIcon"_s), 1000);
        QVERIFY(main.TrayAvailable());
        // The product icon (every size) comes with it, for the window and the tray.
        QVERIFY(main.windowIcon().availableSizes().contains(QSize(256, 256)));
        QVERIFY(!main.findChild<QSystemTrayIcon*>(u"trayIcon"_s)->icon().isNull());
    }

    // ------------------------------------------------------------ dialogs

    void songBrowserIsResizableWithWholeNames()
    {
        // The names are long and hold non-ASCII letters, so a narrow column would have to cut
        // them.
        const QString deep = m_music->path() + u"/Björk Guðmundsdóttir and the Sugarcubes/Debut (Deluxe Edition)"_s;
        QVERIFY(QDir().mkpath(deep));
        auto run = musicRun();
        run->action(u"submnuEditFav"_s)->trigger();
        run->context.ShowBrowse();
        frmBrowse* b = run->context.browse;
        QVERIFY(b);
        // A window of fixed size has equal minimum and maximum sizes, so any difference means it
        // can be resized.
        QVERIFY(b->minimumSize() != b->maximumSize());
        // Both settings are needed for whole names: no dots in place of letters, and a column that
        // grows to its longest entry.
        QCOMPARE(b->Dir1->textElideMode(), Qt::ElideNone);
        QCOMPARE(b->Dir1->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        const int treeWidth = b->Dir1->width();
        const int listHeight = b->Dir1->height();
        b->resize(b->width() + 200, b->height() + 100);
        // Only the first comparison waits for the layout; width and height come from the same
        // resize.
        QTRY_VERIFY(b->Dir1->width() > treeWidth);
        QVERIFY(b->Dir1->height() > listHeight);
        QVERIFY(b->File1->geometry().right() <= b->width());
        QVERIFY(b->cmdAdd->geometry().bottom() <= b->height());
    }

    void folderPickerStartsInTheMusicFolder()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // A failing QVERIFY returns from the function at once, so the guard puts the environment
        // back on that way out too. It is set up before the first change.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(u".config"_s).toUtf8());
        QVERIFY(QDir(home.path()).mkdir(u".config"_s));
        // This is the file in which a Linux desktop names its user folders; $HOME in it resolves
        // to the temporary home set above.
        writeBytes(home.filePath(u".config/user-dirs.dirs"_s), "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
        // The file already names Tunes, but a folder that does not exist is passed over for the
        // home folder. Creating it is the only change before the next check.
        QCOMPARE(QDir::cleanPath(MusicFolderToStart()), QDir::cleanPath(home.path())); // no Tunes yet
        QVERIFY(QDir(home.path()).mkdir(u"Tunes"_s));
        QCOMPARE(QDir::cleanPath(MusicFolderToStart()), home.filePath(u"Tunes"_s));
    }

    void folderExamplesInThisSystemsForm()
    {
        auto run = musicRun();
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* f = run->context.folders;
        QVERIFY(f);
        for (const QLabel* example : {f->lblFolderExample, f->lblExFolders}) {
            // A colon followed by a backslash marks a Windows drive path such as C:\Music.
            QVERIFY2(!example->text().contains(u":\\"_s), qPrintable(example->text()));
            QVERIFY(example->text().contains(u"/home/you/Music"_s));
        }
    }

    void searchBoxHasAVisibleFrame()
    {
        auto run = musicRun();
        QLineEdit* box = run->main->txtSearch;
        // Moved away so that a frame drawn only for the focused box cannot satisfy the test.
        run->main->cmdSearch->setFocus(); // the box without the focus
        const QImage picture = box->grab().toImage();
        // Some pixel of the box's edge stands out from the black box and window.
        bool seen = false;
        // Looks along the top and bottom pixel rows and stops at the first bright spot. qGray runs
        // from 0 for black to 255 for white: a grey of 64, 64, 64 gives 64 and counts, while black
        // gives 0.
        for (int x = 0; x < picture.width() && !seen; ++x)
            seen = qGray(picture.pixel(x, 0)) > 60 || qGray(picture.pixel(x, picture.height() - 1)) > 60;
        QVERIFY(seen);
    }
};

SH_UI_TEST(tst_desktop)
#include "tst_desktop.moc"
