// Names that file systems allow and text formats do not like: bytes that are
// not UTF-8, line breaks, tabs, "%", "#", a leading "-", 255-byte names. Each
// song is found, shown, detailed, tagged, kept in the favourites and the
// playlists, listed and linked under its exact bytes, and the command line
// takes and prints those bytes; nothing splits a playlist or list line.

#include "core/appstate.h"
#include "core/cancelflag.h"
#include "core/pathbytes.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "lists/listmaker.h"
#include "lists/listprogress.h"
#include "mp3/moduletag.h"
#include "results/resultplaylists.h"
#include "results/resultrows.h"
#include "results/songdetails.h"
#include "search/findsongs.h"
#include "search/namematcher.h"
#include "support/clirun.h"
#include "support/fakeseams.h"
#include "support/fixtures.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/** The bytes of every href="file://..." of an HTML list, percent-decoded. */
QList<QByteArray> htmlLinks(const QByteArray& html)
{
    QList<QByteArray> links;
    qsizetype at = 0;
    while ((at = html.indexOf("href=\"file://", at)) >= 0) {
        at += 13;
        const qsizetype end = html.indexOf('"', at);
        links.append(QByteArray::fromPercentEncoding(html.mid(at, end - at)));
        at = end;
    }
    return links;
}

} // namespace

class tst_badnames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyUseKeepsTheBytes_data()
    {
        QTest::addColumn<QByteArray>("folder"); // below the test's root, "" for none
        QTest::addColumn<QByteArray>("name");
        QByteArray low; // every byte below 0x80 but NUL and "/"
        for (int b = 1; b < 0x80; ++b) {
            if (b != '/')
                low.append(char(b));
        }
        QByteArray high;
        for (int b = 0x80; b <= 0xFF; ++b)
            high.append(char(b));
        QTest::addRow("latin-1") << QByteArray() << QByteArray("D\xe9j\xe0 qu bo.mp3");
        QTest::addRow("in a latin-1 folder") << QByteArray("Caf\xe9") << QByteArray("qu bo.mp3");
        QTest::addRow("line feed") << QByteArray() << QByteArray("new\nline qu bo.mp3");
        QTest::addRow("carriage return") << QByteArray() << QByteArray("cr\r qu bo.mp3");
        QTest::addRow("crafted folder") << QByteArray("x\n") << QByteArray("\netc qu bo.mp3");
        QTest::addRow("tab") << QByteArray() << QByteArray("tab\tqu bo.mp3");
        QTest::addRow("percent") << QByteArray() << QByteArray("100% qu bo %41.mp3");
        QTest::addRow("hash") << QByteArray() << QByteArray("#1 qu bo.mp3");
        QTest::addRow("leading dash") << QByteArray() << QByteArray("-n qu bo.mp3");
        QTest::addRow("low bytes") << QByteArray() << low + " qu bo.mp3";
        QTest::addRow("high bytes") << QByteArray() << high + " qu bo.mp3";
        QTest::addRow("255 bytes") << QByteArray() << QByteArray("qu bo ") + QByteArray(245, '\xe9') + ".mp3";
    }

    void everyUseKeepsTheBytes()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        QTemporaryDir tmp;
        const auto removeRaw = qScopeGuard([&] { removeTreeByBytes(QFile::encodeName(tmp.path())); });
        const QByteArray root = QFile::encodeName(tmp.path()) + "/music";
        QVERIFY(makeFolderByBytes(root));
        QByteArray dir = root;
        if (!folder.isEmpty()) {
            dir += '/' + folder;
            QVERIFY(makeFolderByBytes(dir));
        }
        const QByteArray bytes = dir + '/' + name;
        const QByteArray audio = fixtureBytes(u"m1-l3-cbr-stereo-info.mp3"_s);
        QVERIFY(!audio.isEmpty());
        QVERIFY2(makeFileByBytes(bytes, audio), bytes.constData());
        // A matching folder beside it: never a song in a playlist.
        QVERIFY(makeFolderByBytes(root + "/Rock qu bo mp3"));

        // Search: found under its exact bytes.
        AppState state;
        state.DataFolder = tmp.path() + u'/';
        SearchObserver quiet;
        const CancelFlag cancel;
        FindSongs(PathFromBytes(root), SplitSearchTerms(u"qu+bo"_s), true, false, quiet, cancel,
                  SongMatches{state.ResultPaths, state.ResultCount});
        QStringList songs = PlainFilesOf(state.ResultPaths);
        QCOMPARE(songs.size(), 1);
        const QString path = songs.first();
        QCOMPARE(PathToBytes(path), bytes);
        QCOMPARE(state.ResultPaths.size(), 2); // the folder is a row, not a song

        // Shown readably, on one line, in the real letter case.
        const ResultRowCells cells = ResultRowCellsOf(path);
        for (const QString& cell : {cells.title, cells.folder}) {
            QVERIFY(!cell.contains(u'\n') && !cell.contains(u'\r'));
            QCOMPARE(ShownPath(cell), cell);
        }
        QVERIFY(cells.folder.contains(u"/music/"_s));

        // Details and tag.
        const SongDetailTexts details = SongDetails(path);
        QVERIFY(!details.size.isEmpty());
        QVERIFY(details.length != u"Unknown"_s && details.length != u"Error"_s);
        QVERIFY(WriteTag(path, u"Artist"_s, u"Title"_s, u"Album"_s, u"Comment"_s, u"2001"_s, 17));
        TagInfo tag;
        QVERIFY(ReadTag(path, tag));
        QCOMPARE(tag.Artist.trimmed(), u"Artist"_s);
        QCOMPARE(GenreText(path), u"Rock"_s);

        // Playlists: one line per song, naming the song's bytes.
        const QString playlist = ResultsPlaylistPath(state);
        QVERIFY(WriteResultsPlaylist(playlist, PlainFilesOf(state.ResultPaths)));
        const QList<QByteArray> lines = SplitLinesAnyEnd(ReadWholeFile(playlist));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(PathToBytes(PathOfPlaylistLine(lines.first())), bytes);

        // Favourites: appended, read back, counted once.
        QVERIFY(AppendFavorites(state, PlainFilesOf(state.ResultPaths)));
        const QList<FavoriteRow> rows = ReadFavoriteRows(FavoritesFilePath(state));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(PathToBytes(rows.first().FullPath()), bytes);

        // Both lists.
        FakeSeams fakes;
        fakes.desktop.folder = tmp.path();
        ListProgress progress;
        for (const ListKind kind : {ListKind::Text, ListKind::Html}) {
            ListRequest request;
            request.kind = kind;
            request.name = u"Songs"_s;
            request.folders = {PathFromBytes(root)};
            request.foldersText = request.folders.first();
            request.announce = false;
            const CancelFlag cancel;
            const ListResult result =
                MakeListFile(ListServices{fakes.messages, fakes.drives, fakes.desktop, progress}, request, cancel);
            QCOMPARE(result.outcome, ListOutcome::Written);
            const QByteArray list = ReadWholeFile(result.path);
            if (kind == ListKind::Html) {
                // (The lists take every name ending in "mp3", the folder too.)
                QList<QByteArray> links = htmlLinks(list);
                std::sort(links.begin(), links.end());
                QList<QByteArray> expected{bytes, root + "/Rock qu bo mp3"};
                std::sort(expected.begin(), expected.end());
                QCOMPARE(links, expected);
            } else {
                const QByteArray title = ShownPath(PathFromBytes(name.chopped(4))).toUtf8();
                QVERIFY(SplitLinesAnyEnd(list).contains(title));
            }
        }

        // The command line: find prints the bytes, info and tag open them.
        const QString outFile = tmp.filePath(u"out.txt"_s);
        const CliBytesRun find = runCliBytes({"find", "qu+bo", root}, outFile);
        QCOMPARE(find.code, 0);
        QVERIFY(find.out.contains(bytes + '\n'));
        const CliBytesRun info = runCliBytes({"info", "--", bytes}, outFile);
        QCOMPARE(info.code, 0);
        QVERIFY(info.out.contains("File:  " + bytes + '\n'));
        QVERIFY(info.out.contains("Genre cell:  Rock"));
        const CliBytesRun tagged = runCliBytes({"tag", bytes, "--title", "New"}, outFile);
        QCOMPARE(tagged.code, 0);
        QVERIFY(ReadTag(path, tag));
        QCOMPARE(tag.Title.trimmed(), u"New"_s);
    }
};

QTEST_GUILESS_MAIN(tst_badnames)
#include "tst_badnames.moc"
