// The main window's place and the keyboard's focus on a real X server with a
// window manager: Xvfb and openbox, started by this program (as tst_x11 does).
// The window is dragged by its title bar and closed by the window manager's
// own close (Alt+F4, as the title bar's close button) with xdotool, as a user
// would. Without Xvfb, openbox or xdotool it skips, saying so.

#include "support/musictree.h"
#include "support/uirun.h"
#include "ui/picturebutton.h"
#include "x11/x11server.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kChildVariable = "SONGHOUND_X11PLACE_CHILD";

bool framed(const QWidget* window)
{
    return window && window->isVisible() && window->frameGeometry().top() < window->geometry().top();
}

QString describe(const QWidget* w)
{
    const QRect f = w->frameGeometry();
    return u"%1 frame %2,%3 %4x%5"_s.arg(w->objectName())
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height());
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

/** Runs xdotool with arguments; true when it ran and ended well. */
bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(u"xdotool"_s), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/** Drags window by its title bar so that its frame's top-left moves by by (device-independent pixels). */
bool dragByTitleBar(QWidget* window, QPoint by)
{
    const QRect frame = window->frameGeometry();
    const QPoint grip(frame.left() + frame.width() / 3,
                      frame.top() + (window->geometry().top() - frame.top()) / 2);
    // xdotool speaks the screen's own pixels.
    const qreal ratio = window->devicePixelRatioF();
    const auto at = [ratio](QPointF p) {
        return QStringList{QString::number(qRound(p.x() * ratio)), QString::number(qRound(p.y() * ratio))};
    };
    return xdotool(QStringList{u"mousemove"_s, u"--sync"_s} + at(grip))
           && xdotool({u"mousedown"_s, u"1"_s})
           // Two steps: the window manager starts a move once the mouse has gone a few pixels.
           && xdotool(QStringList{u"mousemove"_s, u"--sync"_s} + at(grip + QPointF(by) / 2))
           && xdotool(QStringList{u"mousemove"_s, u"--sync"_s} + at(grip + by))
           && xdotool({u"mouseup"_s, u"1"_s});
}

} // namespace

/** The windows themselves, run as a client of the X server the launcher started. */
class X11Place : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_music;

    std::unique_ptr<Run> musicRun()
    {
        touch(m_data->filePath(u".welcomed"_s));
        writeBytes(m_data->filePath(u"Settings.ini"_s),
                   "[MusicSearch]\r\nSearchFolder=" + m_music->path().toUtf8()
                       + "\r\nIncludeSubFldrs=Yes\r\n");
        auto run = std::make_unique<Run>(m_data->path() + u'/');
        run->start(true);
        return run;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QWidget probe;
        probe.resize(200, 100);
        probe.show();
        QTRY_VERIFY_WITH_TIMEOUT(framed(&probe), 20000);
    }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_music = std::make_unique<QTemporaryDir>();
        numberedSongs(m_music->path() + u"/Many"_s, 30);
    }

    void trayRestoresKeepTheDraggedPlace()
    {
        auto run = musicRun();
        frmMain* main = run->main.get();
        QTRY_VERIFY_WITH_TIMEOUT(framed(main), 10000);
        QVERIFY(run->main->isActiveWindow() || QTest::qWaitForWindowActive(main));
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QTRY_VERIFY_WITH_TIMEOUT(framed(results), 10000);
        // The user drags the main window to a place of their own.
        const QPoint before = main->frameGeometry().topLeft();
        const QPoint by = QPoint(available().left() + 300, available().top() + 200) - before;
        QVERIFY(dragByTitleBar(main, by));
        QTRY_VERIFY2_WITH_TIMEOUT(main->frameGeometry().topLeft() != before,
                                  qPrintable(describe(main) + u", "_s + describe(results)), 10000);
        QTest::qWait(200); // the window manager's last configure after the button's release
        const QPoint place = main->frameGeometry().topLeft();
        const QRect client = main->geometry();
        for (int round = 1; round <= 8; ++round) {
            const bool byMenu = round % 2 == 1;
            if (byMenu) {
                run->action(u"mnufileClose"_s)->trigger();
            } else {
                main->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(main));
                QVERIFY(xdotool({u"key"_s, u"--clearmodifiers"_s, u"alt+F4"_s}));
            }
            QTRY_VERIFY2_WITH_TIMEOUT(!main->isVisible(), qPrintable(u"round %1"_s.arg(round)), 10000);
            QTest::qWait(100);
            main->BringBack();
            QTRY_VERIFY_WITH_TIMEOUT(framed(main), 10000);
            QTest::qWait(300); // a late move by the window manager would show now
            QVERIFY2(main->frameGeometry().topLeft() == place,
                     qPrintable(u"round %1 (%2): %3, was at %4,%5"_s.arg(round)
                                    .arg(byMenu ? u"File > Close"_s : u"title bar's close"_s)
                                    .arg(describe(main))
                                    .arg(place.x())
                                    .arg(place.y())));
            QCOMPARE(main->geometry(), client);
        }
    }

    void resultsAndFavoritesClearOfTheMainWindow_data()
    {
        QTest::addColumn<QPointF>("at"); // the main window's place, as parts of the free room
        // Where the main window leaves a side free for the designed Results width.
        QTest::addRow("top left") << QPointF(0, 0);
        QTest::addRow("top right") << QPointF(1, 0);
        QTest::addRow("bottom right") << QPointF(1, 1);
    }

    void resultsAndFavoritesClearOfTheMainWindow()
    {
        QFETCH(QPointF, at);
        auto run = musicRun();
        frmMain* main = run->main.get();
        QTRY_VERIFY_WITH_TIMEOUT(framed(main), 10000);
        const QSize room = available().size() - main->frameGeometry().size();
        const QPoint place = available().topLeft()
                             + QPoint(qRound(room.width() * at.x()), qRound(room.height() * at.y()));
        main->move(place);
        QTRY_COMPARE_WITH_TIMEOUT(main->frameGeometry().topLeft(), place, 10000);
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QTRY_VERIFY_WITH_TIMEOUT(framed(results), 10000);
        QTest::qWait(200);
        QVERIFY2(!results->frameGeometry().intersects(main->frameGeometry()),
                 qPrintable(describe(results) + u" over "_s + describe(main)));
        QTRY_VERIFY2_WITH_TIMEOUT(available().contains(results->frameGeometry()),
                                  qPrintable(describe(results)), 10000);
        run->context.ShowFavorites();
        QWidget* favorites = run->context.FavoritesWindow();
        QVERIFY(favorites);
        QTRY_VERIFY_WITH_TIMEOUT(framed(favorites), 10000);
        QTest::qWait(200);
        QVERIFY2(!favorites->frameGeometry().intersects(main->frameGeometry()),
                 qPrintable(describe(favorites) + u" over "_s + describe(main)));
        // On the screen; its frame's resize handle, which openbox adds only
        // once it frames the window, may go a few pixels beyond it.
        QVERIFY2(available().adjusted(0, 0, 0, 8).contains(favorites->frameGeometry()),
                 qPrintable(describe(favorites)));
        QCOMPARE(main->frameGeometry().topLeft(), place); // the main window never moves
    }

    void typingAfterStopGoesToTheSearchBox()
    {
        numberedSongs(m_music->path() + u"/Other"_s, 50);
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

/** Starts the X server and the window manager, and runs the windows there. */
class X11PlaceLauncher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const QString& tool : {u"Xvfb"_s, u"openbox"_s, u"xprop"_s, u"xdotool"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed (scripts/setup.sh installs it)"_s));
        }
    }

    void windowsUnderOpenbox_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("dpi");
        QTest::addRow("96 DPI") << u"1280x1024x24"_s << QString();
        QTest::addRow("144 DPI (150 %%)") << u"1280x800x24"_s << u"144"_s;
        QTest::addRow("1024x600") << u"1024x600x24"_s << QString();
        QTest::addRow("192 DPI (200 %%)") << u"1920x1200x24"_s << u"192"_s;
    }

    void windowsUnderOpenbox()
    {
        QFETCH(QString, screen);
        QFETCH(QString, dpi);
        X11Server server;
        QVERIFY2(server.Start(screen), "Xvfb or openbox did not start");
        QCOMPARE(server.RunChild(kChildVariable, dpi), 0);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QApplication app(argc, argv);
        X11Place windows;
        return QTest::qExec(&windows, argc, argv);
    }
    QCoreApplication app(argc, argv);
    X11PlaceLauncher launcher;
    return QTest::qExec(&launcher, argc, argv);
}

#include "tst_x11place.moc"
