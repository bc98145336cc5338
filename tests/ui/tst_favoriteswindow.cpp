/*
 * Drives the Favorites window with mouse, keyboard, drop and menu events, then compares the rows
 * it shows, the bytes of the favourites file and what the fakes recorded. A test calls start,
 * which writes the file before the program runs, and then open, which needs that run; cleanup ends
 * the run before the next init replaces the folders. Removing or clearing rows in the window
 * leaves the file alone until a later save, while moves, sorts and drops write at once, so many
 * tests read the file both before and after a save. Helpers count rows from 0, but SelectedIndex
 * counts from 1 and uses 0 for no remembered row.
 */
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "support/testfiles.h"
#include "ui/favoriterows.h"
#include "ui/frmbrowse.h"
#include "ui/frmfavorites.h"
#include "ui/frmresults.h"
#include "ui/frmtag.h"
#include "ui/picturebutton.h"
#include "ui/twips.h"
#include "support/uirun.h"
#include "support/uitests.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Holds the whole message, although droppingFiles matches it as a prefix; its last sentence also
// meets that test's separate check on how the message ends.
const QString kNotMp3Text = u"The file is not an MP3 file.\r\n\r\nAction was Cancelled."_s;

/** The rows the list shows. */
int shownRows(const frmFavorites* f)
{
    // Asks the model rather than the view, so rows scrolled out of sight are counted too.
    return f->ListView2->model()->rowCount();
}

/** The text the list shows in row (0-based) and column (0 Title, 1 Path). */
QString cell(const frmFavorites* f, int row, int column)
{
    return f->ListView2->model()->index(row, column).data().toString();
}

// Reads from top to bottom, so comparing the result with a list checks the order of the rows as
// well as their text. An empty list view gives an empty list.
QStringList column(const frmFavorites* f, int column)
{
    QStringList out;
    for (int i = 0; i < shownRows(f); ++i)
        out.append(cell(f, i, column));
    return out;
}

// For a song with a folder the title is the file name without folder and ending, so
// ".../Music/rock/apple.MP3" reads "apple".
QStringList titles(const frmFavorites* f)
{
    return column(f, 0);
}

// Folders come with their closing slash, and a line without a folder gives an empty string.
QStringList paths(const frmFavorites* f)
{
    return column(f, 1);
}

/** The middle of row (0-based) on the list's viewport. */
QPoint rowCentre(const frmFavorites* f, int row)
{
    // visualRect answers in viewport coordinates, which is why the mouse events built from it go
    // to the viewport. The row has to be scrolled into view for a click at this point to reach it.
    return f->ListView2->visualRect(f->ListView2->model()->index(row, 0)).center();
}

/** Presses (and releases) a mouse button on row (0-based) of the list. */
void clickRow(frmFavorites* f, int row, Qt::MouseButton button = Qt::LeftButton)
{
    // A failed check leaves only this helper: the calling test is marked as failed but runs on.
    QVERIFY(row < shownRows(f));
    QTest::mouseClick(f->ListView2->viewport(), button, {}, rowCentre(f, row));
}

/** Drags data over the list and drops it there, as the system delivers a drop. */
void dropOn(frmFavorites* f, QMimeData* data)
{
    // The viewport, not the view around it, is the widget that receives mouse and drop events in a
    // Qt item view.
    QWidget* target = f->ListView2->viewport();
    // The enter event has to come first, because Qt hands a drop only to a widget that accepted
    // the drag as it entered. Both events merely borrow data, so it must outlive the two calls.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Keeps the order of the files, which matters because the window looks at the first one: a.mp3,
// b.mp3, c.mp3 adds a.mp3 alone.
QMimeData* filesData(const QStringList& files)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    return data;
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, and once per row for a test that has
// a matching _data function, so no run or folder is shared between tests.
class tst_frmFavorites : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // Kept apart from the data folder, which holds the favourites file and Settings.ini. Songs are
    // mostly just names here: a test that needs a real file creates it with touch.
    std::unique_ptr<QTemporaryDir> m_music;
    // Declared after the folders, so that it is destroyed before them and the program never
    // outlives the files it uses.
    std::unique_ptr<Run> m_run;

    // The file the program itself reads and writes. Tests also change it directly to play the part
    // of another program.
    QString favoritesFile() const { return m_data->filePath(u"PlayList1.m3u"_s); }
    QByteArray fileBytes() const { return ReadWholeFile(favoritesFile()); }
    QString song(const QString& relative) const { return m_music->filePath(relative); }

    /** Starts the program with the favourites file holding data (not written when null). */
    frmMain& start(const QByteArray& favorites = QByteArray(), const QByteArray& settings = {})
    {
        // Tests for null, not for empty: a null array leaves the file missing, while an empty but
        // non-null one would create a file of zero bytes. Writing comes before the run is made, so
        // the program finds the file in place.
        if (!favorites.isNull())
            writeBytes(favoritesFile(), favorites);
        m_run = welcomedRun(*m_data, settings);
        return m_run->start();
    }
    /** Opens the Favorites window as the main window's Edit Favorites entry does. */
    frmFavorites* open()
    {
        // Goes through the menu action, so the wiring from the main window is tested as well. It
        // can be called again after the window has closed and then gives a new window.
        m_run->action(u"submnuEditFav"_s)->trigger();
        frmFavorites* f = m_run->context.favorites;
        // Clicks are aimed at row rectangles, which need a window that is laid out and on screen.
        // A slow display only causes a warning, and a null f skips the wait and is returned to the
        // test.
        if (f && !QTest::qWaitForWindowExposed(f))
            qWarning("Favorites window not exposed");
        return f;
    }
    /** Three songs, in the file in this order: Zebra, apple, Mango (with real letter case). */
    QByteArray threeSongs() const
    {
        // The names are chosen so that file order, A-Z order and Z-A order all differ, and so that
        // the upper-case ".MP3" shows whether a path keeps its letter case.
        return (song(u"Music/Pop/Zebra.mp3"_s) + u"\r\n"_s + song(u"Music/rock/apple.MP3"_s)
                + u"\r\n"_s + song(u"Music/Pop/Mango.mp3"_s) + u"\r\n"_s)
            .toUtf8();
    }

private Q_SLOTS:
    void init()
    {
        // Replacing the pointers deletes the previous test's folders, which is possible because
        // cleanup has already ended the run that used them.
        m_data = std::make_unique<QTemporaryDir>();
        m_music = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_music->path()).mkpath(u"Music/Pop"_s));
        QVERIFY(QDir(m_music->path()).mkpath(u"Music/rock"_s));
    }
    void cleanup() { m_run.reset(); }

    void opensWithItsRowsAndControls()
    {
        // Duplicates stay, blank lines give no rows, a line without a folder is shown whole.
        const QByteArray data = "\r\n" + song(u"Music/Pop/Song.mp3"_s).toUtf8() + "\r\n\r\n"
                                + song(u"Music/Pop/Song.mp3"_s).toUtf8() + "\nLoose.mp3\r";
        // CR LF, LF and a lone CR all end a line here. The data therefore splits into blank, Song,
        // blank, Song and Loose.mp3, which makes three rows.
        start(data);
        frmFavorites* f = open();
        QVERIFY(f);
        QCOMPARE(f->objectName(), u"frmFavorites"_s);
        QCOMPARE(f->windowTitle(), u"Favorites"_s);
        QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f->ListView2->model()->headerData(0, Qt::Horizontal).toString(), u"Title"_s);
        QCOMPARE(f->ListView2->model()->headerData(1, Qt::Horizontal).toString(), u"Path"_s);
        QCOMPARE(titles(f), (QStringList{u"Song"_s, u"Song"_s, u"Loose.mp3"_s}));
        const QString folder = song(u"Music/Pop/"_s);
        QCOMPARE(paths(f), (QStringList{folder, folder, QString()}));
        QCOMPARE(f->lblCount->text(), u"3 songs in your Favorites"_s);
        QCOMPARE(f->lblTitle->text(), u"Favorites"_s);
        QCOMPARE(f->lblRandom->text(), u"Set to Play Random"_s);
        QCOMPARE(f->lblClear->text(), u"Clear Favorites"_s);
        QCOMPARE(f->lblRefresh->text(), u"Refresh List"_s);
        QCOMPARE(f->chkRandom->toolTip(), u"Play Random"_s);
        QCOMPARE(f->chkClearFav->toolTip(), u"Clear Favorites"_s);
        QCOMPARE(f->chkRefresh->toolTip(), u"Refresh List"_s);
        QCOMPARE(f->picClose->toolTip(), u"Close Favorites"_s);
        QCOMPARE(f->picBrowse->toolTip(), u"Browse to add songs"_s);
        // 0 means that no row is remembered: opening the window does not choose the first row for
        // the user.
        QCOMPARE(f->SelectedIndex(), 0);

        QStringList entries;
        // Turns the menu into one list, with "-" for a separator and name=text for an entry, so a
        // single comparison covers order, wording and object names. The names matter because other
        // tests look the actions up by them.
        for (QAction* a : f->mnuFavorites->actions())
            entries.append(a->isSeparator() ? u"-"_s : a->objectName() + u'=' + a->text());
        QCOMPARE(entries, (QStringList{u"mnuPlay=Play Song"_s, u"mnuDelete=Remove Song"_s,
                                       u"mnuMoveToTop=Move to Top"_s, u"mnuMoveToLast=Move to Last"_s,
                                       u"-"_s, u"mnuPlayAll=Play All (in order)"_s,
                                       u"mnuPlayAllRandom=Play All (random)"_s, u"-"_s,
                                       u"mnuSortAZ=Sort A-Z"_s, u"mnuSortZA=Sort Z-A"_s, u"-"_s,
                                       u"mnuEditTag=&Tag and File Info..."_s}));

        // One window: Edit Favorites and the tray's View Favorites show the same one.
        m_run->action(u"traymnuViewFav"_s)->trigger();
        QCOMPARE(m_run->context.favorites.data(), f);
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Counts by object name among all top-level widgets, because the context pointer alone
        // could not reveal a second window standing beside the first.
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget* w) { return w->objectName() == u"frmFavorites"; }),
                 1);

        // Closing with nothing changed leaves the file exactly as it was.
        f->close();
        QCOMPARE(fileBytes(), data);
    }

    void theMainWindowsButtonOpensIt()
    {
        frmMain& main = start(threeSongs());
        // Taken before the click, since the button changes colour while it flashes and must end
        // with the colour it had.
        const QColor designed = main.picEditFav->BackColor();
        QTest::mouseClick(main.picEditFav, Qt::LeftButton);
        // The fake records the pause length the click asked for: one flash, one entry of 200.
        QCOMPARE(m_run->fakes.pauses.pauses, QList<int>{200});
        QVERIFY(m_run->context.favorites);
        QVERIFY(m_run->context.favorites->isVisible());
        QCOMPARE(main.picEditFav->BackColor(), designed);
    }

    void aMissingFileIsCreatedEmpty()
    {
        // No argument means a null array, so no file is written. The next check shows that
        // starting the program does not create it either; opening the window does.
        start();
        QVERIFY(!QFileInfo::exists(favoritesFile()));
        frmFavorites* f = open();
        QVERIFY(QFileInfo(favoritesFile()).isFile());
        QCOMPARE(f->lblCount->text(), u"0 songs in your Favorites"_s);
    }

    void rowCommandsNeedARememberedRow()
    {
        start(threeSongs());
        frmFavorites* f = open();
        const QByteArray before = fileBytes();
        const QStringList shown = titles(f);
        // Runs the commands that work on the remembered row and checks that rows, file, shell and
        // tag editor are untouched. The checks return from the lambda only, not from the test
        // around it.
        auto tryEverything = [&] {
            for (const QString& name : {u"mnuPlay"_s, u"mnuDelete"_s, u"mnuMoveToTop"_s,
                                        u"mnuMoveToLast"_s, u"mnuEditTag"_s})
                f->findChild<QAction*>(name)->trigger();
            QTest::keyClick(f->ListView2, Qt::Key_Delete);
            QCOMPARE(f->DragMimeData(), nullptr);
            QCOMPARE(titles(f), shown);
            QCOMPARE(fileBytes(), before);
            QVERIFY(m_run->fakes.shell.calls.isEmpty());
            QVERIFY(!m_run->context.tag);
        };
        tryEverything(); // right after opening

        // A click remembers the row; removing it forgets it again.
        clickRow(f, 1);
        // Row 1 counted from 0 is index 2 counted from 1.
        QCOMPARE(f->SelectedIndex(), 2);
        // The full path comes back with its ".MP3" in capitals, although the title column shows
        // only "apple".
        QCOMPARE(f->SelectedSong(), song(u"Music/rock/apple.MP3"_s));
        QTest::keyClick(f->ListView2, Qt::Key_Delete);
        QCOMPARE(titles(f), (QStringList{u"Zebra"_s, u"Mango"_s}));
        QCOMPARE(f->lblCount->text(), u"2 songs in your Favorites"_s);
        // Forgetting the row protects Mango, which has just moved into the place of the removed
        // song: a repeated Delete must not take it as well.
        QCOMPARE(f->SelectedIndex(), 0);
        QTest::keyClick(f->ListView2, Qt::Key_Delete); // the row that moved up stays
        QCOMPARE(titles(f), (QStringList{u"Zebra"_s, u"Mango"_s}));
        QCOMPARE(fileBytes(), before); // rows only, until they are saved

        // After a sort nothing is remembered either.
        clickRow(f, 0);
        // Zebra was clicked in row 0, but the sort puts Mango there. Were the position still
        // remembered, the Remove Song below would delete a song the user never chose.
        f->mnuSortAZ->trigger();
        QCOMPARE(f->SelectedIndex(), 0);
        f->mnuDelete->trigger();
        QCOMPARE(titles(f), (QStringList{u"Mango"_s, u"Zebra"_s}));
    }

    // The menu entry has to follow the same course as the Delete key: the row goes at once, and
    // the file keeps all three songs until the window saves.
    void removeSongByMenu()
    {
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 0);
        f->mnuDelete->trigger();
        QCOMPARE(titles(f), (QStringList{u"apple"_s, u"Mango"_s}));
        QCOMPARE(f->lblCount->text(), u"2 songs in your Favorites"_s);
        QCOMPARE(fileBytes(), threeSongs());
        f->close(); // saved as it closes
        QCOMPARE(fileBytes(), (song(u"Music/rock/apple.MP3"_s) + u"\r\n"_s
                               + song(u"Music/Pop/Mango.mp3"_s) + u"\r\n"_s)
                                  .toUtf8());
    }

    void moveToTopAndLastRewriteTheFile()
    {
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 2);
        f->mnuMoveToTop->trigger();
        QCOMPARE(titles(f), (QStringList{u"Mango"_s, u"Zebra"_s, u"apple"_s}));
        // The move forgets the remembered row, so a second move needs a new click.
        QCOMPARE(f->SelectedIndex(), 0);
        // The file has the new order, every path as it really is (not in capitals).
        const QString mango = song(u"Music/Pop/Mango.mp3"_s);
        const QString zebra = song(u"Music/Pop/Zebra.mp3"_s);
        const QString apple = song(u"Music/rock/apple.MP3"_s);
        QCOMPARE(fileBytes(), (mango + u"\r\n"_s + zebra + u"\r\n"_s + apple + u"\r\n"_s).toUtf8());
        QCOMPARE(paths(f).first(), song(u"Music/Pop/"_s));

        // Mango now stands in row 0 and is clicked there again; moving it last carries it past
        // both Zebra and apple.
        clickRow(f, 0);
        f->mnuMoveToLast->trigger();
        QCOMPARE(titles(f), (QStringList{u"Zebra"_s, u"apple"_s, u"Mango"_s}));
        QCOMPARE(fileBytes(), (zebra + u"\r\n"_s + apple + u"\r\n"_s + mango + u"\r\n"_s).toUtf8());
    }

    void sortsWriteTheNewOrder()
    {
        start(threeSongs());
        frmFavorites* f = open();
        // The order ignores letter case. By plain character codes M (77) and Z (90) come before a
        // (97), which would give Mango, Zebra, apple.
        f->mnuSortAZ->trigger();
        QCOMPARE(titles(f), (QStringList{u"apple"_s, u"Mango"_s, u"Zebra"_s}));
        // The first path is enough to show that the file was rewritten, because it began with
        // Zebra before the sort. The Z-A check below works the same way, as the file then begins
        // with apple.
        QVERIFY(fileBytes().startsWith(song(u"Music/rock/apple.MP3"_s).toUtf8()));
        f->mnuSortZA->trigger();
        QCOMPARE(titles(f), (QStringList{u"Zebra"_s, u"Mango"_s, u"apple"_s}));
        QVERIFY(fileBytes().startsWith(song(u"Music/Pop/Zebra.mp3"_s).toUtf8()));
    }

    void playing()
    {
        // Adds a fourth row that is no MP3, to be refused by Play Song and later removed.
        const QByteArray data = threeSongs() + song(u"Music/Pop/Sound.wav"_s).toUtf8() + "\r\n";
        start(data);
        frmFavorites* f = open();
        RecordingShell& shell = m_run->fakes.shell;

        clickRow(f, 1);
        f->mnuPlay->trigger();
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.calls[0], qMakePair(u"Open"_s, song(u"Music/rock/apple.MP3"_s)));

        // A double-click plays the row it clicks.
        // As the system delivers it: a click, then a second press that is a double-click.
        const QPoint at = rowCentre(f, 2);
        QTest::mouseClick(f->ListView2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->ListView2->viewport(), Qt::LeftButton, {}, at);
        // Exactly one more call: the click that opens the double-click must not play the song by
        // itself.
        QCOMPARE(shell.calls.size(), 2);
        QCOMPARE(shell.calls[1].second, song(u"Music/Pop/Mango.mp3"_s));

        // A favourite whose name does not end in ".mp3" is not played.
        clickRow(f, 3);
        f->mnuPlay->trigger();
        QCOMPARE(shell.calls.size(), 2);

        // Play All writes the rows as shown first, then plays the file.
        clickRow(f, 3);
        QTest::keyClick(f->ListView2, Qt::Key_Delete);
        f->mnuPlayAll->trigger();
        QCOMPARE(shell.calls.size(), 3);
        QCOMPARE(shell.calls[2], qMakePair(u"Open"_s, favoritesFile()));
        QCOMPARE(fileBytes(), threeSongs());
        // Random play writes a second file and leaves the user's order alone. The order in it is
        // not fixed, so only its number of lines is checked.
        f->mnuPlayAllRandom->trigger();
        QCOMPARE(shell.calls.size(), 4);
        QCOMPARE(shell.calls[3].second, m_data->filePath(u"Playlist1r.m3u"_s));
        QCOMPARE(ReadFavoriteLines(m_data->filePath(u"Playlist1r.m3u"_s)).size(), 3);
    }

    void theKeyboardMovesTheRememberedRow()
    {
        start(threeSongs());
        frmFavorites* f = open();
        // The index goes 1 by the click, 2 by Down, 3 by End and back to 2 by Up, so the Delete
        // that follows removes apple and not the row that was clicked.
        clickRow(f, 0);
        QTest::keyClick(f->ListView2, Qt::Key_Down);
        QCOMPARE(f->SelectedIndex(), 2);
        QCOMPARE(f->SelectedSong(), song(u"Music/rock/apple.MP3"_s));
        QTest::keyClick(f->ListView2, Qt::Key_End);
        QCOMPARE(f->SelectedIndex(), 3);
        QTest::keyClick(f->ListView2, Qt::Key_Up);
        QCOMPARE(f->SelectedIndex(), 2);
        QTest::keyClick(f->ListView2, Qt::Key_Delete); // the row the keys chose
        QCOMPARE(titles(f), (QStringList{u"Zebra"_s, u"Mango"_s}));
        QCOMPARE(f->lblCount->text(), u"2 songs in your Favorites"_s);
    }

    void anUnchangedListWritesNothing()
    {
        // Another program rewrites the file while the window shows it: closing
        // the window, whose rows nobody changed, leaves that program's file.
        start(threeSongs());
        frmFavorites* f = open();
        // Shares no line with the rows on show, so a save by the closing window would be noticed
        // at once.
        const QByteArray other = "#EXTM3U\n" + song(u"Music/Pop/Other.mp3"_s).toUtf8() + "\n";
        writeBytes(favoritesFile(), other);
        f->close();
        // The pointer may clear only after pending events have been handled, so the check polls
        // instead of looking once.
        QTRY_VERIFY(!m_run->context.favorites);
        QCOMPARE(fileBytes(), other);
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
    }

    void rightClickShowsTheMenuForThatRow()
    {
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 2, Qt::RightButton);
        // The right button remembers the row just as the left one does; otherwise the menu's
        // commands would act on an earlier row or on none.
        QCOMPARE(f->SelectedIndex(), 3);
        QTRY_VERIFY(f->mnuFavorites->isVisible());
        // An open popup takes mouse and keyboard input, so it is put away before the test ends.
        f->mnuFavorites->hide();
    }

    void draggingARowOut()
    {
        touch(song(u"Music/rock/apple.MP3"_s)); // only a file is dragged
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 1);
        // The caller owns the returned data, and the smart pointer frees it even when a check
        // below fails.
        std::unique_ptr<QMimeData> data(f->DragMimeData());
        QVERIFY(data);
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(song(u"Music/rock/apple.MP3"_s))});
    }

    void droppingFiles_data()
    {
        QTest::addColumn<QStringList>("dropped"); // relative to the music folder
        // Doubles as the switch in droppingFiles: an empty name selects the checks for a refused
        // drop, any other name those for an added song.
        QTest::addColumn<QString>("added");       // empty: nothing is added
        QTest::addColumn<QString>("message");     // start of the message; empty: none
        QTest::addRow("three songs") << QStringList{u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s} << u"a.mp3"_s
                                     << QString();
        // The ending is compared without regard to letter case, and the name is stored as it was
        // dropped.
        QTest::addRow("upper-case name") << QStringList{u"LOUD.MP3"_s} << u"LOUD.MP3"_s << QString();
        // The first file decides for the whole drop: the song behind the wav is not added either.
        QTest::addRow("a wav first") << QStringList{u"sound.wav"_s, u"a.mp3"_s} << QString()
                                     << kNotMp3Text;
        QTest::addRow("a folder") << QStringList{u"Music"_s} << QString() << kNotMp3Text;
        // The name alone would pass as a song, so this row shows that folders are refused by what
        // they are.
        QTest::addRow("a folder named like a song")
            << QStringList{u"Album.mp3"_s} << QString() << kNotMp3Text;
        // The name ends in ".mp3" and gets past the check on the ending; what fails is the look
        // for the file, which has a message of its own.
        QTest::addRow("a file that vanished")
            << QStringList{u"gone.mp3"_s} << QString() << u"The file could not be found:"_s;
    }

    void droppingFiles()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, added);
        QFETCH(QString, message);
        // Creates the droppable files afresh for each data row. gone.mp3 is left out on purpose,
        // and Album.mp3 is made as a folder below.
        for (const QString& name : {u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s, u"LOUD.MP3"_s, u"sound.wav"_s})
            touch(song(name));
        QVERIFY(QDir(m_music->path()).mkdir(u"Album.mp3"_s));
        start(threeSongs());
        frmFavorites* f = open();
        QStringList files;
        for (const QString& name : dropped)
            files.append(song(name));
        dropOn(f, filesData(files));

        const QList<ShownMessage>& shown = m_run->fakes.messages.shown;
        if (added.isEmpty()) {
            QCOMPARE(titles(f).size(), 3);
            QCOMPARE(fileBytes(), threeSongs());
            // The beep confirms an added song, so a refused drop stays silent and shows one
            // message instead.
            QCOMPARE(m_run->fakes.beep.count, 0);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].title, u"Error"_s);
            QVERIFY2(shown[0].text.startsWith(message), qPrintable(shown[0].text));
            QVERIFY(shown[0].text.endsWith(u"Action was Cancelled."_s));
            QCOMPARE(shown[0].icon, MsgIcon::None);
        } else {
            QVERIFY(shown.isEmpty());
            QCOMPARE(m_run->fakes.beep.count, 1);
            QCOMPARE(titles(f).size(), 4);
            // chopped(4) takes off the ending, whatever its letter case: "LOUD.MP3" gives the
            // title "LOUD".
            QCOMPARE(titles(f).last(), added.chopped(4));
            // The drop is in the file straight away as one more line behind the old ones, without
            // waiting for the window to save.
            QCOMPARE(fileBytes(), threeSongs() + song(added).toUtf8() + "\r\n");
            QCOMPARE(f->lblCount->text(), u"4 songs in your Favorites"_s);
        }
    }

    void dropsWithoutFilesDoNothing()
    {
        start(threeSongs());
        frmFavorites* f = open();
        auto* text = new QMimeData;
        text->setText(u"/music/a.mp3"_s);
        dropOn(f, text);
        // Calls the handler directly, because a drag refused on entering would never reach it as
        // an event. The handler itself has to cope with data that holds no files, and below with a
        // null pointer.
        f->DropOnList(text);
        auto* web = new QMimeData;
        // A web address is a URL but names no local file, even though it ends in ".mp3".
        web->setUrls({QUrl(u"https://example.org/a.mp3"_s)});
        dropOn(f, web);
        f->DropOnList(nullptr);
        QCOMPARE(titles(f).size(), 3);
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        delete text;
        delete web;
    }

    void clearThenClose()
    {
        start(threeSongs());
        frmFavorites* f = open();
        QTest::mouseClick(f->chkClearFav, Qt::LeftButton);
        // The check box serves as a push button and takes its tick away again, ready for the next
        // use.
        QVERIFY(!f->chkClearFav->isChecked());
        QCOMPARE(shownRows(f), 0);
        QCOMPARE(f->lblCount->text(), u"0 songs in your Favorites"_s);
        QCOMPARE(fileBytes(), threeSongs()); // until the rows are saved
        f->close();
        // The saved file exists with zero bytes; a null and an empty QByteArray compare as equal.
        QCOMPARE(fileBytes(), QByteArray());
    }

    void refreshSavesAndReloads()
    {
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 0);
        // Leaves a change that is not in the file yet. Refresh has to save before it reloads, or
        // Zebra would come back.
        QTest::keyClick(f->ListView2, Qt::Key_Delete);
        f->ListView2->setColumnWidth(0, 123); // the user's width holds
        QTest::mouseClick(f->chkRefresh, Qt::LeftButton);
        QVERIFY(!f->chkRefresh->isChecked());
        QCOMPARE(titles(f), (QStringList{u"apple"_s, u"Mango"_s}));
        QCOMPARE(f->ListView2->columnWidth(0), 123);
        QCOMPARE(fileBytes(), (song(u"Music/rock/apple.MP3"_s) + u"\r\n"_s
                               + song(u"Music/Pop/Mango.mp3"_s) + u"\r\n"_s)
                                  .toUtf8());
    }

    void randomBox()
    {
        // Ticked as the window opens when the setting in memory is "1", and written back.
        frmMain& main = start(threeSongs(), "[Settings]\r\nRandomFav=0\r\n");
        Q_UNUSED(main);
        // Memory now says "1" while Settings.ini still says 0, and this difference shows which of
        // the two the window follows when it opens.
        m_run->action(u"submnuRandom"_s)->trigger(); // in memory only
        QCOMPARE(m_run->ini(u"Settings"_s, u"RandomFav"_s), u"0"_s);
        frmFavorites* f = open();
        QVERIFY(f->chkRandom->isChecked());
        QCOMPARE(m_run->ini(u"Settings"_s, u"RandomFav"_s), u"1"_s);
        QTest::mouseClick(f->chkRandom, Qt::LeftButton);
        QCOMPARE(m_run->state.RandomFavOption, u"0"_s);
        QCOMPARE(m_run->ini(u"Settings"_s, u"RandomFav"_s), u"0"_s);
    }

    void randomBoxWarnsOnlyForTheUsersChange()
    {
        start(threeSongs(), "[Settings]\r\nRandomFav=1\r\n");
        QCOMPARE(m_run->state.RandomFavOption, u"1"_s);
        // Settings.ini cannot be written any more.
        const QString settings = m_data->filePath(u"Settings.ini"_s);
        // The file has to go first, since a folder cannot be made under a name in use. A folder of
        // that name then makes writing the settings fail.
        QVERIFY(QFile::remove(settings));
        QVERIFY(QDir().mkdir(settings));
        frmFavorites* f = open();
        QVERIFY(f->chkRandom->isChecked());
        QVERIFY(m_run->fakes.messages.shown.isEmpty()); // the tick at opening is not the user's
        QTest::mouseClick(f->chkRandom, Qt::LeftButton);
        // The choice takes effect in memory although it could not be written, which is what the
        // message tells the user.
        QCOMPARE(m_run->state.RandomFavOption, u"0"_s);
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(m_run->fakes.messages.shown[0].text,
                 u"The setting could not be written to Settings.ini.\r\nIt holds until the program ends."_s);
    }

    void otherWindowsKeepTheRowsInStep()
    {
        start(threeSongs());
        // While the window is closed only the file changes, and no window opens.
        QVERIFY(AppendFavorite(m_run->state, song(u"Music/Pop/Late.mp3"_s)));
        // Without a window both row functions have nothing to do. They do not touch the file
        // either: Late is still listed when the window opens.
        AddFavoriteRow(m_run->context, song(u"Music/Pop/Late.mp3"_s));
        ClearFavoriteRows(m_run->context);
        QVERIFY(!m_run->context.favorites);
        frmFavorites* f = open();
        QCOMPARE(titles(f).last(), u"Late"_s);

        // Adding one song from elsewhere (the Results window, the browser) while it is open.
        QVERIFY(AppendFavorite(m_run->state, song(u"Music/Pop/Later.mp3"_s)));
        // Two steps keep file and window together: AppendFavorite writes the line, AddFavoriteRow
        // only shows it. The count is three songs plus Late plus Later.
        AddFavoriteRow(m_run->context, song(u"Music/Pop/Later.mp3"_s));
        QCOMPARE(titles(f).size(), 5);
        QCOMPARE(titles(f).last(), u"Later"_s);
        QCOMPARE(f->lblCount->text(), u"5 songs in your Favorites"_s);

        // The main window's Clear Favorites empties the file and the rows at once.
        clickRow(f, 0);
        m_run->action(u"submnuClearFav"_s)->trigger();
        QCOMPARE(fileBytes(), QByteArray());
        QCOMPARE(shownRows(f), 0);
        QCOMPARE(f->lblCount->text(), u"0 songs in your Favorites"_s);
        // The row clicked before the clear no longer exists, so it must not stay remembered.
        QCOMPARE(f->SelectedIndex(), 0);
    }

    void theResultsWindowKeepsTheRowsInStep()
    {
        start(threeSongs());
        frmFavorites* f = open();
        // Puts the results straight into the shared state in place of a search. Paths and
        // ResultCount must agree and be set before the Results window is made.
        m_run->state.ResultPaths = {song(u"Music/Pop/Found one.mp3"_s), song(u"Music/Pop/Found two.mp3"_s)};
        for (const QString& found : std::as_const(m_run->state.ResultPaths))
            touch(found); // only files become favourites
        m_run->state.ResultCount = 2;
        auto* results = new frmResults(m_run->context);
        results->show();
        QVERIFY(QTest::qWaitForWindowExposed(results));
        QTreeWidgetItem* second = results->ListView1->topLevelItem(1);
        QTest::mouseClick(results->ListView1->viewport(), Qt::LeftButton, {},
                          results->ListView1->visualItemRect(second).center());
        results->findChild<QAction*>(u"mnuFavorites"_s)->trigger(); // Add to Favorites
        QCOMPARE(titles(f).last(), u"Found two"_s);
        // Adds both results although Found two is already a favourite, since duplicates are
        // allowed: 3 + 1 + 2 = 6 rows.
        results->findChild<QAction*>(u"mnuAllFavorites"_s)->trigger();
        QCOMPARE(titles(f).size(), 6);
        QCOMPARE(f->lblCount->text(), u"6 songs in your Favorites"_s);
        QCOMPARE(ReadFavoriteRows(favoritesFile()).size(), 6);
        // The box in the Results window empties the file at once, unlike the one in the Favorites
        // window, which leaves it until the rows are saved.
        QTest::mouseClick(results->chkClearFav, Qt::LeftButton);
        QCOMPARE(shownRows(f), 0);
        QCOMPARE(fileBytes(), QByteArray());
    }

    void clearCanBeUndone_data()
    {
        // Names the place the clear starts from; clearCanBeUndone branches on this text.
        QTest::addColumn<QString>("where");
        QTest::addRow("main window menu") << u"menu"_s;
        QTest::addRow("Results header") << u"results"_s;
        QTest::addRow("Favorites window") << u"window"_s;
    }

    void clearCanBeUndone()
    {
        QFETCH(QString, where);
        // The file's own bytes (LF ends, a blank line, no last line end, a
        // Latin-1 name) come back unchanged; the window's rows write as it writes them.
        const QByteArray odd = song(u"Music/Pop/Zebra.mp3"_s).toUtf8() + "\n\n"
                               + song(u"Music/rock/"_s).toUtf8() + "caf\xe9.mp3";
        const QByteArray before = where == u"window" ? threeSongs() : odd;
        start(before);
        QAction* undo = m_run->action(u"submnuUndoClearFav"_s);
        QCOMPARE(undo->text(), u"&Undo Clear Favorites"_s);
        QVERIFY(!undo->isEnabled()); // nothing to undo yet
        frmFavorites* f = open();
        const QStringList shown = titles(f);
        // The odd file has a blank line between its two songs, which gives no row, so two rows are
        // expected there and three for the plain list.
        QCOMPARE(shown.size(), where == u"window" ? 3 : 2);
        if (where == u"menu") {
            m_run->action(u"submnuClearFav"_s)->trigger();
        } else if (where == u"results") {
            m_run->state.ResultPaths = {song(u"Music/Pop/Found.mp3"_s)};
            m_run->state.ResultCount = 1;
            auto* results = new frmResults(m_run->context);
            results->show();
            QTest::mouseClick(results->chkClearFav, Qt::LeftButton);
        } else {
            QTest::mouseClick(f->chkClearFav, Qt::LeftButton);
        }
        QCOMPARE(shownRows(f), 0);
        QVERIFY(undo->isEnabled());
        // A second clear takes nothing away: the first one stays undoable.
        m_run->action(u"submnuClearFav"_s)->trigger();
        QVERIFY(undo->isEnabled());

        undo->trigger();
        QCOMPARE(fileBytes(), before);
        QCOMPARE(titles(f), shown);
        QCOMPARE(f->lblCount->text(), u"%1 songs in your Favorites"_s.arg(shown.size()));
        QVERIFY(!undo->isEnabled());
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        f->close(); // the rows are written as the window writes them
        // Compares the number of rows and not the bytes, because this save may use other line ends
        // than the file had before.
        QCOMPARE(ReadFavoriteRows(favoritesFile()).size(), shown.size());
    }

    void undoKeepsSongsAddedSinceTheClear()
    {
        // The missing line end matters at the undo: a song placed behind this one must not be
        // joined to the same line.
        const QByteArray before = song(u"Music/Pop/Zebra.mp3"_s).toUtf8(); // no line end
        start(before);
        m_run->action(u"submnuClearFav"_s)->trigger();
        QCOMPARE(fileBytes(), QByteArray());
        QVERIFY(AppendFavorite(m_run->state, song(u"Music/Pop/Late.mp3"_s)));
        // Undo that cannot write: reported, and still offered.
        QVERIFY(QFile::remove(favoritesFile()));
        // A folder under the file's own name makes the restore fail. Removing the file first also
        // loses Late, which is why it is appended again before the second try.
        QVERIFY(QDir().mkdir(favoritesFile()));
        m_run->action(u"submnuUndoClearFav"_s)->trigger();
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QVERIFY(m_run->fakes.messages.shown[0].text.startsWith(
            u"The Favorites list could not be restored."_s));
        QVERIFY(m_run->action(u"submnuUndoClearFav"_s)->isEnabled());
        QVERIFY(QDir().rmdir(favoritesFile()));
        QVERIFY(AppendFavorite(m_run->state, song(u"Music/Pop/Late.mp3"_s)));
        m_run->action(u"submnuUndoClearFav"_s)->trigger();
        // The restored songs come first, then a line end they lacked, then the song added since
        // the clear.
        QCOMPARE(fileBytes(), before + "\r\n" + song(u"Music/Pop/Late.mp3"_s).toUtf8() + "\r\n");
        QVERIFY(!m_run->action(u"submnuUndoClearFav"_s)->isEnabled());
    }

    void shutDownSavesTheRows()
    {
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 2);
        QTest::keyClick(f->ListView2, Qt::Key_Delete);
        m_run->action(u"submnuExit"_s)->trigger();
        // The run counts the end of the program, so the test can go on and look at the file
        // afterwards.
        QCOMPARE(m_run->processEnds, 1);
        // The window was never closed by hand, so two lines instead of three show that leaving the
        // program saved the removal.
        QCOMPARE(ReadFavoriteLines(favoritesFile()).size(), 2);
    }

    void aFailedSaveIsReportedAndLosesNothing()
    {
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 2);
        QTest::keyClick(f->ListView2, Qt::Key_Delete);
        // The data folder turns into a path through a plain file: nothing can be written there.
        const QString blocker = m_music->filePath(u"not-a-folder"_s);
        touch(blocker);
        const QString dataFolder = m_run->state.DataFolder;
        // The paths of the favourites now run through a plain file. The real folder is kept aside
        // and put back at the end, so that the run finishes with its proper path.
        m_run->state.DataFolder = blocker + u'/';
        // Refresh normally saves and reloads. When the save fails the reload has to be left out,
        // or the removal of Mango would be lost from the rows.
        QTest::mouseClick(f->chkRefresh, Qt::LeftButton);
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(m_run->fakes.messages.shown[0].title, u"Favorites"_s);
        QVERIFY(m_run->fakes.messages.shown[0].text.startsWith(
            u"The Favorites list could not be saved:"_s));
        QCOMPARE(titles(f), (QStringList{u"Zebra"_s, u"apple"_s})); // the rows stay as they were
        f->mnuPlayAll->trigger(); // reported again; nothing is played
        QCOMPARE(m_run->fakes.messages.shown.size(), 2);
        QVERIFY(m_run->fakes.shell.calls.isEmpty());
        f->close();
        // One message for each failed try: Refresh, Play All and now closing the window.
        QCOMPARE(m_run->fakes.messages.shown.size(), 3);
        QCOMPARE(fileBytes(), threeSongs()); // every favourite is still in the file
        m_run->state.DataFolder = dataFolder;
    }

    void badFiles()
    {
        // Binary bytes, CR-only line ends and 100,000 lines: shown, and left unchanged.
        QByteArray data = "\x01\x02\xff\xfe/x\rno folder\r\r";
        for (int i = 0; i < 100000; ++i)
            data += "/music/Artist " + QByteArray::number(i % 97) + "/Song " + QByteArray::number(i)
                    + ".mp3\r";
        start(data);
        frmFavorites* f = open();
        // The binary line and "no folder" make two rows, the blank line none, and the loop adds
        // 100,000.
        QCOMPARE(shownRows(f), 100002);
        QCOMPARE(f->lblCount->text(), u"100002 songs in your Favorites"_s);
        QCOMPARE(cell(f, 1, 0), u"no folder"_s);
        // Nobody changed a row, so closing writes nothing and even bytes that are no proper text
        // stay as they are.
        f->close();
        QCOMPARE(fileBytes(), data);
    }

    void placementAndWidth()
    {
        frmMain& main = start(threeSongs());
        frmFavorites* f = open();
        const Twips::Rect m = Twips::OuterRect(&main);
        Twips::Rect r = Twips::OuterRect(f);
        // Positions in twips are fractions, so both are rounded before they are compared.
        QCOMPARE(qRound(r.left), qRound(m.left)); // under the main window, lefts level
        // Narrower than 6150 twips: 6000 wide.
        f->resize(Twips::ToPixelsX(5000), f->height());
        QTRY_COMPARE(f->frameGeometry().width(), Twips::ToPixelsX(6000)); // the outer width
        // The list fills the width under the top strip.
        QCOMPARE(f->ListView2->width(), f->width());
        // The strip with the buttons is 1020 twips high, which is 68 pixels at 96 dots per inch.
        QCOMPARE(f->ListView2->y(), Twips::ToPixelsY(1020));
    }

    void browseAndCloseButtons()
    {
        frmMain& main = start(threeSongs());
        frmFavorites* f = open();
        const QColor designed = f->picBrowse->BackColor();
        QTest::mouseClick(f->picBrowse, Qt::LeftButton);
        QCOMPARE(m_run->fakes.pauses.pauses, QList<int>{200});
        QVERIFY(m_run->context.browse);
        QCOMPARE(f->picBrowse->BackColor(), designed);
        // A second click brings the same browser forward.
        frmBrowse* browse = m_run->context.browse;
        QTest::mouseClick(f->picBrowse, Qt::LeftButton);
        QCOMPARE(m_run->context.browse.data(), browse);
        browse->close();

        // The flash: red, or green when the button was red.
        f->picClose->SetBackColor(QColor(0xff, 0, 0));
        f->picClose->ShowFlash();
        QCOMPARE(f->picClose->BackColor(), QColor(0, 0xff, 0));
        f->picClose->ShowFlash();
        QCOMPARE(f->picClose->BackColor(), QColor(0xff, 0, 0));

        clickRow(f, 0);
        QTest::keyClick(f->ListView2, Qt::Key_Delete);
        // Only a widget in the active window can have the keyboard focus, which the last check
        // expects in the search box.
        main.activateWindow();
        QTest::mouseClick(f->picClose, Qt::LeftButton);
        // Two clicks on Browse and one on Close; the direct ShowFlash calls above record no pause.
        QCOMPARE(m_run->fakes.pauses.pauses, (QList<int>{200, 200, 200}));
        QTRY_VERIFY(!m_run->context.favorites);
        QCOMPARE(ReadFavoriteLines(favoritesFile()).size(), 2); // saved as it closed
        QTRY_VERIFY(main.txtSearch->hasFocus());
    }

    void extendedM3uIsShownAsSongsAndLeftAsItWas()
    {
        // Lines that start with # give no rows, so these nine lines show four songs. One and Two
        // have an #EXTINF line in front of them, while Three has none.
        const QByteArray m3u = "#EXTM3U\n#EXTINF:200,One\n" + song(u"Music/Pop/One.mp3"_s).toUtf8()
                               + "\n#EXTINF:100,Two\n" + song(u"Music/Pop/Two.mp3"_s).toUtf8() + "\n"
                               + song(u"Music/Pop/Three.mp3"_s).toUtf8() + "\n# kept\n"
                               + song(u"Music/Pop/Four.mp3"_s).toUtf8() + "\n";
        start(m3u);
        frmFavorites* f = open();
        QVERIFY(f);
        QCOMPARE(titles(f), (QStringList{u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s}));
        QCOMPARE(f->lblCount->text(), u"4 songs in your Favorites"_s);
        f->close();
        // Waits until the old window is gone, so that the next open makes a new one that reads the
        // file again.
        QTRY_VERIFY(!m_run->context.favorites);
        QCOMPARE(fileBytes(), m3u); // nobody changed it: not rewritten

        // Moving a song takes its #EXTINF line along.
        f = open();
        clickRow(f, 0);
        f->mnuMoveToLast->trigger();
        QCOMPARE(titles(f), (QStringList{u"Two"_s, u"Three"_s, u"Four"_s, u"One"_s}));
        // Saving keeps the header first and turns the LF ends into CR LF. Two now leads with its
        // own #EXTINF line, and One has taken its line to the end.
        QVERIFY(fileBytes().startsWith("#EXTM3U\r\n#EXTINF:100,Two\r\n"));
        QVERIFY(fileBytes().endsWith("#EXTINF:200,One\r\n" + song(u"Music/Pop/One.mp3"_s).toUtf8() + "\r\n"));
        QCOMPARE(ReadFavoriteRows(favoritesFile()).size(), 4);
    }

    void tagAndFileInfoOpensTheEditorOnTheRow()
    {
        touch(song(u"Music/rock/apple.MP3"_s));
        // Zebra exists as well, so the second request cannot fail for want of a file: the editor
        // stays on apple because it is already open.
        touch(song(u"Music/Pop/Zebra.mp3"_s));
        start(threeSongs());
        frmFavorites* f = open();
        clickRow(f, 1);
        f->mnuEditTag->trigger();
        QVERIFY(m_run->context.tag);
        QCOMPARE(m_run->context.tag->FilePath(), song(u"Music/rock/apple.MP3"_s));
        QCOMPARE(m_run->state.TagFilePath, song(u"Music/rock/apple.MP3"_s));
        // Opening it for another row leaves it on the first song.
        clickRow(f, 0);
        f->mnuEditTag->trigger();
        QCOMPARE(m_run->context.tag->FilePath(), song(u"Music/rock/apple.MP3"_s));
    }
};

// Q_OBJECT is used in a source file here, so the moc file has to be included after the class, or
// its meta-object would be missing when the program is linked.
SH_UI_TEST(tst_frmFavorites)
#include "tst_favoriteswindow.moc"
