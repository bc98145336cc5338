#pragma once

// A test program that is its own launcher: run plainly, it starts a display
// server and runs itself again as a client there (the child, told so by an
// environment variable), where the window tests run.

#include <QApplication>
#include <QProcess>
#include <QtTest>

/**
 * Runs this program again as the child, with env and childVariable set, for
 * at most timeoutMs; the child's output goes to the log. Empty when every test
 * of the child passed, else what went wrong.
 */
inline QString RunChildTests(QProcessEnvironment env, const char* childVariable, int timeoutMs)
{
    using namespace Qt::StringLiterals;
    env.insert(QString::fromLatin1(childVariable), u"1"_s);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{});
    if (!child.waitForStarted(10000))
        return u"it did not start: "_s + child.errorString();
    const bool finished = child.waitForFinished(timeoutMs);
    qInfo("%s", child.readAll().constData());
    if (!finished) {
        child.kill();
        child.waitForFinished();
        return u"it did not end in %1 s (its output is above)"_s.arg(timeoutMs / 1000);
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return u"its output is above"_s;
    return {};
}

/** The main() of such a program: Child's tests in the child, Launcher's when run plainly. */
template <class Child, class Launcher>
int ChildOrLauncherMain(int argc, char** argv, const char* childVariable)
{
    if (qEnvironmentVariableIsSet(childVariable)) {
        QApplication app(argc, argv);
        Child tests;
        return QTest::qExec(&tests, argc, argv);
    }
    QCoreApplication app(argc, argv);
    Launcher tests;
    return QTest::qExec(&tests, argc, argv);
}
