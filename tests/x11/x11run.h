#pragma once

// The windows on a real X server with a window manager: Xvfb and openbox,
// started by the test program itself. Run plainly, a program is the launcher:
// for each screen of its table it starts Xvfb on a free display and openbox
// on it, then runs itself again as an X client there, and passes only when
// those runs pass. Without the tools it skips, saying so. Every check of the
// client waits for the window manager, not for time: a window counts as
// placed once the window manager has framed it (its _NET_FRAME_EXTENTS) and a
// round trip through it (wmsync.h) has left every window where it stands.

#include "support/childtests.h"
#include "support/musictree.h"
#include "support/uirun.h"
#include "ui/twips.h"
#include "x11/wmsync.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

/** Set on the root window once the window manager has started. */
inline constexpr const char* kX11ReadyProperty = "_SONGHOUND_WM_READY";

/** What the X server and the window manager say of window (for a failure's message). */
inline QByteArray WindowManagersView(const QWidget* window)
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
    run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE"),
                                  QStringLiteral("_NET_FRAME_EXTENTS"),
                                  QStringLiteral("_NET_WM_STATE")});
    run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    return view;
}

/** The screen's available area, in Qt's coordinates. */
inline QRect AvailableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

/**
 * What the windows' test classes share: the window manager's sync, a run of
 * the program in folders of its own, and waits for the window manager.
 */
class OpenboxWindows : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_music;
    std::unique_ptr<WindowManagerSync> m_wm;

private slots:
    void initTestCase() { QVERIFY(startSync()); }
    void cleanupTestCase() { m_wm.reset(); }
    // Enough matches for a Results window of the designed height and more.
    void init() { newFolders(30); }

protected:
    /** Before the first test: the window manager is up when it frames a window. */
    bool startSync()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            return false;
        m_wm = std::make_unique<WindowManagerSync>();
        QWidget probe;
        probe.resize(200, 100);
        probe.show();
        if (!placed(&probe))
            return false;
        // The frame as the window manager tells it (the program's own
        // reckoning would remember the probe's frame for the windows to come).
        const QRect outer = m_wm->Frame(&probe);
        const QRect client = probe.geometry();
        const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                             outer.right() - client.right(), outer.bottom() - client.bottom());
        qInfo("screen %dx%d, available %d,%d %dx%d, %g DPI, pixel ratio %g, frame %d,%d,%d,%d",
              QGuiApplication::primaryScreen()->size().width(),
              QGuiApplication::primaryScreen()->size().height(), AvailableArea().x(),
              AvailableArea().y(), AvailableArea().width(), AvailableArea().height(),
              QGuiApplication::primaryScreen()->logicalDotsPerInchY(), probe.devicePixelRatioF(),
              frame.left(), frame.top(), frame.right(), frame.bottom());
        return true;
    }
    /** Before each test: a data folder and a folder of songs ("Song 01.mp3"...). */
    void newFolders(int songs)
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_music = std::make_unique<QTemporaryDir>();
        numberedSongs(m_music->path() + QStringLiteral("/Many"), songs);
    }
    /** A started run of a welcomed user whose folder list is the songs' folder. */
    std::unique_ptr<Run> musicRun()
    {
        touch(m_data->filePath(QStringLiteral(".welcomed")));
        writeBytes(m_data->filePath(QStringLiteral("Settings.ini")),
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
                 WindowManagersView(window).constData());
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
};

/** One X server for the windows: its screen and, for a larger scale, its fonts' DPI. */
struct X11Screen {
    QByteArray name;
    QString screen; // Xvfb's -screen argument, e.g. "1280x1024x24"
    QString dpi;    // QT_FONT_DPI, empty for the server's own
};

/** Starts the X server and the window manager for each screen, and runs the windows there. */
class X11Launcher : public QObject {
    Q_OBJECT

public:
    X11Launcher(const char* childVariable, QList<X11Screen> screens, QStringList tools)
        : m_childVariable(childVariable), m_screens(std::move(screens)), m_tools(std::move(tools))
    {
    }

private:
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
        server.xvfb.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                          {QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"), screen,
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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
        const QString display = u':' + QString::fromLatin1(out.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        server.openbox.setProcessEnvironment(env);
        server.openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.openbox.setStandardOutputFile(QProcess::nullDevice());
        // Openbox names its check window on the root window early in its
        // start, before it listens to the X server: a window mapped in
        // between may never be managed (its map request waits, unread, while
        // openbox sleeps). It is up once its start-up command has run, which
        // it runs just before its event loop: that command marks the root
        // window.
        const QString ready = QLatin1StringView(kX11ReadyProperty);
        server.openbox.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                             {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                              u'\'' + QStandardPaths::findExecutable(QStringLiteral("xprop"))
                                  + QStringLiteral("' -root -f ") + ready
                                  + QStringLiteral(" 32c -set ") + ready + QStringLiteral(" 1")});
        if (!server.openbox.waitForStarted(10000))
            return {};
        const auto managing = [&] {
            QProcess xprop;
            xprop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                        {QStringLiteral("-display"), display, QStringLiteral("-root"), ready});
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
        for (const QString& tool : m_tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + QStringLiteral(
                                     " is not installed: no X server with a window manager to "
                                     "run the window tests under (scripts/setup.sh installs it)")));
        }
    }

    void windowsUnderOpenbox_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("dpi");
        for (const X11Screen& s : m_screens)
            QTest::newRow(s.name.constData()) << s.screen << s.dpi;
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
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (!dpi.isEmpty())
            env.insert(QStringLiteral("QT_FONT_DPI"), dpi);
        else
            env.remove(QStringLiteral("QT_FONT_DPI"));
        const QString failed = RunChildTests(env, m_childVariable, 300000);
        QVERIFY2(failed.isEmpty(),
                 qPrintable(QStringLiteral("the windows failed under openbox: ") + failed));
    }

private:
    const char* m_childVariable;
    QList<X11Screen> m_screens;
    QStringList m_tools;
};

/**
 * The main of an X11 test program: the windows' tests (Windows) when run as the
 * client (childVariable set), else the launcher over screens.
 */
template <class Windows>
int RunUnderOpenbox(int argc, char** argv, const char* childVariable, QList<X11Screen> screens,
                    QStringList tools)
{
    if (qEnvironmentVariableIsSet(childVariable)) {
        QApplication app(argc, argv);
        Windows windows;
        return QTest::qExec(&windows, argc, argv);
    }
    QCoreApplication app(argc, argv);
    tools << QStringLiteral("Xvfb") << QStringLiteral("openbox") << QStringLiteral("xprop");
    X11Launcher launcher(childVariable, std::move(screens), std::move(tools));
    return QTest::qExec(&launcher, argc, argv);
}
