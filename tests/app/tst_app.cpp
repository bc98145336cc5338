#include "app/singleinstance.h"
#include "core/inifile.h"
#include "core/savefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
/** Every file of folder with its bytes. */
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        files.insert(it.fileName(), ReadWholeFile(it.filePath()));
    }
    return files;
}

/** The program's environment for a run on dataFolder without a display. */
QProcessEnvironment programEnvironment(const QString& dataFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"SONGHOUND_HOME"_s, dataFolder);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return env;
}
} // namespace

class tst_app : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondClaimAsksTheFirst()
    {
        QTemporaryDir data;
        SingleInstance first(data.path());
        QVERIFY(first.Claim());
        QSignalSpy shown(&first, &SingleInstance::showRequested);
        SingleInstance second(data.path() + u'/');
        QVERIFY(!second.Claim());
        QVERIFY(shown.wait(5000));

        QTemporaryDir other; // another data folder is another program
        SingleInstance third(other.path());
        QVERIFY(third.Claim());
    }

    void keyDependsOnTheDataFolder()
    {
        QCOMPARE(SingleInstance::KeyFor(u"/a/b/"_s), SingleInstance::KeyFor(u"/a/b"_s));
        QVERIFY(SingleInstance::KeyFor(u"/a/b"_s) != SingleInstance::KeyFor(u"/a/c"_s));
    }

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
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data.filePath(u"Custom.ini"_s)), 10000);
        QTest::qWait(300);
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
        QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(), 10000);
        QTest::qWait(500);
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(!QFile::exists(data.filePath(u".welcomed"_s))); // asked again next time
    }
#endif
};

QTEST_GUILESS_MAIN(tst_app)
#include "tst_app.moc"
