// Handing a song or a playlist to the user's player: the desktop's default
// application for the file's type gets the file under its exact bytes, also
// a name that is not UTF-8, holds "#", "%" or a line break. The player is a
// stand-in registered as a desktop application in folders of the test's own
// (XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME), which writes the
// arguments it was started with to a file.

#include "core/pathbytes.h"
#include "support/fixtures.h"
#include "support/testfiles.h"
#include "ui/desktoplaunch.h"
#include "ui/uiseams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

class tst_handOver : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_out; // where the stand-in player writes its arguments

    QString path(const QString& name) const { return m_dir.filePath(name); }

    /** A desktop application running the stand-in player with exec (%U or %f) for mimeTypes. */
    void registerPlayer(const QString& id, const QString& exec, const QString& mimeTypes)
    {
        writeBytes(path(u"data-home/applications/"_s + id),
                   ("[Desktop Entry]\nType=Application\nName=Test player\nExec=" SH_FAKEPLAYER_PATH " "
                    + m_out + u' ' + exec + u"\nMimeType="_s + mimeTypes + u"\n"_s)
                       .toUtf8());
    }

    /** The arguments the stand-in player was started with, once it has written them. */
    QList<QByteArray> playerArguments()
    {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 20000); }();
        QList<QByteArray> arguments = ReadWholeFile(m_out).split('\0');
        arguments.removeLast(); // after the last NUL
        QFile::remove(m_out);
        return arguments;
    }

    /** The file an argument names: a path, or (where URLs are taken) a file:// URL of its bytes. */
    static QByteArray named(const QByteArray& argument, bool urlsTaken)
    {
        if (urlsTaken && argument.startsWith("file://"))
            return QByteArray::fromPercentEncoding(argument.mid(7));
        return argument;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_out = path(u"player-arguments"_s);
        // The desktop's registry, before GIO first reads it: only the test's
        // players, over the system's own database of file types.
        QVERIFY(QDir().mkpath(path(u"data-home/applications"_s)));
        QVERIFY(QDir().mkpath(path(u"data-dirs"_s)));
        QVERIFY(QDir().mkpath(path(u"config"_s)));
        QVERIFY(QDir().mkpath(path(u"config-dirs"_s)));
        if (!QFileInfo::exists(u"/usr/share/mime/mime.cache"_s))
            QSKIP("No database of file types (/usr/share/mime): scripts/setup.sh installs shared-mime-info.");
        QVERIFY(QFile::link(u"/usr/share/mime"_s, path(u"data-dirs/mime"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data-home"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path(u"data-dirs"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(u"config"_s)));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(u"config-dirs"_s)));
        qunsetenv("XDG_CURRENT_DESKTOP");
        // Songs to a player that takes URLs (%U, as VLC and mpv do; GIO gives a
        // local file's path there), playlists to one that takes paths (%f).
        registerPlayer(u"songhound-test-player.desktop"_s, u"%U"_s, u"audio/mpeg;"_s);
        registerPlayer(u"songhound-test-lists.desktop"_s, u"%f"_s,
                       u"audio/x-mpegurl;application/vnd.apple.mpegurl;audio/mpegurl;"_s);
        writeBytes(path(u"config/mimeapps.list"_s),
                   "[Default Applications]\n"
                   "audio/mpeg=songhound-test-player.desktop\n"
                   "audio/x-mpegurl=songhound-test-lists.desktop\n"
                   "application/vnd.apple.mpegurl=songhound-test-lists.desktop\n"
                   "audio/mpegurl=songhound-test-lists.desktop\n");
        QVERIFY(makeFolderByBytes(PathToBytes(m_dir.path()) + "/D\xe9j\xe0"));
    }

    void cleanupTestCase()
    {
        removeTreeByBytes(PathToBytes(m_dir.path()));
    }

    void everyNameReachesThePlayer_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("asUrl");
        QTest::addRow("plain song") << QByteArray("Song.mp3") << true;
        QTest::addRow("latin-1 song") << QByteArray("Bj\xf6rk.mp3") << true;
        QTest::addRow("hash and percent") << QByteArray("#1 a#b 100%41.mp3") << true;
        QTest::addRow("line break") << QByteArray("new\nline.mp3") << true;
        QTest::addRow("latin-1 playlist") << QByteArray("Caf\xe9 list.m3u") << false;
        QTest::addRow("playlist in a latin-1 folder") << QByteArray("D\xe9j\xe0/snghdpl.m3u") << false;
    }
    void everyNameReachesThePlayer()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, asUrl);
        const QByteArray file = PathToBytes(m_dir.path()) + '/' + name;
        QVERIFY(makeFileByBytes(file, name.endsWith(".mp3") ? fixtureBytes(u"cut-xing.mp3"_s)
                                                            : QByteArray("/m/a.mp3\r\n")));
        DesktopShell shell;
        shell.ShellOpen(u"Open"_s, PathFromBytes(file));
        const QList<QByteArray> arguments = playerArguments();
        QCOMPARE(arguments.size(), 1);
        QCOMPARE(named(arguments[0], asUrl), file);
    }

    void theDefaultApplicationIsLaunchedByGio()
    {
        const QByteArray file = PathToBytes(m_dir.path()) + "/Bj\xf6rk g.mp3";
        QVERIFY(makeFileByBytes(file, fixtureBytes(u"cut-xing.mp3"_s)));
        QString why;
        QVERIFY2(LaunchDefaultApplication(file, &why), qPrintable(why));
        QCOMPARE(named(playerArguments().value(0), true), file);
    }

    void noApplicationForTheTypeIsReported()
    {
        // Nothing registered for it: the shell goes on with Qt's own hand-over.
        const QByteArray file = PathToBytes(m_dir.path()) + "/notes.songhound-unknown";
        QVERIFY(makeFileByBytes(file, QByteArray(64, '\0')));
        QString why;
        QVERIFY(!LaunchDefaultApplication(file, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFile::exists(m_out));
    }
};

QTEST_MAIN(tst_handOver)
#include "tst_handover.moc"
