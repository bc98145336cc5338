// A D-Bus tray (a StatusNotifier host, as GNOME's AppIndicator extension and
// KDE have) that starts after the program: the program, started on an X
// server without any tray and with a session bus of the test's own, adds its
// icon once a stand-in watcher with a host takes the bus name; the watcher
// going and a new one coming give the icon again. Without Xvfb or
// dbus-daemon it skips, saying so.

#include "core/savefile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

class tst_lateTray : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_xvfb;
    QString m_address; // of the session bus
    QString m_display;

    /** The first line a started process prints, or empty after timeoutMs. */
    static QByteArray firstLine(QProcess& process, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!process.canReadLine() && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
    }

    /** The names on the test's session bus. */
    QStringList busNames() const
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, u"names"_s);
        QStringList names = bus.interface()->registeredServiceNames().value();
        QDBusConnection::disconnectFromBus(u"names"_s);
        return names;
    }

    /** Starts the stand-in watcher; false when it did not take the name. */
    bool startWatcher(QProcess& watcher)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
        watcher.setProcessEnvironment(env);
        watcher.start(QStringLiteral(SH_FAKEWATCHER_PATH), {});
        return firstLine(watcher, 10000) == "watching";
    }

    /** Waits for the next icon that registers with watcher. */
    static bool iconRegistered(QProcess& watcher)
    {
        return firstLine(watcher, 20000).startsWith("item ");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (daemon.isEmpty() || xvfb.isEmpty())
            QSKIP("Needs dbus-daemon and Xvfb (scripts/setup.sh installs them).");
        m_bus.start(daemon, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        m_address = QString::fromLatin1(firstLine(m_bus, 10000));
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon named no address");
        // An X server without a tray; it names the display it chose.
        m_xvfb.start(xvfb, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"800x600x24"_s, u"-nolisten"_s,
                            u"tcp"_s});
        const QByteArray display = firstLine(m_xvfb, 10000);
        QVERIFY2(!display.isEmpty(), "Xvfb named no display");
        m_display = u':' + QString::fromLatin1(display);
    }

    void cleanupTestCase()
    {
        for (QProcess* process : {&m_xvfb, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished();
            }
        }
    }

    void aHostThatComesLaterGetsTheIcon()
    {
        const QString data = m_dir.filePath(u"data"_s);
        const QString runtime = m_dir.filePath(u"runtime"_s);
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(WriteFileAtomically(QDir(data).filePath(u".welcomed"_s), QByteArray()));

        const QStringList before = busNames();
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"SONGHOUND_HOME"_s, data);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        env.insert(u"DISPLAY"_s, m_display);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"XDG_CURRENT_DESKTOP"_s);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(SH_APP_PATH), {});
        QVERIFY(app.waitForStarted());
        const auto end = qScopeGuard([&app] {
            ::kill(pid_t(app.processId()), SIGTERM);
            if (!app.waitForFinished(10000))
                app.kill();
        });
        // The program joins the bus as it first looks for the tray (after its
        // window's first paint): there is none then.
        QTRY_VERIFY_WITH_TIMEOUT(busNames().size() > before.size(), 20000);
        // Its look comes right after joining. Waiting a little more makes sure
        // that the watcher below comes after that look (a watcher that came
        // first would only make this test weaker, never fail it).
        QTest::qWait(300);

        QProcess watcher;
        QVERIFY(startWatcher(watcher));
        QVERIFY2(iconRegistered(watcher), "no tray icon came to the host that started later");

        // The host goes (a desktop shell restarting) and comes back: the icon comes back too.
        watcher.kill();
        watcher.waitForFinished();
        QProcess again;
        QVERIFY(startWatcher(again));
        QVERIFY2(iconRegistered(again), "no tray icon came to the host that came back");
        QCOMPARE(app.state(), QProcess::Running);
        again.kill();
        again.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(tst_lateTray)
#include "tst_latetray.moc"
