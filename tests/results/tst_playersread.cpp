// The playlists this program writes, as players read them: Play All, Random,
// the favourites and their shuffled copy, over names that players misread as
// plain lines ("#", "%41", bytes that are not UTF-8, a line break). VLC and
// mpv each play every song of each file, in the file's order, under its exact
// bytes. A player that is not installed is skipped with a message.

#include "core/appstate.h"
#include "core/pathbytes.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "results/resultplaylists.h"
#include "support/fakeseams.h"
#include "support/fixtures.h"
#include "support/testfiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Songs = QList<QByteArray>;

/** The songs a playlist names, as this program reads its lines. */
Songs songsOf(const QString& playlist)
{
    Songs songs;
    for (const QByteArray& line : SplitLinesAnyEnd(ReadWholeFile(playlist))) {
        if (!IsPlaylistDirective(line))
            songs.append(PathToBytes(PathOfPlaylistLine(line)));
    }
    return songs;
}

/** The songs as a line of text, for a message. */
QString shown(const Songs& songs)
{
    QStringList names;
    for (const QByteArray& song : songs)
        names.append(ShownPath(PathFromBytes(song)));
    return u"["_s + names.join(u" | "_s) + u"]"_s;
}

/** Runs program with arguments (no shell), up to a minute; its output and errors, or why it failed. */
bool runPlayer(const QString& program, const QStringList& arguments, const QString& home,
               QByteArray* output, QString* why)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        *why = program + u" did not finish"_s;
        return false;
    }
    *output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = program + u" failed: "_s + QString::fromLocal8Bit(output->right(2000));
        return false;
    }
    return true;
}

} // namespace

class tst_playersRead : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    AppState m_state;
    Songs m_songs;       // every song's full path, in the order they were made
    QString m_unshare;   // VLC refuses to run as root: it runs as a mapped user then

    /**
     * The songs VLC opened from playlist, in order, or why it could not tell.
     * It names each input as a URL of its own, logged as it opens it.
     */
    bool vlcOpened(const QString& playlist, Songs* opened, QString* why)
    {
        const QString vlc = QStandardPaths::findExecutable(u"cvlc"_s);
        QStringList arguments{u"--play-and-exit"_s, u"--recursive=none"_s, u"--run-time=0.05"_s,
                              u"--no-auto-preparse"_s, u"--no-lua"_s, u"--no-media-library"_s,
                              u"-A"_s, u"dummy"_s, u"-V"_s, u"dummy"_s, u"--no-video"_s, u"-vv"_s,
                              playlist};
        QString program = vlc;
        if (!m_unshare.isEmpty()) {
            arguments = QStringList{u"--map-user=1000"_s, u"--map-group=1000"_s, vlc} + arguments;
            program = m_unshare;
        }
        QByteArray output;
        if (!runPlayer(program, arguments, m_dir.path(), &output, why))
            return false;
        static const QRegularExpression opened_(u"`(file://[^']*)' successfully opened"_s);
        const QString log = QString::fromLatin1(output);
        for (auto it = opened_.globalMatch(log); it.hasNext();) {
            const QByteArray url = it.next().captured(1).toLatin1();
            const QByteArray path = QByteArray::fromPercentEncoding(url.mid(7));
            if (path != PathToBytes(playlist))
                opened->append(path);
        }
        return true;
    }

    /** The songs mpv opened from playlist, in order ("Opening done:" and the exact bytes in its log). */
    bool mpvOpened(const QString& playlist, const Songs& expected, Songs* opened, QString* why)
    {
        const QString logFile = m_dir.filePath(u"mpv.log"_s);
        QFile::remove(logFile);
        QByteArray output;
        if (!runPlayer(QStandardPaths::findExecutable(u"mpv"_s),
                       {u"--no-config"_s, u"--ao=null"_s, u"--vo=null"_s, u"--ytdl=no"_s,
                        u"--length=0.05"_s, u"--log-file="_s + logFile, u"--playlist="_s + playlist},
                       m_dir.path(), &output, why))
            return false;
        // Every line of the log starts "[time][level][module] ", also the rest of a
        // name after its line break: without those, the log is searched for each name in turn.
        static const QRegularExpression prefix(u"^\\[[^\\]]*\\]\\[[^\\]]*\\]\\[[^\\]]*\\] "_s,
                                               QRegularExpression::MultilineOption);
        const QByteArray log = QString::fromLatin1(ReadWholeFile(logFile)).remove(prefix).toLatin1();
        const QByteArray marker = "Opening done: ";
        qsizetype at = 0;
        for (const QByteArray& song : expected) {
            const qsizetype found = log.indexOf(marker + song + '\n', at);
            if (found < 0)
                break;
            opened->append(song);
            at = found + marker.size() + song.size();
        }
        if (log.count(marker) != expected.size()) // nothing else opened (a folder, another name)
            opened->append("(" + QByteArray::number(log.count(marker)) + " opened in all)");
        return true;
    }

    void checkPlaylist(const QString& playlist)
    {
        const Songs expected = songsOf(playlist);
        Songs sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        Songs all = m_songs;
        std::sort(all.begin(), all.end());
        QCOMPARE(sorted, all); // every song once, under its exact bytes

        bool checked = false;
        if (!QStandardPaths::findExecutable(u"cvlc"_s).isEmpty()) {
            Songs opened;
            QString why;
            QVERIFY2(vlcOpened(playlist, &opened, &why), qPrintable(why));
            QVERIFY2(opened == expected, qPrintable(u"VLC opened "_s + shown(opened)));
            checked = true;
        }
        if (!QStandardPaths::findExecutable(u"mpv"_s).isEmpty()) {
            Songs opened;
            QString why;
            QVERIFY2(mpvOpened(playlist, expected, &opened, &why), qPrintable(why));
            QVERIFY2(opened == expected, qPrintable(u"mpv opened "_s + shown(opened)));
            checked = true;
        }
        if (!checked)
            QSKIP("Neither VLC (cvlc) nor mpv is installed: scripts/setup.sh installs them for the tests.");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_state.DataFolder = m_dir.filePath(u"data/"_s);
        QVERIFY(QDir().mkpath(m_state.DataFolder));
        const QByteArray music = PathToBytes(m_dir.filePath(u"music"_s));
        QVERIFY(makeFolderByBytes(music));
        const QByteArray song = fixtureBytes(u"cut-xing.mp3"_s);
        QVERIFY(!song.isEmpty());
        for (const QByteArray& name : {QByteArray("Plain.mp3"), QByteArray("#1 hash.mp3"), QByteArray("a#b.mp3"),
                                       QByteArray("Bj\xf6rk.mp3"), QByteArray("Bj\xc3\xb6rk.mp3"),
                                       QByteArray("100%41.mp3"), QByteArray(" why? 50%.mp3"),
                                       QByteArray("new\nline.mp3")}) {
            m_songs.append(music + '/' + name);
            QVERIFY(makeFileByBytes(m_songs.last(), song));
        }
        if (::geteuid() == 0 && !QStandardPaths::findExecutable(u"cvlc"_s).isEmpty()) {
            // VLC will not run as root; in a user namespace of its own it runs as user 1000.
            m_unshare = QStandardPaths::findExecutable(u"unshare"_s);
            QByteArray output;
            QString why;
            if (m_unshare.isEmpty()
                || !runPlayer(m_unshare, {u"--map-user=1000"_s, u"--map-group=1000"_s, u"true"_s},
                              m_dir.path(), &output, &why))
                QSKIP("VLC refuses to run as root and no user namespace can be made here.");
        }
    }

    void cleanupTestCase()
    {
        removeTreeByBytes(PathToBytes(m_dir.filePath(u"music"_s)));
    }

    void playAll()
    {
        QStringList paths;
        for (const QByteArray& song : m_songs)
            paths.append(PathFromBytes(song));
        const QString playlist = ResultsPlaylistPath(m_state);
        QVERIFY(WriteResultsPlaylist(playlist, paths));
        checkPlaylist(playlist);
        QCOMPARE(songsOf(playlist), m_songs); // in list order
    }

    void random()
    {
        QStringList paths;
        for (const QByteArray& song : m_songs)
            paths.append(PathFromBytes(song));
        const QString playlist = ResultsRandomPlaylistPath(m_state);
        QVERIFY(WriteResultsPlaylist(playlist, RandomPlaylistLines(paths)));
        checkPlaylist(playlist);
    }

    void favoritesAndTheirShuffledCopy()
    {
        QStringList paths;
        for (const QByteArray& song : m_songs)
            paths.append(PathFromBytes(song));
        QVERIFY(ClearFavoritesFile(m_state));
        QVERIFY(AppendFavorites(m_state, paths.mid(0, 4)));
        for (const QString& path : paths.mid(4))
            QVERIFY(AppendFavorite(m_state, path));
        FakeSeams fakes;
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.shell.calls.size(), 1);
        checkPlaylist(fakes.shell.calls[0].second);
        QCOMPARE(songsOf(fakes.shell.calls[0].second), m_songs);

        PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.shell.calls.size(), 2);
        QCOMPARE(fakes.shell.calls[1].second, FavoritesRandomFilePath(m_state));
        checkPlaylist(fakes.shell.calls[1].second);
    }

    void favoritesStoredAsPlainLines()
    {
        // A favourites file with the plain lines an older version wrote plays whole too.
        QByteArray old;
        for (const QByteArray& song : m_songs)
            old += (song.contains('\n') ? FileUrlBytes(PathFromBytes(song)) : song) + "\r\n";
        writeBytes(FavoritesFilePath(m_state), old);
        FakeSeams fakes;
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.shell.calls.size(), 1);
        checkPlaylist(FavoritesFilePath(m_state));
    }
};

QTEST_GUILESS_MAIN(tst_playersRead)
#include "tst_playersread.moc"
