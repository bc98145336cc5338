// The Results window, opened by searches through the main window.

#include "runfolders.h"

#include "core/savefile.h"
#include "support/fakeseams.h"
#include "support/fixtures.h"
#include "support/mpegbuilder.h"
#include "support/sortcases.h"
#include "support/testfiles.h"
#include "support/uitests.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/frmwait.h"
#include "ui/picturebutton.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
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

// Opens the Results window through real searches on generated song files and checks its layout,
// sorting, playing, favourites, details and closing. musicRun() starts the program on m_music,
// searchFor() gives the window, and small helpers read cells or click rows and headers. The chosen
// song and its row number live in run->state, not in the window, so they outlast sorting, deleting
// and a new search. Three helper structs watch the progress window or hold worker threads until it
// has been painted, which keeps short runs from finishing unseen. Windows that may be deleted
// during a test are held in a QPointer.
class tst_resultswindow : public QObject, RunFolders {
    Q_OBJECT

private:
    /** Empty song files under m_music/sub (made as needed); their full paths. */
    QStringList makeSongs(const QString& sub, const QStringList& names) const
    {
        // The leading :: calls the free function. Without it the name would find this member again
        // and recurse without end.
        return ::makeSongs(m_music->path() + u'/' + sub, names);
    }
    /** "song 0000.mp3", "song 0001.mp3", ... under m_music/sub. */
    QStringList numberedSongs(const QString& sub, int count) const
    {
        // Qualified with :: for the same reason as in makeSongs().
        return ::numberedSongs(m_music->path() + u'/' + sub, count);
    }
    /** A welcomed run that searches m_music; extra lines join its MusicSearch section. */
    std::unique_ptr<Run> musicRun(const QByteArray& extra = {})
    {
        // The extra bytes are appended as they are, so each line passed in needs its own CRLF, and
        // a new section header in them would end MusicSearch.
        auto run = welcomedRun(foldersSetting(m_music->path()) + extra);
        run->start();
        // Room on the 800-pixel screen for the Results window right of the main window.
        run->main->move(-60, 30);
        // Shown on the screen, with its frame: the Results window is placed beside that frame.
        if (!QTest::qWaitForWindowExposed(run->main.get()))
            qWarning("main window not exposed");
        // The run is handed back already started. A window that was not exposed in time gives only
        // a warning here; the placement tests are the ones that would then fail.
        return run;
    }
    static QTreeWidget* listOf(frmResults* r) { return r->findChild<QTreeWidget*>(u"ListView1"_s); }
    static QStringList cells(frmResults* r, int column)
    {
        // Reads the rows from top to bottom as they stand now, so the result follows sorting and
        // removing. Column 0 is Title, 1 Play, 2 Length, 3 Size, 4 Genre and 5 Path.
        QStringList texts;
        QTreeWidget* list = listOf(r);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    static QStringList rowPaths(frmResults* r)
    {
        QStringList paths;
        for (int i = 0; i < r->RowCount(); ++i)
            paths << r->RowPath(i);
        return paths;
    }
    static QString cellOf(frmResults* r, const QString& title, int column)
    {
        // The title must match exactly and once. Otherwise a marker text naming the title is
        // returned; it equals no expected cell, so the comparison fails and says which row was at
        // fault.
        const QList<QTreeWidgetItem*> found = listOf(r)->findItems(title, Qt::MatchExactly, 0);
        return found.size() == 1 ? found[0]->text(column) : u"<no single row %1>"_s.arg(title);
    }
    static void clickRow(frmResults* r, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidget* list = listOf(r);
        // Mouse events for rows go to the list's viewport, and visualItemRect() is in viewport
        // coordinates. The row counts from 0, whereas SelectedRowIndex counts from 1: clickRow(r,
        // 2) leaves 3 there.
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QTest::mouseClick(list->viewport(), button, {}, at);
    }
    static void clickHeader(frmResults* r, int column)
    {
        QHeaderView* header = listOf(r)->header();
        // The middle of the section is clicked, away from the edges, where a press would start
        // resizing the column. sectionViewportPosition() already allows for horizontal scrolling.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    template <typename T>
    static T* control(frmResults* r, const QString& name)
    {
        // Finds any named child object, so it serves actions and menus as well as widgets. A
        // missing one gives null, and the warning names it before the caller goes on to use the
        // pointer.
        T* w = r->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QString dataFile(const QString& name) const { return m_data->filePath(name); }

    /**
     * Holds a search's walk until its progress window has been painted: the
     * window is then on the screen, and what the details that follow the
     * search write into it is painted at once.
     */
    struct SearchShownFirst {
        // Shared, because the worker gate keeps its own copy: a worker thread still inside the
        // gate must not be left with a destroyed semaphore when this struct goes away.
        std::shared_ptr<QSemaphore> painted = std::make_shared<QSemaphore>();
        // Only the first painting gives a permit, so one object lets one search through. A second
        // search held by the same gate would wait until the destructor runs.
        bool released = false;
        // Far more permits than there can be waiting workers here, so a test that ends early
        // leaves no thread blocked for good.
        ~SearchShownFirst() { painted->release(1000); }
        // Runs on the worker thread. It is static and is given the semaphore, so the gate's lambda
        // does not need to capture an object that may be gone. Tasks with other names pass
        // straight through.
        static void Hold(const QString& task, QSemaphore& shown)
        {
            if (task == u"searchWalk")
                shown.acquire();
        }
        void Painted()
        {
            if (!released) {
                released = true;
                painted->release();
            }
        }
    };

    /**
     * Notes what the progress window shows each time it is painted. With
     * holdRuns a search waits until its progress window has been painted, and
     * the details until it shows their caption and count, so that even a
     * short run shows them.
     */
    struct WaitWatcher : QObject {
        // Each caption is added only when it differs from the last one, so repeated painting does
        // not lengthen the list. The counts are kept the same way.
        QStringList captions;
        QStringList counts;
        QList<QRect> frames;
        SearchShownFirst searchShown;
        // A second semaphore, for the details. The search has its own in searchShown, since both
        // can follow each other within one searchFor() call and have to be let go at different
        // moments.
        std::shared_ptr<QSemaphore> painted = std::make_shared<QSemaphore>();
        bool released = false;
        /** The details' progress window was up and held back input to the other windows. */
        bool detailsHeldInput = false;
        explicit WaitWatcher(bool holdRuns = false)
        {
            // Installed on the application, so it sees the events of windows that do not exist
            // yet; the progress window is made only when a search or a details run starts.
            qApp->installEventFilter(this);
            if (holdRuns) {
                // The semaphores are captured by value as shared pointers and not through this,
                // because the lambda is run on worker threads.
                BackgroundTask::SetWorkerGate([painted = painted, shown = searchShown.painted](const QString& task) {
                    SearchShownFirst::Hold(task, *shown);
                    if (task == u"detailsRead")
                        painted->acquire();
                });
            }
        }
        ~WaitWatcher() override
        {
            // The gate is taken away before the permits are given: later workers no longer stop,
            // and those already waiting are let go.
            qApp->removeEventFilter(this);
            BackgroundTask::SetWorkerGate({});
            painted->release(1000);
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // Showing is noted as well as painting, so the position is recorded even for a
            // progress window that comes and goes before it is painted.
            if (e->type() == QEvent::Show && qobject_cast<frmWait*>(o))
                frames << static_cast<QWidget*>(o)->frameGeometry();
            if (e->type() != QEvent::Paint)
                return false;
            if (auto* wait = qobject_cast<frmWait*>(o)) {
                searchShown.Painted();
                if (captions.isEmpty() || captions.last() != wait->Label1->text())
                    captions << wait->Label1->text();
                frames << wait->frameGeometry();
            } else if (o->objectName() == u"lblCount" && o->parent()
                       && o->parent()->objectName() == u"frmWait") {
                // The filter runs before the label handles its paint event, so this is the text
                // about to be drawn.
                const QString text = static_cast<QLabel*>(o)->text();
                if (counts.isEmpty() || counts.last() != text)
                    counts << text;
                // The search paints this label too. Waiting for the details caption keeps the
                // search's own count from letting the details worker go too soon.
                if (!released && captions.contains(u"Getting Details..."_s)) {
                    released = true;
                    // Looked at while the worker is still held, so the details cannot have
                    // finished and closed the window in the meantime.
                    const auto* wait = static_cast<QWidget*>(o->parent());
                    detailsHeldInput =
                        wait->isVisible() && wait->windowModality() == Qt::ApplicationModal;
                    painted->release();
                }
            }
            // False passes the event on. Every event of the program comes through here, so
            // returning true would swallow it.
            return false;
        }
    };

    /**
     * Ends the program (what a termination request does) while the details are
     * read: at the details question, inside the round of events of the box as
     * a real box would run it, or at the first showing of the details progress.
     */
    struct EndWhileDetails : QObject {
        // Held by reference and used by the queued shut-down, so the Run has to outlive this
        // object.
        Run& run;
        bool atQuestion;
        // Painting goes on after the end was requested; this flag keeps a second shut-down from
        // being queued. The test also waits for it.
        bool posted = false;
        // The details thread waits until the end is posted, so that the
        // program surely ends while the details are read.
        std::shared_ptr<QSemaphore> go = std::make_shared<QSemaphore>();
        SearchShownFirst searchShown;
        EndWhileDetails(Run& r, bool question) : run(r), atQuestion(question)
        {
            // WaitWatcher(true) sets and clears the same gate, so the two must not be in use
            // together.
            BackgroundTask::SetWorkerGate([go = go, shown = searchShown.painted](const QString& task) {
                SearchShownFirst::Hold(task, *shown);
                if (task == u"detailsRead")
                    go->acquire();
            });
            if (atQuestion) {
                // post() queues the shut-down first and the quit is queued after it. Both run
                // inside box.exec(), so the program ends while the question is still open, and
                // only then does the box return its answer.
                run.fakes.messages.whileShown = [this](const ShownMessage&) {
                    QEventLoop box;
                    post();
                    QTimer::singleShot(0, &box, &QEventLoop::quit);
                    box.exec();
                };
            }
            qApp->installEventFilter(this);
        }
        ~EndWhileDetails() override
        {
            qApp->removeEventFilter(this);
            // Same order as in WaitWatcher: remove the gate, then free the workers that wait at
            // it. Without the release a test that failed before post() would leave the details
            // thread blocked.
            BackgroundTask::SetWorkerGate({});
            go->release(1000);
        }
        void post()
        {
            if (posted)
                return;
            posted = true;
            // Queued instead of called, because post() can be reached from a paint event and the
            // windows must not be torn down while one is being painted. With the main window as
            // context, the call is dropped if that window is gone.
            QTimer::singleShot(0, run.main.get(), [this] {
                run.state.AutoPlayAllFlag = u"True"_s; // what shut-down must store
                run.main->ShutDown();
                // Given only after ShutDown() has returned, so the details worker cannot begin to
                // read before the program has ended.
                go->release(1000);
            });
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && qobject_cast<frmWait*>(o))
                searchShown.Painted();
            // The object names are checked before the static_cast, which relies on them. The
            // caption then tells the details run from the search, as both use the same kind of
            // window.
            if (!atQuestion && e->type() == QEvent::Paint && o->objectName() == u"lblCount"
                && o->parent() && o->parent()->objectName() == u"frmWait"
                && static_cast<frmWait*>(o->parent())->Label1->text() == u"Getting Details...")
                post();
            return false;
        }
    };

private Q_SLOTS:
    // Also runs before each data row, so songs, playlists and settings made for one row are gone
    // for the next.
    void init() { renewFolders(); }

    void resultsWindowAsDesigned()
    {
        makeSongs(u"Pop"_s, {u"Some Song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QVERIFY(r->isVisible());
        QCOMPARE(r->windowTitle(), u"Results"_s);
        QVERIFY(!(r->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QList<QPair<QString, QString>> texts = {
            {u"lblTitle"_s, u"Results"_s},        {u"lblMatches"_s, u"Found 1 songs matching"_s},
            {u"lblsearch"_s, u"song"_s},          {u"lblFav"_s, u"Clear Favorites"_s},
            {u"lblDetails"_s, u"Show Details"_s}};
        for (const auto& [name, text] : texts)
            QCOMPARE(control<QLabel>(r, name)->text(), text);
        const QList<QPair<QString, QString>> tips = {
            {u"picExit"_s, u"Exit to Tray"_s},
            {u"picClose"_s, u"Close the Results"_s},
            {u"picRandom"_s, u"Play All results in random order"_s},
            {u"picPlayAll"_s, u"Play all results in order"_s},
            {u"chkClearFav"_s, u"Clear Favorites"_s},
            {u"chkAllFav"_s, u"Show all song details"_s}};
        for (const auto& [name, tip] : tips)
            QCOMPARE(control<QWidget>(r, name)->toolTip(), tip);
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
        // Widths in twips, of which 1440 make an inch: 3000 is 200 pixels at 96 dots per inch. The
        // list holds pixels, hence the conversion before comparing.
        const int widths[] = {3000, 200, 600, 640, 700, 3000};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(list->headerItem()->text(c), names[c]);
            // At least as designed; wider where the header or a usual value needs it.
            QVERIFY(list->columnWidth(c) >= Twips::ToPixelsX(widths[c]));
            // Only Play and Length are aligned to the right. Size is not, although it shows a
            // number.
            const bool right = c == 1 || c == 2;
            const auto alignment = list->topLevelItem(0)->data(c, Qt::TextAlignmentRole).value<Qt::Alignment>();
            QCOMPARE(bool(alignment & Qt::AlignRight), right);
        }
        QCOMPARE(cells(r, 0), QStringList{u"Some Song"_s});
        // Length, Size and Genre stay empty after a plain search: files are opened for their
        // details only on request or with TrackInfo set.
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
        // An entry with an empty text stands for a separator, and the loop below tests it as such.
        const QList<QPair<QString, QString>> entries = {
            {u"mnuPlaySong"_s, u"Play Song"_s},          {u"mnuRemoveSong"_s, u"Remove Song"_s},      
            {u"zzmnuLine1"_s, QString()},                {u"mnuDetails"_s, u"Display Details"_s},
            {u"mnuAllDetails"_s, u"Display All Details"_s}, {u"zzmnuLine2"_s, QString()},
            {u"mnuFavorites"_s, u"Add to Favorites"_s},  {u"mnuAllFavorites"_s, u"Add All to Favorites"_s},
            {u"zzmnuLine3"_s, QString()},                {u"mnuTagInfo"_s, u"&Tag and File Info..."_s}};
        const QList<QAction*> actions = menu->actions();
        // Checked before the loop, which indexes both lists with the same i and would run past the
        // shorter one.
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
        // The last name is just "mp3": it contains the search text and so becomes a row, but has
        // no extension. That makes four rows and three playable songs.
        const QStringList paths = makeSongs(
            u"Odd"_s, {u"Simon & Garfunkel.mp3"_s, u"\"Quoted\" 'Song'.mp3"_s, u"Björk - Jóga.mp3"_s, u"mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"mp3"_s);
        QVERIFY(r);
        QCOMPARE(r->RowCount(), 4);
        QStringList titles = cells(r, 0);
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
        // Both lists are sorted before comparing, because the rows stand in the order the walk
        // found them. The sizes have to agree too, so the double click on the "mp3" row must have
        // added no call.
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
        // In plain text the & and any markup characters in a search appear as typed instead of
        // being interpreted.
        QCOMPARE(search->textFormat(), Qt::PlainText);
    }

    void firstOpenDocksBesideTheMainWindow_data()
    {
        QTest::addColumn<int>("matches");
        // The two sides of the limit: up to 8 matches the window takes the main window's height,
        // from 9 on the designed 5760 twips, which is 384 pixels at 96 dots per inch.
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
        const QRect main = run->main->frameGeometry();
        const QRect w = r->frameGeometry();
        // QRect::right() is the last column inside the rectangle, so adding 1 gives the first
        // column beside it: the two frames touch without overlapping.
        QCOMPARE(w.left(), main.right() + 1);
        QCOMPARE(w.top(), main.top());
        QCOMPARE(w.height(), matches <= 8 ? main.height() : Twips::ToPixelsY(5760));
        QCOMPARE(w.width(), Twips::ToPixelsX(6735)); // the designed 6615 is below the least width
        // The list fills the window below the header strip.
        QTreeWidget* list = listOf(r);
        QCOMPARE(list->geometry(), QRect(0, Twips::ToPixelsY(1240), r->width(), r->height() - Twips::ToPixelsY(1240)));
        // The place is kept in twips and includes the frame. The next Results window is opened
        // from these values.
        QCOMPARE(run->state.ResultsLeft, qRound(Twips::FromPixelsX(w.left())));
        QCOMPARE(run->state.ResultsWidth, qRound(Twips::FromPixelsX(w.width())));
        QCOMPARE(run->state.ResultsHeight, qRound(Twips::FromPixelsY(w.height())));
    }

    void secondSearchOpensWhereTheLastWindowWas()
    {
        numberedSongs(u"Many"_s, 3);
        auto run = musicRun();
        // A QPointer, so the test can see that the second search deleted this window.
        QPointer<frmResults> first = searchFor(*run, u"song"_s);
        QVERIFY(first);
        // A place of the user's, clear of the main window (docked below it): it wins.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // 500 pixels from the right edge leave room for the width of 470 set below, and the row
        // under the main window's frame keeps the two apart, so no placement rule has a reason to
        // step in.
        const QPoint place(screen.right() - 500, run->main->frameGeometry().bottom() + 1);
        first->move(place);
        first->resize(470, 200);
        const QRect left = first->frameGeometry();
        QCOMPARE(left.topLeft(), place); // no rule moved it
        QCOMPARE(first->size(), QSize(470, 200));
        QPointer<frmResults> second = searchFor(*run, u"song"_s);
        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(second->frameGeometry(), left);

        // A remembered place over the main window gives way: beside it.
        second->move(run->main->frameGeometry().topLeft() + QPoint(40, 40));
        QPointer<frmResults> third = searchFor(*run, u"song"_s);
        QVERIFY(third);
        QVERIFY(!third->frameGeometry().intersects(run->main->frameGeometry()));
    }

    void resizingFollowsTheRules()
    {
        numberedSongs(u"Many"_s, 9);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        const QRect main = run->main->frameGeometry();
        // 5000 twips is under the least width of 6735, so the window widens itself again. The
        // limit applies to the width with the frame.
        r->resize(Twips::ToPixelsX(5000), r->height());
        QCOMPARE(r->frameGeometry().width(), Twips::ToPixelsX(6735));
        // Within 500 twips of the main window's height: the same height.
        const int frame = r->frameGeometry().height() - r->height();
        // 450 twips above the main window's height is inside the 500 and snaps to it; 600 twips,
        // tried next, is outside and stays as asked.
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
        // The label counts all 5000 matches, but the list stops at 3001 rows, the first ones in
        // the order found.
        QCOMPARE(r->RowCount(), 3001);
        QCOMPARE(rowPaths(r), run->state.ResultPaths.mid(0, 3001)); // in the order found

        QTest::mouseClick(control<QWidget>(r, u"picRandom"_s), Qt::LeftButton);
        const QString playlist = dataFile(u"snghdrpl.m3u"_s);
        QVERIFY(ReadWholeFile(playlist).endsWith("\r\n"));
        const QStringList lines = SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(playlist)));
        // Random play takes 3000 songs, so with 3001 rows one is left out. A set of the same size
        // shows that none was drawn twice.
        QCOMPARE(lines.size(), 3000);
        QSet<QString> distinct(lines.begin(), lines.end());
        QCOMPARE(distinct.size(), 3000);
        const QStringList rows = rowPaths(r);
        const QSet<QString> rowSet(rows.begin(), rows.end());
        // subtract() changes distinct itself, so it has to come after the size check. Nothing left
        // over means that every line is one of the rows.
        QVERIFY(distinct.subtract(rowSet).isEmpty());
        // The chance that a shuffle of this many songs leaves the first ten in place is too small
        // to matter.
        QVERIFY(lines.mid(0, 10) != rows.mid(0, 10));
        // All 3001 rows are marked as played, also the one that is not in the playlist.
        QCOMPARE(cells(r, 1), QStringList(3001, u"Yes"_s));
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, playlist}}));
    }

    void aMatchingFolderIsARowButNoSong()
    {
        const QString song = makeSongs(u"Loud"_s, {u"Song.mp3"_s}).first();
        // A folder whose name holds the search text is listed like a match. It must then be left
        // out of both playlists, the favourites and dragging.
        const QString folder = m_music->path() + u"/Song mp3"_s; // matches, holds nothing
        QVERIFY(QDir().mkpath(folder));
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        const QStringList rows = rowPaths(r);
        // Compared as sets, since it is not fixed whether the folder or the song is found first.
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()), (QSet<QString>{song, folder}));
        QTest::mouseClick(control<QWidget>(r, u"picPlayAll"_s), Qt::LeftButton);
        QCOMPARE(ReadWholeFile(dataFile(u"snghdpl.m3u"_s)), song.toUtf8() + "\r\n");
        control<QPushButton>(r, u"cmdRandom"_s)->click();
        QCOMPARE(ReadWholeFile(dataFile(u"snghdrpl.m3u"_s)), song.toUtf8() + "\r\n");
        control<QAction>(r, u"mnuAllFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), song.toUtf8() + "\r\n");
        clickRow(r, int(rows.indexOf(folder)));
        // The folder can be chosen like a song. What refuses it is each later step: there is no
        // drag data for it, and Add to Favorites leaves the file as it was.
        QCOMPARE(run->state.SelectedSongPath, folder);
        QCOMPARE(r->DragData(), nullptr);
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), song.toUtf8() + "\r\n");
    }

    void capitalExtensionKeepsTheRealFile()
    {
        const QString song = makeSongs(u"Loud"_s, {u"Song.MP3"_s}).first();
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // The extension is cut from the title whatever its letter case. All the steps below must
        // still use the real name ending in ".MP3", which matters where file names are
        // case-sensitive.
        QCOMPARE(cells(r, 0), QStringList{u"Song"_s});
        QCOMPARE(cells(r, 5), QStringList{m_music->path() + u"/Loud/"_s});
        clickRow(r, 0);
        QCOMPARE(run->state.SelectedSongPath, song);
        // The first row is number 1 here, although clickRow() was given 0.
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
        // The caller owns the returned object, so a unique_ptr deletes it after the check.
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
        // Pressed and not yet released, because a drag starts with the button down. The press
        // alone must therefore already choose the song.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(1)).center());
        std::unique_ptr<QMimeData> drag(r->DragData());
        QVERIFY(drag);
        QVERIFY(drag->hasFormat(u"text/uri-list"_s));
        QCOMPARE(drag->urls(), QList<QUrl>{QUrl::fromLocalFile(r->RowPath(1))});
        QVERIFY(list->dragEnabled());
        // Songs can be dragged out of the list, but nothing can be dropped into it or moved about
        // within it.
        QCOMPARE(list->dragDropMode(), QAbstractItemView::DragOnly);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                            list->visualItemRect(list->topLevelItem(1)).center());
    }

    void headerClicksFlipTheOneDirection()
    {
        // Folder and title orders differ on purpose: by title the rows are A, b, c; by path alpha,
        // Beta, Zed they are A, c, b. The checks can thus tell which column was sorted.
        makeSongs(u"Zed"_s, {u"b song.mp3"_s});
        makeSongs(u"alpha"_s, {u"A song.mp3"_s});
        makeSongs(u"Beta"_s, {u"c song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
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
    void headerSortsNumbersByValue()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sorted);
        QStringList names;
        // The texts to sort become file names, and the list shows them as titles once the
        // extension is cut.
        for (const QString& title : texts)
            names << title + u".mp3"_s;
        makeSongs(u"Numbers"_s, names);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"mp3"_s);
        QVERIFY(r);
        clickHeader(r, 0);
        QCOMPARE(cells(r, 0), sorted);
        clickHeader(r, 0);
        // The second click must give the exact reverse. That holds only for cases without equal
        // texts, because cells that sort as equal keep their order.
        std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(cells(r, 0), sorted);
    }

    void sizeColumnSortsBySize()
    {
        // Chosen so that sorting as text would go wrong: as text "1234" comes before "193", and
        // "57" comes last.
        const QList<qint64> sizes{193000, 57000, 1234000, 999000, 12345000};
        for (qint64 size : sizes) {
            QFile f(m_music->path() + u"/song %1.mp3"_s.arg(size));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Setting the length is enough; the size is taken from the file, whose content has no
            // song in it.
            QVERIFY(f.resize(size));
        }
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QTest::mouseClick(control<QCheckBox>(r, u"chkAllFav"_s), Qt::LeftButton); // Show Details
        QVERIFY(run->idle());
        clickHeader(r, 3);
        const QLocale locale;
        QStringList expected;
        // A KB is 1000 bytes here: 193000 gives 193. The number is written as the user's locale
        // writes it, with its grouping, so the expected cells are built through QLocale too.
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
        // Row 2 counted from 0 is number 3. That number is what Delete works on: the first press
        // removes before[2], the second before[3], which has moved up into its place.
        clickRow(r, 2);
        QCOMPARE(run->state.SelectedRowIndex, 3);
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
        // Number 3 is past the end of a list of 2 rows, so nothing is removed, but the label is
        // still written anew.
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
        // Down removes nothing, yet as with any key the label changes from "Found" to "Remaining".
        // It also moves the choice from row 1 to row 2.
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
        // Kept to show that the chosen song and the chosen row number part ways after sorting.
        const QString a = run->state.SelectedSongPath;
        QVERIFY(a.endsWith(u"a song.mp3"_s));
        clickHeader(r, 0); // descending: c, b, a
        // Sorting leaves the number at 1 although song a is now in row 3. Delete therefore takes
        // c, the row now first, while SelectedSongPath still names a.
        QCOMPARE(run->state.SelectedRowIndex, 1);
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
        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        QVERIFY(run->fakes.shell.calls.isEmpty());
        QCOMPARE(cells(r, 1), QStringList(4, QString()));
        // Chooses number 3. Path and number are both kept in run->state, so the new window of the
        // next search finds them there.
        clickRow(r, 2);
        const QString chosen = run->state.SelectedSongPath;
        // A new search: Play Song plays the song chosen before, marking row 3 of the new list.
        r = searchFor(*run, u"song 000"_s);
        QVERIFY(r);
        QCOMPARE(r->RowCount(), 4);
        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, chosen}}));
        // The mark goes by the row number: row 3 gets "Yes" whether or not it holds the song that
        // was played.
        QCOMPARE(cells(r, 1), (QStringList{QString(), QString(), u"Yes"_s, QString()}));
    }

    void playAllWritesTheListOrder()
    {
        const QStringList songs = makeSongs(u"Three"_s, {u"alpha song.mp3"_s, u"Bravo song.mp3"_s, u"charlie song.mp3"_s});
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        clickHeader(r, 0);
        // The first click sorts upwards and the second downwards: charlie, Bravo, alpha, with
        // letter case ignored. The playlist has to follow this order and not the one in which the
        // songs were found.
        clickHeader(r, 0); // Title descending
        PictureButton* play = control<PictureButton>(r, u"picPlayAll"_s);
        QTest::mouseClick(play, Qt::LeftButton);
        const QString playlist = dataFile(u"snghdpl.m3u"_s);
        QCOMPARE(ReadWholeFile(playlist), (songs[2] + u"\r\n"_s + songs[1] + u"\r\n"_s + songs[0] + u"\r\n"_s).toUtf8());
        QCOMPARE(cells(r, 1), QStringList(3, u"Yes"_s));
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, playlist}}));
        // The picture flashes: red, then green when it was red; no pause.
        QCOMPARE(play->BackColor(), QColor(Qt::red));
        // The button does the same as the picture, so this second start turns the picture from red
        // to green and adds a second shell call.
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
        // A file cannot be opened for writing where a folder has the same name, so the failure
        // comes about without depending on access rights.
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
        // The player must not be started with an old or missing playlist, and no row may be marked
        // as played.
        QVERIFY(run->fakes.shell.calls.isEmpty());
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
        // The empty line is there on purpose. It is still in place while nothing is added, and is
        // gone once the first song is added, as the list is then written again without it.
        writeBytes(dataFile(u"PlayList1.m3u"_s), "/old/one.mp3\r\n\r\n/old/two.mp3\r\n");
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // Nothing chosen yet: nothing added.
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), QByteArray("/old/one.mp3\r\n\r\n/old/two.mp3\r\n"));
        clickHeader(r, 0);
        clickHeader(r, 0); // c, b, a
        // With the list at c, b, a, row 1 is b, which is songs[1]. The rows are counted as shown
        // and not as created.
        clickRow(r, 1);
        control<QAction>(r, u"mnuFavorites"_s)->trigger();
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)),
                 "/old/one.mp3\r\n/old/two.mp3\r\n" + songs[1].toUtf8() + "\r\n");

        WaitWatcher watcher;
        control<QAction>(r, u"mnuAllFavorites"_s)->trigger();
        // Add All appends c, b, a in the order shown. Song b is already in the file and is added
        // again: duplicates are kept.
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)),
                 ("/old/one.mp3\r\n/old/two.mp3\r\n" + songs[1] + u"\r\n"_s + songs[2] + u"\r\n"_s + songs[1]
                  + u"\r\n"_s + songs[0] + u"\r\n"_s).toUtf8());
        QVERIFY(!run->context.wait);
        // The progress window stood centred over this window, 2100 twips below its top.
        QVERIFY(!watcher.frames.isEmpty());
        // The first frame noted, from when the window was shown or first painted. 2100 twips are
        // 140 pixels at 96 dots per inch.
        const QRect w = watcher.frames.first();
        QVERIFY(qAbs(w.center().x() - r->frameGeometry().center().x()) <= 1);
        QCOMPARE(w.top(), r->frameGeometry().top() + Twips::ToPixelsY(2100));
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void favouritesThatCannotBeWrittenAreReported()
    {
        numberedSongs(u"Two"_s, 2);
        // A folder in place of the file makes writing fail. One message for each of the two
        // entries is expected, so Add All reports once and not once for each song.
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
        // The progress window of Add All has to be closed on the failing path as well.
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
        // The box works like a button: one click empties the file, pauses for 300 and leaves the
        // box unticked, ready for the next use.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(ReadWholeFile(dataFile(u"PlayList1.m3u"_s)), QByteArray());
        QVERIFY(QFile::exists(dataFile(u"PlayList1.m3u"_s)));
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
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<MsgAnswer>("answer");
        // The limit is 200 rows: exactly 200 start at once, 201 ask first. The answer in the first
        // row is queued but not used up, as no question comes.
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
        // True for the 200 rows as well, which were not asked about. Only Cancel leaves the cells
        // empty.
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
        QVERIFY(QFile::copy(fixture(u"id3v2-big-v11.mp3"_s), folder + u"/rock.mp3"_s));
        // Gives the file a tag at its end whose genre is 255. Its Genre cell has to stay empty
        // although a tag is there.
        const QByteArray tag = mpegtest::Id3v1Block(255, ' ');
        writeBytes(folder + u"/nogenre.mp3"_s, fixtureBytes(u"m25-l3-cbr-mono.mp3"_s) + tag);
        // 5000 bytes without an MPEG frame: the size is known and shown as 5 KB, but the length
        // can only be "Error".
        writeBytes(folder + u"/noise.mp3"_s, QByteArray(5000, 'x'));
        touch(folder + u"/gone.mp3"_s);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"mp3"_s);
        QVERIFY(r);
        QCOMPARE(r->RowCount(), 4);
        // The file had to exist for the search to list it, and is deleted before the details are
        // read. It then gives "Unknown" and no size, unlike a file that opens but holds no sound.
        QVERIFY(QFile::remove(folder + u"/gone.mp3"_s));

        // One row: Display Details.
        clickRow(r, listOf(r)->indexOfTopLevelItem(listOf(r)->findItems(u"rock"_s, Qt::MatchExactly)[0]));
        control<QAction>(r, u"mnuDetails"_s)->trigger();
        // Display Details fills the chosen row only, so the row for noise is still empty at this
        // point.
        QCOMPARE(cellOf(r, u"rock"_s, 2), u"00:00:05"_s);
        QCOMPARE(cellOf(r, u"noise"_s, 2), QString());

        // All rows: the Show Details box, which unticks itself.
        WaitWatcher watcher(true);
        QCheckBox* box = control<QCheckBox>(r, u"chkAllFav"_s);
        QTest::mouseClick(box, Qt::LeftButton);
        // Already unticked when the click returns, before the wait for the details to finish.
        QVERIFY(!box->isChecked());
        QVERIFY(run->idle());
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
        // The count is of the rows still to come: with 4 rows it begins at 3 and ends at 0.
        QCOMPARE(watcher.counts.first(), u"3"_s);
        QCOMPARE(watcher.counts.last(), u"0"_s);
        QVERIFY(!run->context.wait);
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void trackInfoAndAutoPlayAfterASearch()
    {
        const QStringList songs = makeSongs(u"Auto"_s, {u"a song.mp3"_s, u"b song.mp3"_s});
        // With both settings on, one search has to lead through the walk, the details and then
        // playing. The watcher holds the first two in turn until their windows were painted.
        auto run = musicRun("TrackInfo=1\r\nAutoPlayAll=True\r\n");
        WaitWatcher watcher(true);
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QVERIFY(r->isVisible());
        QCOMPARE(cells(r, 2), QStringList(2, u"Error"_s));
        QCOMPARE(cells(r, 1), QStringList(2, u"Yes"_s));
        const QString playlist = dataFile(u"snghdpl.m3u"_s);
        // Exactly one call: the songs are handed over as a single playlist, in the order of the
        // rows.
        QCOMPARE(run->fakes.shell.calls, (QList<QPair<QString, QString>>{{u"Open"_s, playlist}}));
        QCOMPARE(SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(playlist))), rowPaths(r));
        QVERIFY(watcher.captions.contains(u"Getting Details..."_s));
        QVERIFY(watcher.detailsHeldInput); // the search's end left the details' window alone
        QVERIFY(!run->context.wait);
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void trackInfoQuestionCancelledLeavesTheCellsEmpty()
    {
        numberedSongs(u"Many"_s, 250);
        auto run = musicRun("TrackInfo=1\r\n");
        // Queued before the search, because with TrackInfo on the question is asked inside it.
        // Cancel gives up the details only; the Results window and its 250 rows stay.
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
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("atQuestion");
        QTest::addColumn<bool>("whileLoading");
        // The question rows need 201 songs, one over the limit, and the loop rows stay under it
        // with 150. whileLoading chooses whether the details start by themselves after the search
        // or from the menu.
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
        // AutoPlayAll is stored as False, so the "True" read at the end can only have been written
        // by the shut-down.
        auto run = musicRun(whileLoading ? "TrackInfo=1\r\nAutoPlayAll=False\r\n"
                                         : "AutoPlayAll=False\r\n");
        QPointer<frmResults> r;
        {
            // The inner scope removes the event filter and the gate before the final checks run.
            std::unique_ptr<EndWhileDetails> end;
            // Must be in place before the search when the details are part of it. For the menu
            // rows it is made later, so that the search itself runs without a gate.
            if (whileLoading)
                end = std::make_unique<EndWhileDetails>(*run, atQuestion);
            r = searchFor(*run, u"song"_s);
            if (!whileLoading) {
                // Checked for the menu rows only. While loading, the program can end inside
                // searchFor(), and there may be no window left to return.
                QVERIFY(r);
                end = std::make_unique<EndWhileDetails>(*run, atQuestion);
                control<QAction>(r, u"mnuAllDetails"_s)->trigger();
            }
            QTRY_VERIFY_WITH_TIMEOUT(end->posted, 30000); // painted late on a busy machine
            QTRY_COMPARE(run->processEnds, 1);
            QVERIFY(run->idle());
        }
        // The program ended as from Exit: the settings stored, every window gone,
        // no player started (the Auto-Play switch was on when it ended).
        QCOMPARE(run->processEnds, 1);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"AutoPlayAll"_s), u"True"_s);
        QTRY_VERIFY(!r);
        QVERIFY(!run->context.results);
        // The progress window may still exist for a moment after the end, but it must not be on
        // the screen.
        QVERIFY(!run->context.wait || !run->context.wait->isVisible());
        QVERIFY(run->fakes.shell.calls.isEmpty());
    }

    void closeTheResults()
    {
        numberedSongs(u"Two"_s, 2);
        auto run = musicRun();
        QPointer<frmResults> r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        // Moved to a known place, which closing has to store in twips: 120 pixels are 1800 twips
        // at 96 dots per inch.
        r->move(120, 90);
        PictureButton* close = control<PictureButton>(r, u"picClose"_s);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!r);
        QCOMPARE(run->fakes.pauses.pauses, QList<int>{200});
        // After closing, the cursor is back in the search box, so the next search can be typed at
        // once.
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
        // Written by hand because RememberLast belongs to the Settings section. The .welcomed mark
        // below keeps the first-run question away.
        writeBytes(settingsFile(), foldersSetting(m_music->path()) + "[Settings]\r\nRememberLast=" + rememberLast + "\r\n");
        touch(m_data->filePath(u".welcomed"_s));
        Run run(dataFolder());
        run.start();
        QPointer<frmResults> r = searchFor(run, u"song"_s);
        QVERIFY(r);
        control<QPushButton>(r, u"cmdExit"_s)->click();
        QTRY_VERIFY(!r);
        // Unlike Close, this hides the main window as well, and the search box follows the
        // RememberLast rule just as with the main window's close box.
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
        // The press chooses the row and the release opens the menu, so by the time the menu is up
        // its entries apply to the song under the pointer.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        QVERIFY(!menu->isVisible());
        QCOMPARE(run->state.SelectedRowIndex, 2);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
        QVERIFY(menu->isVisible());
        // An open pop-up menu takes the mouse and keyboard input, so it is put away before the
        // test ends.
        menu->hide();
    }

    void accessKeys()
    {
        numberedSongs(u"Two"_s, 2);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        r->activateWindow();
        // Qt delivers access keys only in the active window, so the test has to wait for that
        // before it sends any.
        QVERIFY(QTest::qWaitForWindowActive(r));
        // An access key clicks its button the way a click looks (after a moment).
        QTest::keyClick(r, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(run->fakes.shell.calls.size(), 1);
        QCOMPARE(run->fakes.shell.calls.last().second, dataFile(u"snghdpl.m3u"_s));
        QTest::keyClick(r, Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(run->fakes.shell.calls.size(), 2);
        QCOMPARE(run->fakes.shell.calls.last().second, dataFile(u"snghdrpl.m3u"_s));
        // Taken before Alt+C, which deletes the window: r itself would dangle, while this pointer
        // becomes null.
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
        // Deleted after it was chosen. Play Song does not look whether the file is there and hands
        // the path over all the same; only the details notice, with "Unknown" and no message.
        QVERIFY(QFile::remove(song));
        control<QAction>(r, u"mnuPlaySong"_s)->trigger();
        control<QAction>(r, u"mnuDetails"_s)->trigger();
        QCOMPARE(run->fakes.shell.calls.size(), 1);
        QCOMPARE(cells(r, 2), QStringList{u"Unknown"_s});
        QCOMPARE(cells(r, 3), QStringList{QString()});
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }
};

SH_UI_TEST(tst_resultswindow)
#include "tst_resultswindow.moc"
