// A D-Bus tray (a StatusNotifier host, as GNOME's AppIndicator extension and
// KDE have) that starts after the program: the program, started on an X
// server without any tray and with a session bus of the test's own, adds its
// icon once a stand-in watcher with a host takes the bus name; the watcher
// going and a new one coming give the icon again. dbus-monitor shows the
// test when the program first looks for the tray, so that the host comes only
// after that. Without Xvfb, dbus-daemon or dbus-monitor it skips, saying so.

#include "core/savefile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
    QProcess m_monitor; // dbus-monitor: the calls to the tray's registry, as the bus routes them
    QProcess m_xvfb;
    QString m_address; // of the session bus
    QString m_display;

    /** The next line a started process prints (the next that holds part), or empty after timeoutMs. */
    static QByteArray firstLine(QProcess& process, int timeoutMs, const QByteArray& part = {})
    {
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.contains(part))
                    return line;
            }
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return {};
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    /** The test's own connection to its session bus. */
    static QDBusConnection bus() { return QDBusConnection(u"latetray"_s); }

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
        const QString monitor = QStandardPaths::findExecutable(u"dbus-monitor"_s);
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (daemon.isEmpty() || monitor.isEmpty() || xvfb.isEmpty())
            QSKIP("Needs dbus-daemon, dbus-monitor and Xvfb (scripts/setup.sh installs them).");
        m_bus.start(daemon, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        m_address = QString::fromLatin1(firstLine(m_bus, 10000));
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon named no address");
        QVERIFY2(QDBusConnection::connectToBus(m_address, u"latetray"_s).isConnected(),
                 qPrintable(bus().lastError().message()));
        // Every call to the tray's registry, also while no registry is there. The
        // bus drops a monitor's names once it watches: then it sees all.
        m_monitor.start(monitor, {u"--address"_s, m_address, u"--monitor"_s,
                                  u"type='method_call',destination='org.kde.StatusNotifierWatcher'"_s});
        QVERIFY2(!firstLine(m_monitor, 10000, "member=NameLost").isEmpty(), "dbus-monitor did not start");
        // An X server without a tray; it names the display it chose.
        m_xvfb.start(xvfb, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"800x600x24"_s, u"-nolisten"_s,
                            u"tcp"_s});
        const QByteArray display = firstLine(m_xvfb, 10000);
        QVERIFY2(!display.isEmpty(), "Xvfb named no display");
        m_display = u':' + QString::fromLatin1(display);
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(u"latetray"_s);
        for (QProcess* process : {&m_xvfb, &m_monitor, &m_bus}) {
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
        // The program first looks for the tray after its window's first paint:
        // it asks the registry whether a host is registered, and there is none.
        // Its watch for the registry's coming goes on the same connection before
        // that call, so the bus has it by then: a watcher started now comes late.
        const QByteArray look = firstLine(m_monitor, 20000, "member=Get");
        QVERIFY2(!look.isEmpty(), "the program did not look for the tray's registry on the bus");
        const QString caller = QRegularExpression(u"sender=(\\S+)"_s).match(QString::fromLatin1(look)).captured(1);
        const QDBusReply<uint> callerPid = bus().interface()->servicePid(caller);
        QVERIFY2(callerPid.isValid(), qPrintable(callerPid.error().message()));
        QCOMPARE(qint64(callerPid.value()), app.processId());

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
