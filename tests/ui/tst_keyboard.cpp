// The whole program by keyboard: every focusable control can be seen, the
// menu key opens a list's row menu at its current row, and a window of a
// fixed size offers no maximising.

#include "runfolders.h"

#include "support/uitests.h"
#include "ui/frmfavorites.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/frmtag.h"
#include "ui/resultslist.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives a started program through its real windows with simulated keys and checks what Qt reports
// about the widgets. Each test puts songs into m_music before musicRun() starts the program, then
// searches, because the tag editor and the row menu need a row in the Results window. Further
// windows are opened through run->context, which also holds the pointers by which the tests reach
// them. init() renews the folders, so no test sees another's songs.
class tst_keyboard : public QObject, RunFolders {
    Q_OBJECT

private Q_SLOTS:
    void init() { renewFolders(); }

    void everyTabStopVisible()
    {
        numberedSongs(m_music->path(), 3);
        auto run = musicRun();
        frmMain& main = *run->main;
        QVERIFY(searchFor(*run, u"song"_s));
        run->context.ShowFavorites();
        run->context.OpenTagEditor(run->context.results->RowPath(0));
        const QList<QWidget*> windows = {&main, run->context.results.data(),
                                         run->context.favorites.data(), run->context.tag.data()};
        for (QWidget* window : windows) {
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // Round the window's Tab chain once: each stop is a control the user can see.
            QWidget* start = window->nextInFocusChain();
            // Qt's focus chain is a ring, so the walk ends when it meets its first widget again;
            // the do-while lets that widget be checked too.
            QWidget* w = start;
            int stops = 0;
            do {
                // Widgets Tab would pass over are skipped: hidden, disabled, or without TabFocus.
                // One with a focus proxy hands its focus on, and the proxy is checked at its own
                // place in the ring.
                if (w->window() == window && w->isVisible() && w->isEnabled()
                    && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                    ++stops;
                    // isVisible() stays true for a control moved outside its window or clipped
                    // away by a parent. The rectangle in window coordinates catches the first
                    // case, the empty visible region the second.
                    const QRect shown = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
                    QVERIFY2(window->rect().intersects(shown) && !w->visibleRegion().isEmpty(),
                             qPrintable(window->objectName() + u": "_s + w->objectName()
                                        + u" takes Tab but cannot be seen"_s));
                }
                w = w->nextInFocusChain();
            } while (w != start);
            // Without a single stop the loop above would pass having checked nothing.
            QVERIFY2(stops > 0, qPrintable(window->objectName()));
        }
        // Enter and Alt+S still search through the hidden button.
        QVERIFY(main.cmdSearch->isDefault());
        QCOMPARE(main.cmdSearch->shortcut(), QKeySequence(u"Alt+S"_s));
    }

    void menuKeyOpensTheRowMenuAtTheCurrentRow()
    {
        numberedSongs(m_music->path(), 30);
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QVERIFY(QTest::qWaitForWindowExposed(r));
        ResultsListView* list = r->ListView1;
        list->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // visualRect() is in viewport coordinates, hence the mapping through the viewport. QRect's
        // bottom is its last inner pixel: a row at y 80 with height 20 gives 99, so the menu's
        // position gets 2 pixels of tolerance.
        const QRect row = list->visualRect(list->currentIndex());
        const QPoint under = list->viewport()->mapToGlobal(row.bottomLeft());
        QTest::keyClick(list, Qt::Key_Menu);
        QTRY_VERIFY(r->mnuResults->isVisible());
        // Four Down keys lead from row 0 to row 4.
        QCOMPARE(run->state.SelectedSongPath, r->RowPath(4));
        const QPoint at = r->mnuResults->pos();
        QVERIFY2(qAbs(at.y() - under.y()) <= 2 && qAbs(at.x() - under.x()) <= 2,
                 qPrintable(u"menu at %1,%2, row's bottom-left at %3,%4"_s.arg(at.x()).arg(at.y())
                                .arg(under.x()).arg(under.y())));
        r->mnuResults->hide();
    }

    void fixedWindowsCannotBeMaximised()
    {
        numberedSongs(m_music->path(), 1);
        auto run = musicRun();
        QVERIFY(searchFor(*run, u"song"_s));
        run->context.OpenTagEditor(run->context.results->RowPath(0));
        run->context.ShowFolders();
        run->context.ShowList();
        run->context.ShowSchemes();
        QTRY_VERIFY(run->context.schemes);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->minimumSize() != window->maximumSize())
                continue;
            QVERIFY2(!(window->windowFlags() & Qt::WindowMaximizeButtonHint),
                     qPrintable(window->objectName()));
        }
    }
};

SH_UI_TEST(tst_keyboard)
#include "tst_keyboard.moc"
