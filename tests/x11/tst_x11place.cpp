// The main window's place, the windows that follow it, the window manager's
// buttons and the keyboard's focus on a real X server with a window manager
// (x11run.h): Xvfb and openbox at 96 DPI, at 150 % and 200 % and on a
// 1024x600 screen. The main window is dragged by its title bar and closed by
// its title bar's close button with xdotool, as a user would.

#include "ui/picturebutton.h"
#include "x11/x11run.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

/** Runs xdotool with arguments; true when it ran and ended well (it syncs with the server as it ends). */
bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(u"xdotool"_s), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/** A point in Qt's coordinates as xdotool's arguments, in the screen's own pixels. */
QStringList screenPixels(const QWidget* window, QPointF p)
{
    const qreal ratio = window->devicePixelRatioF();
    return {QString::number(qRound(p.x() * ratio)), QString::number(qRound(p.y() * ratio))};
}

} // namespace

class X11Place : public OpenboxWindows {
    Q_OBJECT

    /** Drags window by its title bar (frame is its frame) by by, as a user's mouse would. */
    static bool dragByTitleBar(QWidget* window, const QRect& frame, QPoint by)
    {
        const QPointF grip(frame.left() + frame.width() / 3.0,
                           frame.top() + (window->geometry().top() - frame.top()) / 2.0);
        // Each step by an xdotool of its own, which syncs with the server as
        // it ends; the first move is not synced (were the pointer already
        // there, it would wait for ever). The mouse goes in steps, as a hand
        // moves it: the window manager starts a move once it has gone a few
        // pixels and follows every step.
        if (!xdotool(QStringList{u"mousemove"_s} + screenPixels(window, grip))
            || !xdotool({u"mousedown"_s, u"1"_s}))
            return false;
        constexpr int kSteps = 8;
        QStringList last = screenPixels(window, grip);
        for (int step = 1; step <= kSteps; ++step) {
            const QStringList to = screenPixels(window, grip + QPointF(by) * step / kSteps);
            if (to != last && !xdotool(QStringList{u"mousemove"_s, u"--sync"_s} + to))
                return false;
            last = to;
        }
        return xdotool({u"mouseup"_s, u"1"_s});
    }

    /** Clicks the first button at where (the X server's pixels), as the user's mouse would. */
    static bool clickAt(QPoint where)
    {
        // One client: the server takes the move before the click (a --sync
        // move would wait for ever when the pointer already stands there).
        return xdotool({u"mousemove"_s, QString::number(where.x()), QString::number(where.y()),
                        u"click"_s, u"1"_s});
    }

private slots:
    void favoritesFirstInTheFrameItGets_data()
    {
        QTest::addColumn<QPointF>("at"); // the main window's frame, as parts of the free room
        // Room above it only (beside it on a small screen).
        QTest::addRow("bottom left") << QPointF(0, 1);
        // No room under it, but room beside it (or above it) even at 150 %.
        QTest::addRow("left, half-way down") << QPointF(0, 0.5);
    }

    void favoritesFirstInTheFrameItGets()
    {
        // The first test: before any Results window, no resizable window of
        // the program has had a frame, and Favorites is placed with the main
        // window's, which has no resize handle. Its own frame's foot must
        // still end where the main window begins, on the screen.
        QFETCH(QPointF, at);
        auto run = musicRun();
        frmMain* main = run->main.get();
        QVERIFY2(placed(main), describe(main).constData());
        const QRect area = AvailableArea();
        const QSize room = area.size() - frameOf(main).size();
        QVERIFY(mainAt(*run, area.topLeft() + QPoint(qRound(room.width() * at.x()),
                                                     qRound(room.height() * at.y()))));
        run->context.ShowFavorites();
        QWidget* favorites = run->context.FavoritesWindow();
        QVERIFY(favorites);
        QVERIFY2(placed(favorites), describe(favorites).constData());
        QVERIFY2(!frameOf(favorites).intersects(frameOf(main)),
                 (describe(favorites) + " over " + describe(main)).constData());
        QVERIFY2(area.contains(frameOf(favorites)), describe(favorites).constData());
    }

    void trayRestoresKeepTheDraggedPlace()
    {
        auto run = musicRun();
        frmMain* main = run->main.get();
        QVERIFY2(placed(main), describe(main).constData());
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QVERIFY2(placed(results), describe(results).constData());
        // The user drags the main window by its title bar to a place of their own.
        const QPoint before = frameOf(main).topLeft();
        const QPoint by = AvailableArea().topLeft() + QPoint(300, 200) - before;
        QVERIFY(dragByTitleBar(main, frameOf(main), by));
        QVERIFY2(placed(main), describe(main).constData());
        QVERIFY2(frameOf(main).topLeft() != before, describe(main).constData());
        const QPoint place = frameOf(main).topLeft();
        const QRect client = main->geometry();
        for (int round = 1; round <= 8; ++round) {
            const bool byMenu = round % 2 == 1;
            const QString how = byMenu ? u"File > Close"_s : u"the title bar's close"_s;
            if (byMenu) {
                run->action(u"mnufileClose"_s)->trigger();
            } else {
                const QList<QRect> buttons = m_wm->TitleButtons(main);
                QVERIFY2(!buttons.isEmpty(), describe(main).constData());
                QVERIFY(clickAt(buttons.last().center())); // openbox's close is its last
            }
            QTRY_VERIFY2_WITH_TIMEOUT(!main->isVisible(), qPrintable(how), 10000);
            // The window manager has let the hidden window go before it is shown
            // again, as it has before any click of the user's can come. Shown
            // again in the same round of events, the window is reported at the
            // screen's corner for a moment: Qt reads a window's place when it
            // takes in a configure notice, and the notice sent as the window was
            // let go is then taken in while the window manager holds the window
            // in a new frame it has not placed yet. Its next notice corrects it.
            QVERIFY(m_wm->RoundTrip(20000));
            main->BringBack();
            QVERIFY2(placed(main), describe(main).constData());
            QVERIFY2(frameOf(main).topLeft() == place,
                     qPrintable(u"round %1 (%2): %3, was at %4,%5"_s.arg(round)
                                    .arg(how, QString::fromUtf8(describe(main)))
                                    .arg(place.x())
                                    .arg(place.y())));
            QCOMPARE(main->geometry(), client);
        }
    }

    void resultsAndFavoritesClearOfTheMainWindow_data()
    {
        QTest::addColumn<QPointF>("at"); // the main window's place, as parts of the free room
        QTest::addColumn<bool>("wholly"); // a side has room on every screen: clear of all of it
        QTest::addRow("top left") << QPointF(0, 0) << true;
        QTest::addRow("top right") << QPointF(1, 0) << true;
        QTest::addRow("bottom left") << QPointF(0, 1) << true;
        QTest::addRow("bottom right") << QPointF(1, 1) << true;
        // On a small screen no side has room for the least a window needs:
        // it may lie over the main window's foot, never over its controls.
        QTest::addRow("middle") << QPointF(0.5, 0.5) << false;
    }

    void resultsAndFavoritesClearOfTheMainWindow()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, wholly);
        auto run = musicRun();
        frmMain* main = run->main.get();
        QVERIFY2(placed(main), describe(main).constData());
        const QSize room = AvailableArea().size() - frameOf(main).size();
        const QPoint place = AvailableArea().topLeft()
                             + QPoint(qRound(room.width() * at.x()), qRound(room.height() * at.y()));
        QVERIFY(mainAt(*run, place));
        const QRect mainFrame = frameOf(main);
        // What the user works with: the title bar, the menu bar and every
        // control that takes a click or the keyboard.
        QList<QRect> controls{QRect(mainFrame.topLeft(),
                                    QPoint(mainFrame.right(), main->geometry().top() - 1))};
        for (QWidget* w : main->findChildren<QWidget*>()) {
            if (w->isVisible()
                && (w->focusPolicy() != Qt::NoFocus || qobject_cast<PictureButton*>(w)
                    || qobject_cast<QMenuBar*>(w)))
                controls << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        }
        const auto clearOfMain = [&](const QWidget* window) {
            const QRect frame = frameOf(window);
            if (wholly)
                return !frame.intersects(mainFrame);
            return std::none_of(controls.begin(), controls.end(),
                                [&](const QRect& c) { return frame.intersects(c); });
        };
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QVERIFY2(placed(results), describe(results).constData());
        QVERIFY2(clearOfMain(results), (describe(results) + " over " + describe(main)).constData());
        QVERIFY2(AvailableArea().contains(frameOf(results)), describe(results).constData());
        run->context.ShowFavorites();
        QWidget* favorites = run->context.FavoritesWindow();
        QVERIFY(favorites);
        QVERIFY2(placed(favorites), describe(favorites).constData());
        QVERIFY2(clearOfMain(favorites),
                 (describe(favorites) + " over " + describe(main)).constData());
        QVERIFY2(AvailableArea().contains(frameOf(favorites)), describe(favorites).constData());
        // The main window never moves.
        QVERIFY2(placed(main), describe(main).constData());
        QCOMPARE(frameOf(main), mainFrame);
    }

    void fixedWindowsCannotBeMaximised()
    {
        auto run = musicRun();
        QVERIFY(searchFor(*run, u"song"_s));
        run->context.OpenTagEditor(run->context.results->RowPath(0));
        run->context.ShowList();
        run->context.ShowFolders();
        run->context.ShowSchemes();
        QTRY_VERIFY(run->context.tag && run->context.list && run->context.folders
                    && run->context.schemes);
        int fixed = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->minimumSize() != window->maximumSize()
                || (window->windowFlags() & Qt::FramelessWindowHint))
                continue;
            ++fixed;
            QVERIFY2(placed(window), describe(window).constData());
            // What the window manager reads: a size of its own, no maximise
            // button asked for; and what it allows.
            QVERIFY2(m_wm->AsksFixedSize(window), describe(window).constData());
            QVERIFY2(m_wm->AsksNoMaximise(window), describe(window).constData());
            const QSize size = window->size();
            QVERIFY2(!m_wm->Allows(window, "_NET_WM_ACTION_MAXIMIZE_HORZ")
                         && !m_wm->Allows(window, "_NET_WM_ACTION_MAXIMIZE_VERT"),
                     describe(window).constData());
            QVERIFY2(m_wm->Allows(window, "_NET_WM_ACTION_CLOSE"), describe(window).constData());
            // The title bar's maximise, as the window manager takes it, changes
            // nothing; nor does a click where openbox draws it (between
            // minimise and close, which it draws in any case, see the notes).
            m_wm->AskMaximised(window);
            QVERIFY2(placed(window), describe(window).constData());
            QCOMPARE(window->size(), size);
            const QList<QRect> buttons = m_wm->TitleButtons(window);
            QVERIFY2(buttons.size() >= 3, describe(window).constData());
            QVERIFY(clickAt(buttons[buttons.size() - 2].center()));
            QVERIFY2(placed(window), describe(window).constData());
            QCOMPARE(window->size(), size);
            QVERIFY2(!window->isMaximized(), describe(window).constData());
        }
        QVERIFY(fixed >= 3); // the main window, the tag editor, Make List
    }

    void typingAfterStopGoesToTheSearchBox()
    {
        // Enough names that the search still walks when Stop is clicked.
        QDir().mkpath(m_music->path() + u"/Other"_s);
        for (int i = 0; i < 500; ++i)
            touch(m_music->path() + u"/Other/song %1.mp3"_s.arg(i));
        auto run = musicRun();
        frmMain* main = run->main.get();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->txtSearch->setText(u"mp3"_s);
        bool stopped = false;
        QTimer::singleShot(0, main, [&] { // the first round of events during the walk
            main->picStop->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(main->picStop, Qt::LeftButton);
            stopped = true;
        });
        main->Search();
        QVERIFY(run->idle());
        QVERIFY(stopped);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == main->txtSearch, 10000);
        // Keys typed on the X server's keyboard replace the old text.
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"queen"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(main->txtSearch->text(), u"queen"_s, 10000);
    }
};

int main(int argc, char** argv)
{
    return RunUnderOpenbox<X11Place>(argc, argv, "SONGHOUND_X11PLACE_CHILD",
                                     {{"96 DPI", u"1280x1024x24"_s, QString()},
                                      {"144 DPI (150 %)", u"1280x800x24"_s, u"144"_s},
                                      {"1024x600", u"1024x600x24"_s, QString()},
                                      {"192 DPI (200 %)", u"1920x1200x24"_s, u"192"_s}},
                                     {u"xdotool"_s});
}

#include "tst_x11place.moc"
