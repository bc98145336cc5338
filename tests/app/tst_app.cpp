#include "app/singleinstance.h"
#include "core/inifile.h"
#include "core/savefile.h"
#include "support/snapshot.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
/**
 * True once the main thread of process pid waits for events (asleep in poll),
 * as in the program's event loop or a message box; also where the system does
 * not tell where a thread sleeps.
 */
bool waitsForEvents(qint64 pid)
{
#ifdef Q_OS_LINUX
    const QByteArray where = ReadWholeFile(u"/proc/%1/wchan"_s.arg(pid)).trimmed();
    return where.isEmpty() || where == "0" || where.contains("poll");
#else
    Q_UNUSED(pid);
    return true;
#endif
}

/** The program's environment for a run on dataFolder without a display. */
QProcessEnvironment programEnvironment(const QString& dataFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"SONGHOUND_HOME"_s, dataFolder);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return env;
}
/** Sets an environment variable for one test and restores it after. */
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

#ifdef Q_OS_UNIX
/** Owner and mode bits of path (not following a link), or false. */
bool ownerAndMode(const QString& path, uid_t* owner, mode_t* mode)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *owner = info.st_uid;
    *mode = info.st_mode;
    return true;
}
#endif
} // namespace

class tst_app : public QObject {
    Q_OBJECT
private Q_SLOTS:
#ifdef Q_OS_UNIX
    void initTestCase()
    {
        // Sockets and start locks of these runs go to a private runtime
        // folder of their own, removed with it.
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
#endif

    void secondClaimAsksTheFirst()
    {
        QTemporaryDir data;
        SingleInstance first(data.path());
        QVERIFY(first.Claim());
        QSignalSpy shown(&first, &SingleInstance::showRequested);
        SingleInstance second(data.path() + u'/');
        // The desktop's token for the second start goes to the first, for its window.
        qputenv("XDG_ACTIVATION_TOKEN", "desktop-shell/Songhound/42_TIME1");
        QVERIFY(!second.Claim());
        qunsetenv("XDG_ACTIVATION_TOKEN");
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.first().first().toString(), u"desktop-shell/Songhound/42_TIME1"_s);
        SingleInstance fourth(data.path());
        QVERIFY(!fourth.Claim());
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(shown.last().first().toString(), QString());

        QTemporaryDir other; // another data folder is another program
        SingleInstance third(other.path());
        QVERIFY(third.Claim());
    }

    void startLockLeftBehindIsNoObstacle()
    {
        // The lock file of a start that crashed (or of an older version) stays
        // where it was; the next start takes the lock and listens.
        QTemporaryDir data;
        const QString key = SingleInstance::KeyFor(data.path());
        if (key.isEmpty())
            QSKIP("no private runtime folder here");
        writeBytes(key + u".lock"_s, "12345\nsonghound\nelsewhere\n");
        SingleInstance first(data.path());
        QVERIFY(first.Claim());
        QCOMPARE(first.ServerPath(), key);
        SingleInstance second(data.path());
        QVERIFY(!second.Claim());
    }

    void keyDependsOnTheDataFolder()
    {
        QCOMPARE(SingleInstance::KeyFor(u"/a/b/"_s), SingleInstance::KeyFor(u"/a/b"_s));
        QVERIFY(SingleInstance::KeyFor(u"/a/b"_s) != SingleInstance::KeyFor(u"/a/c"_s));
    }

    void dataFolderThroughALinkIsTheSameProgram()
    {
        QTemporaryDir tmp;
        const QString real = tmp.filePath(u"real"_s);
        const QString link = tmp.filePath(u"link"_s);
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, link));
        QCOMPARE(SingleInstance::KeyFor(link + u'/'), SingleInstance::KeyFor(real));
        // Also for a data folder not made yet, under a linked parent.
        QCOMPARE(SingleInstance::KeyFor(link + u"/Songhound/"_s), SingleInstance::KeyFor(real + u"/Songhound"_s));

        SingleInstance first(real);
        QVERIFY(first.Claim());
        SingleInstance second(link);
        QVERIFY(!second.Claim());
    }

#ifdef Q_OS_UNIX
    void socketLivesInThePrivateRuntimeFolder_data()
    {
        QTest::addColumn<int>("runtimeMode"); // -1: no XDG_RUNTIME_DIR
        QTest::addColumn<bool>("usesRuntime");
        QTest::addRow("private runtime folder") << 0700 << true;
        QTest::addRow("runtime folder others may enter") << 0755 << false;
        QTest::addRow("no runtime folder") << -1 << false;
    }
    void socketLivesInThePrivateRuntimeFolder()
    {
        // The shared temporary folder is open to every user: one of them
        // could take the name first and keep the program from starting.
        QFETCH(int, runtimeMode);
        QFETCH(bool, usesRuntime);
        QTemporaryDir runtime, temp, data;
        QVERIFY(QFile::setPermissions(temp.path(), QFile::Permissions(0x7777))); // shared, like /tmp
        EnvGuard tmpdir("TMPDIR", QFile::encodeName(temp.path()));
        EnvGuard xdg("XDG_RUNTIME_DIR", runtimeMode < 0 ? QByteArray() : QFile::encodeName(runtime.path()));
        if (runtimeMode >= 0)
            QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(runtimeMode)), 0);

        SingleInstance instance(data.path());
        QVERIFY(instance.Claim());
        const QString folder = QFileInfo(instance.ServerPath()).path();
        QVERIFY2(!folder.isEmpty() && folder != u"."_s, qPrintable(instance.ServerPath()));
        if (usesRuntime)
            QCOMPARE(folder, runtime.path());
        else
            QCOMPARE(QFileInfo(folder).path(), temp.path()); // a folder of its own in there
        uid_t owner = 0;
        mode_t mode = 0;
        QVERIFY(ownerAndMode(folder, &owner, &mode));
        QVERIFY(S_ISDIR(mode));
        QCOMPARE(owner, ::geteuid());
        QCOMPARE(mode & 0777, mode_t(0700));
    }

    void showRequestsAsTheyArrive_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces"); // written one after another
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("token"); // that the last request carries
        QTest::addRow("one") << QList<QByteArray>{"show\n"} << 1 << QString();
        QTest::addRow("in pieces") << QList<QByteArray>{"sh", "ow", "\n"} << 1 << QString();
        QTest::addRow("two at once") << QList<QByteArray>{"show\nshow\n"} << 2 << QString();
        QTest::addRow("after other bytes") << QList<QByteArray>{"hello\nsh", "ow\n"} << 1 << QString();
        QTest::addRow("cut short") << QList<QByteArray>{"sho"} << 0 << QString();
        QTest::addRow("nothing") << QList<QByteArray>{} << 0 << QString();
        QTest::addRow("token") << QList<QByteArray>{SingleInstance::ShowRequest("t0k_1/a")} << 1 << u"t0k_1/a"_s;
        QTest::addRow("token in pieces") << QList<QByteArray>{"activation-token ab", "c\nsh", "ow\n"} << 1
                                         << u"abc"_s;
        QTest::addRow("token for the first only") << QList<QByteArray>{"activation-token abc\nshow\nshow\n"} << 2
                                                  << QString();
        QTest::addRow("token with a space") << QList<QByteArray>{"activation-token a b\nshow\n"} << 1 << QString();
        QTest::addRow("token cut short") << QList<QByteArray>{"activation-token abc", "show\n"} << 1 << QString();
        QTest::addRow("long lead") << QList<QByteArray>{QByteArray(10000, 'x'), "show\n"} << 1 << QString();
    }
    void showRequestsAsTheyArrive()
    {
        // Each whole request that a later start sends asks for the window once,
        // however the bytes come; the connection is closed when the start ends.
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, requests);
        QFETCH(QString, token);
        QTemporaryDir data;
        SingleInstance first(data.path());
        QVERIFY(first.Claim());
        QSignalSpy shown(&first, &SingleInstance::showRequested);
        const QByteArray path = QFile::encodeName(first.ServerPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        for (const QByteArray& piece : pieces) {
            QCOMPARE(::write(fd, piece.constData(), size_t(piece.size())), ssize_t(piece.size()));
            QTest::qWait(20); // read apart
        }
        ::close(fd);
        QTRY_COMPARE(shown.size(), requests);
        QTest::qWait(50); // and no more after
        QCOMPARE(shown.size(), requests);
        if (requests > 0)
            QCOMPARE(shown.last().first().toString(), token);
    }

    void showRequestsWithoutATokenAreThePlainOnes()
    {
        QCOMPARE(SingleInstance::ShowRequest(QByteArray()), QByteArray("show\n"));
        QCOMPARE(SingleInstance::ShowRequest("has space"), QByteArray("show\n"));
        QCOMPARE(SingleInstance::ShowRequest(QByteArray(600, 'x')), QByteArray("show\n"));
        QCOMPARE(SingleInstance::ShowRequest("abc"), QByteArray("activation-token abc\nshow\n"));
    }

    void foreignFoldersAndListenersAreNotUsed()
    {
        // Another user's folder where ours would be made, and another user
        // listening on our name: neither keeps the program from starting.
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        constexpr uid_t kNobody = 65534;
        QTemporaryDir temp, data;
        QVERIFY(QFile::setPermissions(temp.path(), QFile::Permissions(0x7777)));
        EnvGuard tmpdir("TMPDIR", QFile::encodeName(temp.path()));
        EnvGuard xdg("XDG_RUNTIME_DIR", QByteArray());
        const QByteArray squatted = QFile::encodeName(temp.path() + u"/songhound-0"_s);
        QCOMPARE(::mkdir(squatted.constData(), 0777), 0);
        QCOMPARE(::chown(squatted.constData(), kNobody, kNobody), 0);
        {
            SingleInstance instance(data.path());
            QVERIFY(instance.Claim()); // runs, on its own
            QVERIFY(!instance.ServerPath().startsWith(temp.path()));
        }

        // A listener of another user in our own folder (only root could put
        // one there): the program takes the name over instead of asking it.
        QTemporaryDir runtime;
        QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
        EnvGuard ownRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QByteArray socketPath = QFile::encodeName(SingleInstance::KeyFor(data.path()));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()) + 1);
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Bound by root, listening (and so known to peers) as "nobody".
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
                || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0
                || ::listen(fd, 8) != 0)
                ::_exit(1);
            (void)::write(ready[1], "L", 1);
            for (;;)
                ::accept(fd, nullptr, nullptr);
        }
        QVERIFY(child > 0);
        const auto stopChild = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        ::close(ready[1]);
        char said = 0;
        QCOMPARE(::read(ready[0], &said, 1), ssize_t(1)); // it listens now
        ::close(ready[0]);
        SingleInstance instance(data.path());
        QVERIFY(instance.Claim());
        QCOMPARE(instance.ServerPath(), QFile::decodeName(socketPath));
    }
#endif

    void secondStartEndsAndWritesNothing()
    {
        QTemporaryDir data;
        QFile marker(data.filePath(u".welcomed"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        WriteIniValue(data.filePath(u"Settings.ini"_s), u"MusicSearch"_s, u"AutoPlayAll"_s, u"True"_s);
        const QProcessEnvironment env = programEnvironment(data.path());

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(SH_APP_PATH), {});
        QVERIFY(first.waitForStarted());
        // Custom.ini is the last file the start-up writes; the socket is what
        // the second start finds; then the program waits in its event loop.
        const QString socket = SingleInstance::KeyFor(data.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data.filePath(u"Custom.ini"_s))
                                     && (socket.isEmpty() || QFile::exists(socket))
                                     && waitsForEvents(first.processId()),
                                 10000);
        const auto before = snapshot(data.path());

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(SH_APP_PATH), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(snapshot(data.path()), before);

#ifdef Q_OS_UNIX
        // Ended by the system (a task manager, logging off): it shuts down as from Exit.
        WriteIniValue(data.filePath(u"Settings.ini"_s), u"MusicSearch"_s, u"AutoPlayAll"_s, u"x"_s);
        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(ReadIniValue(data.filePath(u"Settings.ini"_s), u"MusicSearch"_s, u"AutoPlayAll"_s),
                 u"True"_s);
#else
        first.kill();
        first.waitForFinished(10000);
#endif
    }

#ifdef Q_OS_UNIX
    void endsWhileTheWelcomeQuestionIsOpen()
    {
        // Found by starting the program on a fresh machine under `timeout`:
        // a first start waits on the welcome question, and a termination
        // request then must still end it.
        QTemporaryDir data;
        QProcess app;
        app.setProcessEnvironment(programEnvironment(data.path()));
        app.start(QStringLiteral(SH_APP_PATH), {});
        QVERIFY(app.waitForStarted());
        // Once the program catches SIGTERM (bit 15 of SigCgt), it is at or near the question.
        const QString status = u"/proc/%1/status"_s.arg(app.processId());
        auto catchesTerm = [&] {
            const QByteArray text = ReadWholeFile(status);
            const qsizetype at = text.indexOf("SigCgt:");
            return at >= 0 && (text.mid(at + 7, 17).trimmed().toULongLong(nullptr, 16) & (1u << (SIGTERM - 1)));
        };
        // It catches SIGTERM, and then the first thing it waits in is the question's round of events.
        QTRY_VERIFY_WITH_TIMEOUT(catchesTerm() && waitsForEvents(app.processId()), 10000);
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(!QFile::exists(data.filePath(u".welcomed"_s))); // asked again next time
    }
#endif

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(tst_app)
#include "tst_app.moc"
