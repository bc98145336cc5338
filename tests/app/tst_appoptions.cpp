// The desktop program's --help and --version: answered on a terminal, with
// no display and without a word to a running copy.

#include "app/singleinstance.h"
#include "support/helpoptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct AppRun {
    int code = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

/** Runs the desktop program with args in env; waits up to half a minute. */
AppRun runApp(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SH_APP_PATH), args);
    if (!p.waitForFinished(30000))
        p.kill();
    p.waitForFinished();
    return {p.exitCode(), p.exitStatus(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

/** An environment where no display can be opened: no X, no Wayland, no platform chosen. */
QProcessEnvironment noDisplay(const QString& dataFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        env.remove(name);
    env.insert(u"SONGHOUND_HOME"_s, dataFolder);
    return env;
}

} // namespace

class tst_appoptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The running copy's socket goes to a private runtime folder of this test.
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("start");
        QTest::addRow("--help") << QStringList{u"--help"_s} << u"Usage: songhound "_s;
        QTest::addRow("-h") << QStringList{u"-h"_s} << u"Usage: songhound "_s;
        QTest::addRow("--version") << QStringList{u"--version"_s} << u"songhound 1."_s;
        QTest::addRow("after a Qt option") << QStringList{u"-style"_s, u"Fusion"_s, u"--version"_s}
                                           << u"songhound 1."_s;
        QTest::addRow("help wins") << QStringList{u"--version"_s, u"--help"_s} << u"Usage: songhound "_s;
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, start);
        QTemporaryDir tmp;
        const QString data = tmp.filePath(u"data"_s);
        const AppRun run = runApp(args, noDisplay(data));
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // no word of a display
        QVERIFY(!QFileInfo::exists(data));                // nothing made, nothing written
    }

    void helpNamesTheProgramsOwnOptions()
    {
        QTemporaryDir tmp;
        QStringList names;
        for (const HelpOption& option : HelpOptions(runApp({u"--help"_s}, noDisplay(tmp.path())).out, false))
            names.append(option.name);
        QCOMPARE(names, (QStringList{u"-h"_s, u"--help"_s, u"--version"_s}));
    }

    void aRunningCopyIsNotAsked()
    {
        QTemporaryDir data;
        SingleInstance running(data.path());
        QVERIFY(running.Claim());
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        // With a display to open, so that nothing but the options keeps it from the running copy.
        QProcessEnvironment env = noDisplay(data.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        for (const QString& arg : {u"--help"_s, u"--version"_s}) {
            const AppRun run = runApp({arg}, env);
            QCOMPARE(run.code, 0);
            QVERIFY(!run.out.isEmpty());
        }
        // Whatever reached the socket has been taken in and read by now.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 0);

        // A plain second start asks it, on the same socket.
        const AppRun second = runApp({}, env);
        QCOMPARE(second.code, 0);
        QVERIFY(shown.wait(10000));
        QCOMPARE(shown.count(), 1);
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(tst_appoptions)
#include "tst_appoptions.moc"
