/*
 * Drives the song browser window through simulated clicks and keys and checks what it lists, what
 * it remembers and what it adds to the Favorites. For each test, init() builds two temporary
 * folders that stand in for drives, one of them holding a made-up home folder. start() then
 * launches a run on fake drives, open() reaches the browser through the Favorites window, and the
 * helpers above the class act on its lists. Results are read back from the windows, the settings,
 * the favorites file on disk and the recorded messages and beeps. Drives and settings have to be
 * in place before the browser is opened.
 */
#include "core/pathbytes.h"
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "support/testfiles.h"
#include "ui/frmbrowse.h"
#include "ui/frmfavorites.h"
#include "ui/picturebutton.h"
#include "ui/twips.h"
#include "support/uirun.h"
#include "support/uitests.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps the rows in display order, so comparing the result checks sorting as well as content.
QStringList fileNames(const frmBrowse* b)
{
    QStringList out;
    for (int i = 0; i < b->File1->count(); ++i)
        out.append(b->File1->item(i)->text());
    return out;
}

// The name is the text shown in the list, so bytes that cannot be decoded are passed as
// replacement characters. A failed check here returns only from the helper; the calling test goes
// on to its next line.
void clickFile(frmBrowse* b, const QString& name)
{
    const QList<QListWidgetItem*> items = b->File1->findItems(name, Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable(name));
    // Item views take mouse events on their viewport, and visualItemRect() is in viewport
    // coordinates.
    QTest::mouseClick(b->File1->viewport(), Qt::LeftButton, {},
                      b->File1->visualItemRect(items.first()).center());
}

/** The user picks a drive in the drive list. */
void pickDrive(frmBrowse* b, const QString& text)
{
    const int index = b->Drive1->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    b->Drive1->setCurrentIndex(index);
    Q_EMIT b->Drive1->activated(index);
}

/** The user opens a folder of the tree, walking down from the drive (names below it). */
void pickFolder(frmBrowse* b, const QStringList& names)
{
    QTreeWidgetItem* item = b->Dir1->topLevelItem(0);
    QVERIFY(item);
    for (const QString& name : names) {
        // Each level is expanded before its children are searched, which also suits a tree that
        // fills a folder only when it opens.
        item->setExpanded(true);
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i)->text(0) == name)
                child = item->child(i);
        }
        QVERIFY2(child, qPrintable(name));
        item = child;
    }
    // Making the item current is enough to open its folder; the tests expect FolderPath() to
    // follow without a click.
    b->Dir1->setCurrentItem(item);
}

} // namespace

class tst_frmBrowse : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // The temporary folders are deleted with their objects. They are declared before m_run, so
    // members are destroyed with the run going first.
    std::unique_ptr<QTemporaryDir> m_volumeA; // holds home
    std::unique_ptr<QTemporaryDir> m_volumeB;
    std::unique_ptr<Run> m_run;
    // HOME as it was before the test, put back by cleanup().
    QByteArray m_home;

    QString home() const { return m_volumeA->filePath(u"home/user"_s); }
    QString native(const QString& path) const { return QDir::toNativeSeparators(path); }
    QString favoritesFile() const { return m_data->filePath(u"PlayList1.m3u"_s); }

    // The settings are the text of an ini file, handed to the run before it starts; empty by
    // default.
    void start(const QByteArray& settings = {})
    {
        m_run = welcomedRun(*m_data, settings);
        // Replaces the drive list before the run starts. Volume A comes first and contains the
        // home folder.
        m_run->fakes.drives.roots = {m_volumeA->path(), m_volumeB->path()};
        m_run->start();
    }
    /** Opens the browser as the user does: Favorites window, then its Browse button. */
    frmBrowse* open()
    {
        // The Favorites window is opened only if it is not there yet, so a test can call open()
        // again after closing the browser, or place the Favorites window first.
        if (!m_run->context.favorites)
            m_run->action(u"submnuEditFav"_s)->trigger();
        frmFavorites* favorites = m_run->context.favorites;
        if (!favorites)
            return nullptr;
        QTest::mouseClick(favorites->picBrowse, Qt::LeftButton);
        frmBrowse* b = m_run->context.browse;
        // A window that is not exposed in time gives only a warning, and the test continues. The
        // result may be null.
        if (b && !QTest::qWaitForWindowExposed(b))
            qWarning("browser not exposed");
        return b;
    }
    /** Closes the browser with its close box and waits until it is gone. */
    void closeBox(frmBrowse* b)
    {
        // The context lets go of the browser some time after close(), so the event loop must run
        // until it does. The pointer passed in must not be used afterwards.
        b->close();
        QTRY_VERIFY(!m_run->context.browse);
    }

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_volumeA = std::make_unique<QTemporaryDir>();
        m_volumeB = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_volumeA->path()).mkpath(u"home/user/Music"_s));
        QVERIFY(QDir(m_volumeB->path()).mkpath(u"Songs/Pop"_s));
        // The names mix letter cases in both stem and extension, and are not created in sorted
        // order; notes.txt is there to be filtered out.
        for (const QString& name : {u"b song.MP3"_s, u"A song.mp3"_s, u"notes.txt"_s, u"c.Mp3"_s})
            touch(home() + u'/' + name);
        touch(m_volumeB->filePath(u"Songs/Pop/Pop Song.mp3"_s));
        touch(m_volumeB->filePath(u"Root Song.mp3"_s));
        m_home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home()));
    }
    void cleanup()
    {
        // The run ends while HOME still points to the temporary home, so nothing it does on the
        // way out sees the real one.
        m_run.reset();
        qputenv("HOME", m_home);
    }

    void firstUseOpensInHome()
    {
        start();
        frmBrowse* b = open();
        QVERIFY(b);
        QCOMPARE(b->objectName(), u"frmBrowse"_s);
        QCOMPARE(b->windowTitle(), u"Find songs to add to Favorites"_s);
        QVERIFY(!(b->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(b->cmdAdd->text(), u"&Add"_s);
        QVERIFY(b->cmdAdd->isDefault());
        QCOMPARE(b->cmdCancel->text(), u"&Close"_s);
        QCOMPARE(b->Drive1->count(), 2);
        QCOMPARE(b->DriveText(), native(m_volumeA->path()));
        // No place is remembered yet, so the browser starts in HOME, and the drive shown is the
        // one containing it.
        QCOMPARE(b->FolderPath(), native(home()));
        // Files ending in ".mp3" in any letter case, in name order.
        QCOMPARE(fileNames(b), (QStringList{u"A song.mp3"_s, u"b song.MP3"_s, u"c.Mp3"_s}));
        QCOMPARE(b->Dir1->currentItem()->text(0), u"user"_s);
        // Beside the Favorites window.
        const Twips::Rect fav = Twips::OuterRect(m_run->context.favorites);
        const Twips::Rect rect = Twips::OuterRect(b);
        // Normally the browser's left edge meets the right edge of Favorites; if it would not fit
        // there, its right edge sits on the screen edge instead. With Favorites at left 3000 and
        // width 6000, the browser belongs at 9000. At a width of 7000 it would end at 16000, so on
        // a screen 15360 wide it is moved to end at 15360.
        const bool beside = qRound(rect.left) == qRound(fav.left + fav.width);
        const bool pushedBack = qRound(rect.left + rect.width) == qRound(Twips::ScreenWidth());
        QVERIFY2(beside || pushedBack, "not beside the Favorites window");
    }

    void closeRemembersTheFolderButTheCloseBoxDoesNot()
    {
        start();
        frmBrowse* b = open();
        pickDrive(b, native(m_volumeB->path()));
        QCOMPARE(b->FolderPath(), native(m_volumeB->path()));
        QCOMPARE(fileNames(b), QStringList{u"Root Song.mp3"_s});
        pickFolder(b, {u"Songs"_s});
        QCOMPARE(b->FolderPath(), native(m_volumeB->filePath(u"Songs"_s)));
        // Songs holds only the folder Pop, whose song must not show up here: the list covers one
        // folder, not those below it.
        QVERIFY(fileNames(b).isEmpty());
        QTest::mouseClick(b->cmdCancel, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.browse);
        QCOMPARE(m_run->ini(u"BrowseDef"_s, u"LastBrowseDrive"_s), native(m_volumeB->path()));
        QCOMPARE(m_run->ini(u"BrowseDef"_s, u"LastBrowseFolder"_s),
                 native(m_volumeB->filePath(u"Songs"_s)));

        b = open();
        QCOMPARE(b->DriveText(), native(m_volumeB->path()));
        QCOMPARE(b->FolderPath(), native(m_volumeB->filePath(u"Songs"_s)));
        pickFolder(b, {u"Songs"_s, u"Pop"_s});
        QCOMPARE(fileNames(b), QStringList{u"Pop Song.mp3"_s});
        // Comparing the whole file proves that the close box changes no setting at all, not just
        // the two browse keys.
        const QByteArray settings = ReadWholeFile(m_run->state.SettingsFile());
        closeBox(b);
        QCOMPARE(ReadWholeFile(m_run->state.SettingsFile()), settings);

        b = open();
        // Still Songs, the folder saved by the Close button, although Pop was open when the close
        // box was used.
        QCOMPARE(b->FolderPath(), native(m_volumeB->filePath(u"Songs"_s)));
    }

    void aRememberedPlaceThatIsGoneFallsBack_data()
    {
        // Qt Test runs this function before init() makes the folders for a row, so the rows write
        // B for volume B and the test fills in the real path.
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("folder");
        QTest::addRow("folder gone") << u"B"_s << u"B/Gone"_s;
        QTest::addRow("drive gone") << u"/no-such-volume"_s << QString();
        QTest::addRow("folder on no drive") << u"B"_s << u"/no-such-volume/Songs"_s;
    }

    void aRememberedPlaceThatIsGoneFallsBack()
    {
        QFETCH(QString, drive);
        QFETCH(QString, folder);
        drive.replace(u"B"_s, m_volumeB->path());
        // "B/Gone" becomes Gone inside volume B; a folder without "B/" stays as it is.
        folder.replace(u"B/"_s, m_volumeB->path() + u'/');
        start("[BrowseDef]\r\nLastBrowseDrive=" + drive.toUtf8() + "\r\nLastBrowseFolder="
              + folder.toUtf8() + "\r\n");
        frmBrowse* b = open();
        // Drive and folder fall back together: even where volume B still exists, the browser goes
        // to home on volume A, and without a message.
        QCOMPARE(b->DriveText(), native(m_volumeA->path()));
        QCOMPARE(b->FolderPath(), native(home()));
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
    }

    void addingFromAFolderAndFromAVolumeRoot()
    {
        start();
        frmBrowse* b = open();
        frmFavorites* favorites = m_run->context.favorites;

        clickFile(b, u"b song.MP3"_s);
        QCOMPARE(b->Label1->text(), u"b song.MP3"_s);
        // Selecting a file moves the focus to Add, possibly only once events have been handled,
        // hence the wait.
        QTRY_VERIFY(b->cmdAdd->hasFocus());
        QTest::mouseClick(b->cmdAdd, Qt::LeftButton);
        const QString first = home() + u"/b song.MP3"_s; // the real path, letter case kept
        QCOMPARE(ReadFavoriteLines(favoritesFile()), QStringList{first});
        QCOMPARE(m_run->fakes.beep.count, 1);
        QCOMPARE(favorites->RowCount(), 1);
        // The title is the file name without its extension, in whatever letter case that is
        // written.
        QCOMPARE(favorites->Rows().constFirst().Title, u"b song"_s);

        // The same file again: two favourites. Enter adds as well.
        b->File1->setFocus();
        QTest::keyClick(b->File1, Qt::Key_Return);
        QCOMPARE(ReadFavoriteLines(favoritesFile()), (QStringList{first, first}));

        // From a volume's root folder: one separator between root and name.
        pickDrive(b, native(m_volumeB->path()));
        const QListWidgetItem* root = b->File1->item(0);
        // The single click must only select and the double click must add once; together they
        // account for just one new line in the file.
        QTest::mouseClick(b->File1->viewport(), Qt::LeftButton, {}, b->File1->visualItemRect(root).center());
        QTest::mouseDClick(b->File1->viewport(), Qt::LeftButton, {}, b->File1->visualItemRect(root).center());
        const QString rootSong = m_volumeB->path() + u"/Root Song.mp3"_s;
        QCOMPARE(ReadFavoriteLines(favoritesFile()), (QStringList{first, first, rootSong}));
        QCOMPARE(favorites->RowCount(), 3);
        QCOMPARE(favorites->lblCount->text(), u"3 songs in your Favorites"_s);
    }

    void withNoFileSelectedNothingIsAdded()
    {
        start();
        frmBrowse* b = open();
        QTest::mouseClick(b->cmdAdd, Qt::LeftButton);
        QVERIFY(ReadFavoriteLines(favoritesFile()).isEmpty());
        QCOMPARE(m_run->fakes.beep.count, 0);
        // With nothing selected there is nothing to drag, so the result is null.
        QCOMPARE(b->DragMimeData(), nullptr);
        // The follow-up reads the list again: a song saved meanwhile shows.
        touch(home() + u"/d new.mp3"_s);
        QTest::mouseClick(b->cmdAdd, Qt::LeftButton);
        // "d new.mp3" sorts after "c.Mp3", so it appears last once the list has been read again.
        QCOMPARE(fileNames(b).last(), u"d new.mp3"_s);
    }

    void addingReportsWhatFails()
    {
        start();
        frmBrowse* b = open();
        clickFile(b, u"c.Mp3"_s);
        // Removed behind the browser's back: the list still shows the file and has it selected
        // when Add is clicked.
        QFile::remove(home() + u"/c.Mp3"_s);
        QTest::mouseClick(b->cmdAdd, Qt::LeftButton);
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QVERIFY(m_run->fakes.messages.shown[0].text.startsWith(u"The song could not be found:"_s));
        QVERIFY(!fileNames(b).contains(u"c.Mp3"_s)); // gone from the list too

        clickFile(b, u"A song.mp3"_s);
        const QString blocker = m_volumeB->filePath(u"not-a-folder"_s);
        touch(blocker);
        const QString dataFolder = m_run->state.DataFolder;
        // A plain file is used as the data folder, so no file can be created beneath it, whatever
        // the user's permissions. The real folder is put back right after the click, before any
        // check can end the test.
        m_run->state.DataFolder = blocker + u'/';
        QTest::mouseClick(b->cmdAdd, Qt::LeftButton);
        m_run->state.DataFolder = dataFolder;
        QCOMPARE(m_run->fakes.messages.shown.size(), 2);
        QCOMPARE(m_run->fakes.messages.shown[1].title, u"Favorites"_s);
        QVERIFY(m_run->fakes.messages.shown[1].text.startsWith(
            u"The song could not be added to the Favorites:"_s));
        // Neither failure may leave a row in the window, since nothing was written to the
        // favorites file.
        QCOMPARE(m_run->context.favorites->RowCount(), 0); // no row without a line
    }

    void onlyLowerCaseLettersAreTyped()
    {
        for (const QString& name : {u"apple.mp3"_s, u"Banana.mp3"_s, u"1 two.mp3"_s, u" space.mp3"_s})
            touch(home() + u"/Music/"_s + name);
        start();
        frmBrowse* b = open();
        pickFolder(b, {u"home"_s, u"user"_s, u"Music"_s});
        QCOMPARE(fileNames(b), (QStringList{u" space.mp3"_s, u"1 two.mp3"_s, u"apple.mp3"_s,
                                            u"Banana.mp3"_s}));
        b->File1->setFocus();
        // Row 2 is apple.mp3. Each key typed next has another row it could jump to: B has
        // Banana.mp3, 1 has "1 two.mp3" and the space has " space.mp3".
        b->File1->setCurrentRow(2);
        // Upper-case letters, digits and spaces do nothing.
        QTest::keyClicks(b->File1, u"B1 "_s);
        QCOMPARE(b->File1->currentRow(), 2);
        // Item views join keys typed in quick succession into one search text. Waiting past that
        // interval makes the 'b' start a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(b->File1, 'b');
        QCOMPARE(b->File1->currentItem()->text(), u"Banana.mp3"_s);
        QCOMPARE(b->Label1->text(), u"Banana.mp3"_s);
        // The same in the folder tree.
        b->Dir1->setFocus();
        QTreeWidgetItem* before = b->Dir1->currentItem();
        // The tree has a folder "home" that an accepted H could match, so an unchanged current
        // item shows the key was ignored.
        QTest::keyClick(b->Dir1, 'H');
        QCOMPARE(b->Dir1->currentItem(), before);
    }

    void aDriveThatCannotBeRead()
    {
        start();
        // Added after the run has started but before the browser opens; the count of 3 shows that
        // the drives are read by then.
        m_run->fakes.drives.roots.append(u"/no-such-volume"_s);
        frmBrowse* b = open();
        QCOMPARE(b->Drive1->count(), 3);
        pickDrive(b, u"/no-such-volume"_s);
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(m_run->fakes.messages.shown[0].title, u"Folder/Drive Error"_s);
        // After the one message, drive and folder are back where they were before the failed
        // choice.
        QCOMPARE(b->DriveText(), native(m_volumeA->path()));
        QCOMPARE(b->FolderPath(), native(home()));
    }

    void draggingAFileOut()
    {
        start();
        frmBrowse* b = open();
        clickFile(b, u"A song.mp3"_s);
        // The caller owns the returned data, so the test holds it in a unique_ptr.
        std::unique_ptr<QMimeData> data(b->DragMimeData());
        QVERIFY(data);
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(home() + u"/A song.mp3"_s)});
    }

    void namesThatAreNotUtf8AreListedAndAdded()
    {
        // A folder and a song named in Latin-1, made by their bytes.
        const QByteArray folder = QFile::encodeName(home()) + "/Caf\xe9";
        // Made with the system calls because a lone byte 0xE9 is not valid UTF-8, and these calls
        // take the bytes unchanged.
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        // A hex escape runs on through any hex digits that follow; here 'j' and '.' end the
        // escapes. A name with a letter from a to f in that place would need a split string.
        const QByteArray song = folder + "/D\xe9j\xe0.mp3";
        const int fd = ::open(song.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        start();
        frmBrowse* b = open();
        // Each byte that cannot be decoded is shown as one replacement character, so both names
        // are looked up in that form.
        const QChar bad = QChar::ReplacementCharacter;
        pickFolder(b, {u"home"_s, u"user"_s, u"Caf"_s + bad});
        QCOMPARE(fileNames(b), QStringList{u"D"_s + bad + u"j"_s + bad + u".mp3"_s});
        clickFile(b, u"D"_s + bad + u"j"_s + bad + u".mp3"_s);
        std::unique_ptr<QMimeData> data(b->DragMimeData());
        QVERIFY(data);
        // The URL must carry the original bytes, 0xE9 as %E9 and 0xE0 as %E0, not the encoding of
        // the replacement character. Slashes in the home path are left unescaped.
        QCOMPARE(data->urls().constFirst().toEncoded(),
                 "file://" + QFile::encodeName(home()).toPercentEncoding("/") + "/Caf%E9/D%E9j%E0.mp3");
        QTest::mouseClick(b->cmdAdd, Qt::LeftButton);
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        // Written as the URL of its bytes, which players read (VLC skips the plain bytes).
        QCOMPARE(ReadWholeFile(favoritesFile()),
                 "file://" + QFile::encodeName(home()).toPercentEncoding("/") + "/Caf%E9/D%E9j%E0.mp3\r\n");
        // The title has lost the original bytes, but the stored path must still give them back
        // exactly, or the song could not be found again.
        QCOMPARE(PathToBytes(m_run->context.favorites->Rows().constFirst().FullPath()), song);
        QCOMPARE(m_run->context.favorites->Rows().constFirst().Title,
                 u"D"_s + bad + u"j"_s + bad);
    }

    void keptOnTheScreen()
    {
        start();
        m_run->action(u"submnuEditFav"_s)->trigger();
        frmFavorites* favorites = m_run->context.favorites;
        // The Favorites window far right and low: the browser would open off the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Half of the Favorites window hangs over the right edge. On a screen with right edge 1919
        // and a window 600 wide, it starts at 1619 and ends near 2219, which is where the browser
        // would begin.
        favorites->move(screen.right() - favorites->frameGeometry().width() / 2,
                        screen.bottom() - 20);
        frmBrowse* b = open();
        QVERIFY(b);
        const QRect r = b->frameGeometry();
        // One pixel of slack is allowed on each side checked; only the right and bottom edges
        // matter for this position.
        QVERIFY2(r.right() <= screen.right() + 1 && r.bottom() <= screen.bottom() + 1,
                 qPrintable(u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }
};

SH_UI_TEST(tst_frmBrowse)
#include "tst_browse.moc"
