// The windows on a real X server with a window manager: Xvfb and openbox,
// started by this program. Run plainly, it is the launcher: it starts Xvfb on a
// free display and openbox on it, then runs itself again as an X client there
// (once at 96 DPI, once at 144 DPI, the 150 % of a large screen), and passes
// only when those runs pass. Without Xvfb or openbox it skips, saying so.

#include "support/musictree.h"
#include "support/uirun.h"
#include "ui/twips.h"
#include "ui/uiseams.h"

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

/** True once the window manager has put its frame (a title bar) around the shown window. */
bool framed(const QWidget* window)
{
    return window && window->isVisible() && window->frameGeometry().top() < window->geometry().top();
}

QByteArray describe(const QWidget* w)
{
    if (!w)
        return "no window";
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QStringLiteral("%1 visible %2, frame %3,%4 %5x%6, client %7,%8 %9x%10")
        .arg(w->objectName())
        .arg(w->isVisible())
        .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
        .toUtf8();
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
    /** The main window framed and standing with its frame at the top-left of the available area. */
    static bool mainAtTop(Run& run)
    {
        frmMain* main = run.main.get();
        if (!QTest::qWaitFor([main] { return framed(main); }, 10000))
            return false;
        main->move(available().topLeft()); // a framed window's move places its frame
        return QTest::qWaitFor(
            [main] { return framed(main) && main->frameGeometry().topLeft() == available().topLeft(); },
            10000);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // The window manager is up when it frames a window.
        QWidget probe;
        probe.resize(200, 100);
        probe.show();
        QTRY_VERIFY_WITH_TIMEOUT(framed(&probe), 20000);
        qInfo("screen %dx%d, available %d,%d %dx%d, %g DPI, frame %d,%d,%d,%d",
              QGuiApplication::primaryScreen()->size().width(),
              QGuiApplication::primaryScreen()->size().height(), available().x(), available().y(),
              available().width(), available().height(),
              QGuiApplication::primaryScreen()->logicalDotsPerInchY(),
              Twips::FrameMargins(&probe).left(), Twips::FrameMargins(&probe).top(),
              Twips::FrameMargins(&probe).right(), Twips::FrameMargins(&probe).bottom());
    }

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
        QVERIFY(mainAtTop(*run));
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QTRY_VERIFY2_WITH_TIMEOUT(framed(results), describe(results).constData(), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(available().contains(results->frameGeometry()),
                                  qPrintable(u"Results frame %1,%2 %3x%4"_s
                                                 .arg(results->frameGeometry().x())
                                                 .arg(results->frameGeometry().y())
                                                 .arg(results->frameGeometry().width())
                                                 .arg(results->frameGeometry().height())),
                                  10000);
        // Beside the main window, level with its top.
        QCOMPARE(results->frameGeometry().top(), run->main->frameGeometry().top());
    }

    void trayAndSearchAgainKeepsThePlaces()
    {
        auto run = musicRun();
        QVERIFY(mainAtTop(*run));
        frmMain* main = run->main.get();
        // The main window somewhere in the middle, where the tray must bring it back.
        main->move(available().topLeft() + QPoint(40, 60));
        QTRY_COMPARE_WITH_TIMEOUT(main->frameGeometry().topLeft(), available().topLeft() + QPoint(40, 60),
                                  10000);
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QTRY_VERIFY2_WITH_TIMEOUT(framed(results), describe(results).constData(), 10000);
        const QRect first = results->frameGeometry();
        QVERIFY(available().contains(first));
        const QPoint mainPlace = main->frameGeometry().topLeft();
        for (int round = 1; round <= 3; ++round) {
            main->HideToTray();
            QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 10000);
            main->BringBack();
            QTRY_VERIFY2_WITH_TIMEOUT(framed(main), describe(main).constData(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(main->frameGeometry().topLeft(), mainPlace, 10000);
            results = searchFor(*run, u"song"_s);
            QVERIFY(results);
            QTRY_VERIFY2_WITH_TIMEOUT(framed(results), describe(results).constData(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(results->frameGeometry().top(), first.top(), 10000);
            QVERIFY2(available().contains(results->frameGeometry()), describe(results).constData());
        }
    }

    void favoritesClearOfTheMainWindow()
    {
        auto run = musicRun();
        QVERIFY(mainAtTop(*run));
        frmMain* main = run->main.get();
        // The main window at the left, half-way down: no room under it, but
        // room beside it (or above it) even at 150 %.
        const QPoint middle(available().left(), available().center().y());
        main->move(middle);
        QTRY_COMPARE_WITH_TIMEOUT(main->frameGeometry().topLeft(), middle, 10000);
        run->context.ShowFavorites();
        QWidget* favorites = run->context.FavoritesWindow();
        QVERIFY(favorites);
        QTRY_VERIFY2_WITH_TIMEOUT(framed(favorites), describe(favorites).constData(), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(!favorites->frameGeometry().intersects(main->frameGeometry()),
                                  (describe(favorites) + " over " + describe(main)).constData(),
                                  10000);
        QVERIFY2(available().contains(favorites->frameGeometry()), describe(favorites).constData());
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
        int ticks = 0;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !framed(box))
                return;
            boxFrame = box->frameGeometry();
            const QPoint off = boxFrame.center() - available().center();
            // Framed, the box may still take its final place: given time to, then answered.
            if ((qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2) || ++ticks > 250)
                box->done(QMessageBox::No);
        });
        watch.start();
        frmMain main(context);
        main.SetTrayAvailable(true);
        main.SetProcessEnd([] {});
        main.StartUp();
        watch.stop();
        QVERIFY(!boxFrame.isEmpty());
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
        server.openbox.start(QStandardPaths::findExecutable(u"openbox"_s), {u"--sm-disable"_s});
        if (!server.openbox.waitForStarted(10000))
            return {};
        // Up once it names its check window on the root window.
        const auto managing = [&] {
            QProcess xprop;
            xprop.start(QStandardPaths::findExecutable(u"xprop"_s),
                        {u"-display"_s, display, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
            return xprop.waitForFinished(10000) && xprop.readAll().contains("window id");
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
        env.insert(QString::fromLatin1(kChildVariable), u"1"_s);
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"QT_SCALE_FACTOR"_s);
        if (!dpi.isEmpty())
            env.insert(u"QT_FONT_DPI"_s, dpi);
        else
            env.remove(u"QT_FONT_DPI"_s);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList{});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForFinished(300000));
        const QByteArray output = child.readAll();
        qInfo("%s", output.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 "the windows failed under openbox (their output is above)");
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QApplication app(argc, argv);
        X11Windows windows;
        return QTest::qExec(&windows, argc, argv);
    }
    QCoreApplication app(argc, argv);
    X11Launcher launcher;
    return QTest::qExec(&launcher, argc, argv);
}

#include "tst_x11.moc"
