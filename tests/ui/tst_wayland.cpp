// The main window on Wayland without a tray, under weston's headless back
// end: Close minimises it (weston takes it off the screen, and no program may
// un-minimise its own window there), and a second start of the program
// brings it back on the screen. What is on the screen is read from weston's
// screenshots (the window's pure green is counted). Run plainly, this is the
// launcher: it starts weston on a socket of its own and runs itself again as
// a Wayland client there. Without weston or Qt's Wayland plugin it skips,
// saying so. tests/wayland.sh runs it by hand and keeps the screenshots.

#include "app/singleinstance.h"
#include "support/childtests.h"
#include "support/uirun.h"

#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr char kChildVariable[] = "SH_WAYLAND_CHILD";

/** Pixels of the window's pure green in img. */
qsizetype greenPixels(const QImage& img)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    qsizetype n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] & 0xffffff) == 0x00ff00;
    }
    return n;
}

} // namespace

/** The checks, as a Wayland client of the weston the launcher started. */
class tst_waylandChild : public QObject {
    Q_OBJECT

    QTemporaryDir m_shots;
    int m_taken = 0;

    /** weston's picture of its screen now (saved where SH_WAYLAND_SHOTS names, for a person). */
    QImage screenshot(const QString& name)
    {
        QProcess shooter;
        shooter.setWorkingDirectory(m_shots.path());
        shooter.start(QStandardPaths::findExecutable(u"weston-screenshooter"_s), {});
        if (!shooter.waitForFinished(10000))
            return QImage();
        QString newest;
        for (QDirIterator it(m_shots.path(), {u"wayland-screenshot-*.png"_s}); it.hasNext();)
            newest = it.next();
        QImage img(newest);
        QFile::remove(newest);
        if (const QString keep = qEnvironmentVariable("SH_WAYLAND_SHOTS"); !keep.isEmpty())
            img.save(QDir(keep).filePath(u"%1-%2.png"_s.arg(++m_taken).arg(name)));
        return img;
    }

    /** True once the window's green is on the screen (shown) or off it, within ten seconds. */
    bool onScreen(bool shown, const QString& name)
    {
        QDeadlineTimer deadline(10000);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QImage img = screenshot(name);
            if (!img.isNull() && (greenPixels(img) > 1000) == shown)
                return true;
            QTest::qWait(100);
        } while (!deadline.hasExpired());
        return false;
    }

private Q_SLOTS:
    void closeMinimisesAndASecondStartBringsTheWindowBack()
    {
        QTemporaryDir data;
        auto run = welcomedRun(data);
        frmMain& main = run->start(false); // no tray on this desktop
        SingleInstance instance(run->state.DataFolder);
        QVERIFY(instance.Claim());
        QString token = u"none"_s;
        connect(&instance, &SingleInstance::showRequested, &main, [&main, &token](const QString& t) {
            token = t;
            main.ShowFromSecondStart(t);
        });
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY2(onScreen(true, u"started"_s), "the window never came on the screen");

        main.close(); // the title bar's close box
        QVERIFY(main.isVisible()); // minimised, not hidden: there is no tray to come back from
        QVERIFY2(onScreen(false, u"closed"_s), "Close did not take the window off the screen");

        // A second start, as the desktop's launcher makes it (with a token).
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"SONGHOUND_HOME"_s, run->state.DataFolder);
        env.insert(u"XDG_ACTIVATION_TOKEN"_s, u"launcher-token-1"_s);
        env.remove(QString::fromLatin1(kChildVariable));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(SH_APP_PATH), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(token, u"launcher-token-1"_s);
        QVERIFY2(onScreen(true, u"second-start"_s), "the second start did not bring the window back");
        QVERIFY(main.isVisible());
        QVERIFY(!main.isMinimized());
    }
};

/** The launcher: weston headless on a socket of its own, and this program again under it. */
class tst_wayland : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void underWestonHeadless()
    {
        for (const QString& tool : {u"weston"_s, u"weston-screenshooter"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed (scripts/setup.sh installs weston)"_s));
        }
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        if (!QFile::exists(plugins + u"/platforms/libqwayland-generic.so"_s))
            QSKIP("Qt's Wayland plugin is not installed (scripts/setup.sh installs qt6-wayland)");
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString socket = u"songhound-test-0"_s;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        QProcess weston;
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        // --debug lets a client take screenshots.
        weston.start(QStandardPaths::findExecutable(u"weston"_s),
                     {u"--backend=headless-backend.so"_s, u"--use-pixman"_s, u"--socket="_s + socket,
                      u"--width=1024"_s, u"--height=768"_s, u"--idle-time=0"_s, u"--debug"_s});
        QVERIFY(weston.waitForStarted(10000));
        const auto stop = qScopeGuard([&weston] {
            weston.terminate();
            if (!weston.waitForFinished(10000))
                weston.kill();
        });
        // weston's desktop shell is up once its panel is on the screen; the socket comes first.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(socket)), 10000);

        env.insert(u"WAYLAND_DISPLAY"_s, socket);
        env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
        const QString failed = RunChildTests(env, kChildVariable, 120000);
        QVERIFY2(failed.isEmpty(), qPrintable(u"the window failed under weston: "_s + failed));
    }
};

int main(int argc, char** argv)
{
    return ChildOrLauncherMain<tst_waylandChild, tst_wayland>(argc, argv, kChildVariable);
}

#include "tst_wayland.moc"
