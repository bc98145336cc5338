// The windows on a real X server with a window manager: Xvfb and openbox,
// started by this program. Run plainly, it is the launcher: it starts Xvfb on a
// free display and openbox on it, then runs itself again as an X client there
// (once at 96 DPI, once at 144 DPI, the 150 % of a large screen), and passes
// only when those runs pass. Without Xvfb or openbox it skips, saying so.
// Every check waits for the window manager, not for time: a window counts as
// placed once the window manager has framed it (its _NET_FRAME_EXTENTS) and a
// round trip through it (wmsync.h) has left every window where it stands.

#include "support/childtests.h"
#include "support/musictree.h"
#include "support/uirun.h"
#include "ui/twips.h"
#include "ui/uiseams.h"
#include "x11/wmsync.h"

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

constexpr const char* kChildVariable = "SONGHOUND_X11_CHILD";
/** Set on the root window once the window manager has started. */
constexpr const char* kReadyProperty = "_SONGHOUND_WM_READY";

/** What the X server and the window manager say of window (for a failure's message). */
QByteArray windowManagersView(const QWidget* window)
{
    QByteArray view;
    const QString id = QString::number(window->winId());
    const auto run = [&view](const QString& tool, const QStringList& arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(tool), arguments);
        p.waitForFinished(10000);
        view += p.readAll();
    };
    run(u"xwininfo"_s, {u"-id"_s, id});
    run(u"xwininfo"_s, {u"-children"_s, u"-id"_s, id});
    run(u"xprop"_s, {u"-id"_s, id, u"WM_STATE"_s, u"_NET_FRAME_EXTENTS"_s, u"_NET_WM_STATE"_s});
    run(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST"_s});
    return view;
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

/** The windows themselves, run as a client of the X server the launcher started. */
class X11Windows : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_music;
    std::unique_ptr<WindowManagerSync> m_wm;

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
    static frmResults* searchFor(Run& run, const QString& text)
    {
        run.main->txtSearch->setText(text);
        run.main->Search();
        run.idle();
        return run.context.results;
    }
    /** The window's frame as the window manager has it (empty while it has none). */
    QRect frameOf(const QWidget* window) { return m_wm->Frame(window); }
    QByteArray describe(const QWidget* w)
    {
        if (!w)
            return "no window";
        const QRect f = frameOf(w);
        const QRect g = w->geometry();
        return QStringLiteral("%1 visible %2, frame %3,%4 %5x%6, client %7,%8 %9x%10")
            .arg(w->objectName())
            .arg(w->isVisible())
            .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
            .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
            .toUtf8();
    }
    /**
     * True once the window manager has framed window and done all that was
     * asked of it (and the program all it answered): the window stands
     * where it is going to stay.
     */
    bool placed(const QWidget* window)
    {
        const auto framed = [&] { return !frameOf(window).isEmpty(); };
        if (QTest::qWaitFor(framed, 20000) && m_wm->Settle() && framed())
            return true;
        qWarning("not placed: %s\n%s", describe(window).constData(),
                 windowManagersView(window).constData());
        return false;
    }
    /** Moves the main window's frame to where, and waits until it stands there. */
    bool mainAt(Run& run, const QPoint& where)
    {
        frmMain* main = run.main.get();
        if (!placed(main))
            return false;
        // The client area where the frame the window manager drew leaves it.
        const QPoint client = where + (main->geometry().topLeft() - frameOf(main).topLeft());
        main->setGeometry(QRect(client, main->size()));
        return placed(main) && frameOf(main).topLeft() == where;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        m_wm = std::make_unique<WindowManagerSync>();
        // The window manager is up when it frames a window.
        QWidget probe;
        probe.resize(200, 100);
        probe.show();
        QVERIFY(placed(&probe));
        qInfo("screen %dx%d, available %d,%d %dx%d, %g DPI, frame %d,%d,%d,%d",
              QGuiApplication::primaryScreen()->size().width(),
              QGuiApplication::primaryScreen()->size().height(), available().x(), available().y(),
              available().width(), available().height(),
              QGuiApplication::primaryScreen()->logicalDotsPerInchY(),
              Twips::FrameMargins(&probe).left(), Twips::FrameMargins(&probe).top(),
              Twips::FrameMargins(&probe).right(), Twips::FrameMargins(&probe).bottom());
    }
    void cleanupTestCase() { m_wm.reset(); }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_music = std::make_unique<QTemporaryDir>();
        // Enough matches for a Results window of the designed height and more.
        numberedSongs(m_music->path() + u"/Many"_s, 30);
    }

    void resultsWhollyOnScreenWithMainAtTop()
    {
        auto run = musicRun();
        QVERIFY(mainAt(*run, available().topLeft()));
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QVERIFY2(placed(results), describe(results).constData());
        QVERIFY2(available().contains(frameOf(results)), describe(results).constData());
        // Beside the main window, level with its top.
        QVERIFY2(placed(run->main.get()), describe(run->main.get()).constData());
        QCOMPARE(frameOf(results).top(), frameOf(run->main.get()).top());
    }

    void trayAndSearchAgainKeepsThePlaces()
    {
        auto run = musicRun();
        frmMain* main = run->main.get();
        // The main window somewhere in the middle, where the tray must bring it back.
        QVERIFY(mainAt(*run, available().topLeft() + QPoint(40, 60)));
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QVERIFY2(placed(results), describe(results).constData());
        const QRect first = frameOf(results);
        QVERIFY2(available().contains(first), describe(results).constData());
        const QPoint mainPlace = frameOf(main).topLeft();
        for (int round = 1; round <= 3; ++round) {
            main->HideToTray();
            QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 10000);
            main->BringBack();
            QVERIFY2(placed(main), describe(main).constData());
            QCOMPARE(frameOf(main).topLeft(), mainPlace);
            results = searchFor(*run, u"song"_s);
            QVERIFY(results);
            QVERIFY2(placed(results), describe(results).constData());
            QCOMPARE(frameOf(results).top(), first.top());
            QVERIFY2(available().contains(frameOf(results)), describe(results).constData());
        }
    }

    void favoritesClearOfTheMainWindow()
    {
        auto run = musicRun();
        frmMain* main = run->main.get();
        // The main window at the left, half-way down: no room under it, but
        // room beside it (or above it) even at 150 %.
        QVERIFY(mainAt(*run, QPoint(available().left(), available().center().y())));
        run->context.ShowFavorites();
        QWidget* favorites = run->context.FavoritesWindow();
        QVERIFY(favorites);
        QVERIFY2(placed(favorites), describe(favorites).constData());
        QVERIFY2(!frameOf(favorites).intersects(frameOf(main)),
                 (describe(favorites) + " over " + describe(main)).constData());
        QVERIFY2(available().contains(frameOf(favorites)), describe(favorites).constData());
    }

    void welcomeQuestionCentred()
    {
        // The first run: the real message box, answered No once it stands framed.
        AppState state;
        state.DataFolder = m_data->path() + u'/';
        FakeSeams fakes;
        BoxMessages boxes;
        Seams seams{fakes.shell, boxes, fakes.folderPicker, fakes.pauses,
                    fakes.beep, fakes.desktop, fakes.drives};
        UiHub context(state, seams);
        QRect boxFrame;
        bool settled = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Shown: answered once the window manager has placed it.
            watch.stop();
            settled = placed(box);
            boxFrame = frameOf(box);
            box->done(QMessageBox::No);
        });
        watch.start();
        frmMain main(context);
        main.SetTrayAvailable(true);
        main.SetProcessEnd([] {});
        main.StartUp();
        watch.stop();
        QVERIFY(!boxFrame.isEmpty());
        QVERIFY(settled);
        const QPoint off = boxFrame.center() - available().center();
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                 qPrintable(u"welcome box centre off by %1,%2"_s.arg(off.x()).arg(off.y())));
    }
};

/** Starts the X server and the window manager, and runs the windows there. */
class X11Launcher : public QObject {
    Q_OBJECT

    struct Server {
        QProcess xvfb;
        QProcess openbox;
        ~Server()
        {
            for (QProcess* p : {&openbox, &xvfb}) {
                if (p->state() != QProcess::NotRunning) {
                    p->terminate();
                    if (!p->waitForFinished(5000))
                        p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    };

    /** Starts Xvfb on a display it chooses (it names it on its output) and openbox there. */
    static QString startServer(Server& server, const QString& screen)
    {
        server.xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        server.xvfb.start(QStandardPaths::findExecutable(u"Xvfb"_s),
                          {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, screen, u"-nolisten"_s,
                           u"tcp"_s});
        QByteArray out;
        if (!QTest::qWaitFor(
                [&] {
                    out += server.xvfb.readAllStandardOutput();
                    return out.contains('\n') || server.xvfb.state() == QProcess::NotRunning;
                },
                20000)
            || !out.contains('\n')) {
            qWarning("Xvfb named no display: %s", server.xvfb.readAllStandardError().constData());
            return {};
        }
        const QString display = u":"_s + QString::fromLatin1(out.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        server.openbox.setProcessEnvironment(env);
        server.openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.openbox.setStandardOutputFile(QProcess::nullDevice());
        // Openbox names its check window on the root window early in its
        // start, before it listens to the X server: a window mapped in
        // between may never be managed (its map request waits, unread, while
        // openbox sleeps). It is up once its start-up command has run, which
        // it runs just before its event loop: that command marks the root
        // window.
        server.openbox.start(QStandardPaths::findExecutable(u"openbox"_s),
                             {u"--sm-disable"_s, u"--startup"_s,
                              u"'"_s + QStandardPaths::findExecutable(u"xprop"_s) + u"' -root -f "_s
                                  + QLatin1StringView(kReadyProperty) + u" 32c -set "_s
                                  + QLatin1StringView(kReadyProperty) + u" 1"_s});
        if (!server.openbox.waitForStarted(10000))
            return {};
        const auto managing = [&] {
            QProcess xprop;
            xprop.start(QStandardPaths::findExecutable(u"xprop"_s),
                        {u"-display"_s, display, u"-root"_s, QLatin1StringView(kReadyProperty)});
            return xprop.waitForFinished(10000) && xprop.readAll().contains(" = 1");
        };
        if (!QTest::qWaitFor(managing, 20000)) {
            qWarning("openbox did not take display %s", qPrintable(display));
            return {};
        }
        return display;
    }

private slots:
    void initTestCase()
    {
        for (const QString& tool : {u"Xvfb"_s, u"openbox"_s, u"xprop"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed: no X server with a window manager to "
                                        u"run the window placement tests under "
                                        u"(scripts/setup.sh installs it)"_s));
        }
    }

    void windowsUnderOpenbox_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("dpi");
        QTest::addRow("96 DPI") << u"1280x1024x24"_s << QString();
        QTest::addRow("144 DPI (150 %%)") << u"1280x800x24"_s << u"144"_s;
    }

    void windowsUnderOpenbox()
    {
        QFETCH(QString, screen);
        QFETCH(QString, dpi);
        // Another X server starting at the same time may take the display Xvfb chose: again then.
        std::unique_ptr<Server> server;
        QString display;
        for (int attempt = 0; attempt < 3 && display.isEmpty(); ++attempt) {
            server = std::make_unique<Server>();
            display = startServer(*server, screen);
        }
        QVERIFY2(!display.isEmpty(), "Xvfb or openbox did not start");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"QT_SCALE_FACTOR"_s);
        if (!dpi.isEmpty())
            env.insert(u"QT_FONT_DPI"_s, dpi);
        else
            env.remove(u"QT_FONT_DPI"_s);
        const QString failed = RunChildTests(env, kChildVariable, 300000);
        QVERIFY2(failed.isEmpty(), qPrintable(u"the windows failed under openbox: "_s + failed));
    }
};

int main(int argc, char** argv)
{
    return ChildOrLauncherMain<X11Windows, X11Launcher>(argc, argv, kChildVariable);
}

#include "tst_x11.moc"
