/*
 * Tests the Favorites playlist on disk from end to end, together with window placement and the
 * song browser's folder logic. Most file tests write raw bytes to a temporary folder, call a
 * function with the shared AppState, and compare the resulting bytes, since line ends and names
 * that are not UTF-8 would be lost in a text comparison. Playing goes through fake shell and
 * message objects that record their calls. Before each test the two playlist files are removed,
 * but other files a test creates are its own to remove. The placement tests are plain arithmetic
 * on rectangles and touch no window.
 */
#include "core/appstate.h"
#include "core/savefile.h"
#include "core/inifile.h"
#include "core/pathbytes.h"
#include "favorites/favorites.h"
#include "favorites/favoriteslayout.h"
#include "favorites/songbrowser.h"
#include "support/fakeseams.h"
#include "support/sortcases.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray readBytes(const QString& path)
{
    return ReadWholeFile(path);
}
const QString kNoSongsText =
    u"There is currently no songs in the Favorites list.\r\n\r\n"
    u"Add songs to the Favorites by right-clicking the search results...\r\n"
    u"or click the 'Favorites' button and Browse for them."_s;
} // namespace

// Makes the type known to the meta-type system, in which test columns store their values. The
// macro has to stand outside any namespace, so it cannot move into the block above.
Q_DECLARE_METATYPE(TwipsRect)

class tst_favorites : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by the tests of this class, so a value set by one is still there in the next unless
    // init() sets it again.
    AppState m_state;
    QString file() const { return m_dir.filePath(u"PlayList1.m3u"_s); }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so a row starts
    // without a playlist. The settings file and playlists in another letter case are not removed
    // here.
    void init()
    {
        QFile::remove(file());
        QFile::remove(m_dir.filePath(u"Playlist1r.m3u"_s));
        m_state.DataFolder = m_dir.path() + u'/';
    }

    void appendCreatesTheFileAndKeepsDuplicates()
    {
        QVERIFY(AppendFavorite(m_state, u"/music/Pop/Song.mp3"_s));
        QVERIFY(AppendFavorite(m_state, u"/music/Pop/Song.mp3"_s));
        QCOMPARE(readBytes(file()), QByteArray("/music/Pop/Song.mp3\r\n/music/Pop/Song.mp3\r\n"));
    }

    void appendDropsBlankLines()
    {
        // Three kinds of line end and two blank lines. "/c.mp3" has no end, so appending must
        // supply one, or the next song would run on as "/c.mp3/d/É.mp3".
        writeBytes(file(), "/a.mp3\r\n\r\n\n/b.mp3\r/c.mp3");
        QVERIFY(AppendFavorite(m_state, u"/d/É.mp3"_s));
        // É is stored as the UTF-8 bytes C3 89 in a plain line: being outside ASCII does not by
        // itself turn a path into a URL.
        QCOMPARE(readBytes(file()), QByteArray("/a.mp3\r\n/b.mp3\r\n/c.mp3\r\n/d/\xc3\x89.mp3\r\n"));
        QCOMPARE(ReadFavoriteLines(file()), (QStringList{u"/a.mp3"_s, u"/b.mp3"_s, u"/c.mp3"_s, u"/d/É.mp3"_s}));
    }

    void byteOrderMarkIsNoPartOfTheFirstSong()
    {
        // As a playlist saved by another program may begin.
        writeBytes(file(), "\xEF\xBB\xBF/a.mp3\r\n/b.mp3\r\n");
        QCOMPARE(ReadFavoriteLines(file()), (QStringList{u"/a.mp3"_s, u"/b.mp3"_s}));
        // Row.Line is checked as bytes, since a mark left in it would be invisible when shown but
        // would make the path a different one.
        QCOMPARE(ReadFavoriteRows(file()).first().Line, QByteArray("/a.mp3"));
        QVERIFY(AppendFavorite(m_state, u"/c.mp3"_s));
        QCOMPARE(readBytes(file()), QByteArray("/a.mp3\r\n/b.mp3\r\n/c.mp3\r\n"));
    }

    void appendReportsAFailedWrite()
    {
        // A separate state keeps the shared one intact. The folder does not exist and is not
        // created by appending, so the write fails and the error text must be filled in.
        AppState nowhere;
        nowhere.DataFolder = m_dir.filePath(u"missing/folder/"_s);
        QString error;
        QVERIFY(!AppendFavorite(nowhere, u"/a.mp3"_s, &error));
        QVERIFY(!error.isEmpty());
    }

    void clearEmptiesOrCreates()
    {
        // init() has removed the file, so the first call has to create it; the second call empties
        // one that has a song.
        QVERIFY(ClearFavoritesFile(m_state));
        QVERIFY(QFileInfo(file()).isFile());
        QCOMPARE(QFileInfo(file()).size(), 0);
        writeBytes(file(), "/a.mp3\r\n");
        QVERIFY(ClearFavoritesFile(m_state));
        QCOMPARE(QFileInfo(file()).size(), 0);
    }

    void playingNoFavoritesTellsTheUser()
    {
        FakeSeams fakes;
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QVERIFY(QFileInfo(file()).isFile()); // created empty
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Favorites"_s);
        QCOMPARE(fakes.messages.shown[0].text, kNoSongsText);
        QCOMPARE(fakes.messages.shown[0].icon, MsgIcon::None);
        QVERIFY(fakes.shell.calls.isEmpty());

        // A file of blank lines counts as no songs, just like an empty one. The fake keeps its
        // earlier message, which is why the total goes to 2.
        writeBytes(file(), "\r\n\r\n");
        PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.messages.shown.size(), 2);
        QCOMPARE(QFileInfo(m_dir.filePath(u"Playlist1r.m3u"_s)).size(), 0);
        QVERIFY(fakes.shell.calls.isEmpty());
    }

    void playingHandsTheFileToThePlayer()
    {
        FakeSeams fakes;
        // The leading blank line shows that a file with songs is handed over even when its first
        // line is empty.
        writeBytes(file(), "\r\n/a.mp3\r\n/b.mp3\r\n/c.mp3\r\n");
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.shell.calls.size(), 1);
        QCOMPARE(fakes.shell.calls[0].first, u"Open"_s);
        QCOMPARE(fakes.shell.calls[0].second, file());

        // Random play writes the songs to a second file and opens that one, so the call's path
        // differs from the one before.
        PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        const QString shuffled = m_dir.filePath(u"Playlist1r.m3u"_s);
        QCOMPARE(fakes.shell.calls.size(), 2);
        QCOMPARE(fakes.shell.calls[1].second, shuffled);
        QVERIFY(fakes.messages.shown.isEmpty());
        QVERIFY(readBytes(shuffled).endsWith("\r\n"));
        QStringList lines = ReadFavoriteLines(shuffled);
        // The shuffled order is not known in advance, so the lines are sorted before comparing.
        // This shows that no song is lost or doubled.
        lines.sort();
        QCOMPARE(lines, (QStringList{u"/a.mp3"_s, u"/b.mp3"_s, u"/c.mp3"_s}));
    }

    void fileNameLetterCaseOfAnExistingFileWins()
    {
        // Where the file system tells letter cases apart, this name and file() are two files.
        // Appending must find the existing one, or the user would end up with two playlists.
        writeBytes(m_dir.filePath(u"playlist1.M3U"_s), "/x.mp3\r\n");
        QVERIFY(AppendFavorite(m_state, u"/y.mp3"_s));
        QCOMPARE(readBytes(m_dir.filePath(u"playlist1.M3U"_s)), QByteArray("/x.mp3\r\n/y.mp3\r\n"));
        QVERIFY(!QFileInfo::exists(file()));
        // init() removes just its two spellings; left behind, this file would be picked up as the
        // playlist by later tests.
        QFile::remove(m_dir.filePath(u"playlist1.M3U"_s));
    }


    // ------------------------------------------------------------ extended M3U and byte names

    void directivesStayWithTheirSong()
    {
        // As a player on Linux writes it: LF line ends, a header and #EXTINF lines.
        const QByteArray m3u = "#EXTM3U\n#EXTINF:200,Queen - One\n/m/One.mp3\n# my comment\n"
                               "#EXTINF:100,Two\n/m/Two.mp3\n/m/Three.mp3\n#EXTINF:50,Four\n/m/Four.mp3\n"
                               "# the end\n";
        writeBytes(file(), m3u);
        const FavoritesDocument document = ParseFavorites(m3u);
        QCOMPARE(document.Header, QList<QByteArray>{"#EXTM3U"});
        QCOMPARE(document.Rows.size(), 4);
        QCOMPARE(document.Rows[0].Lead, QList<QByteArray>{"#EXTINF:200,Queen - One"});
        // Directives pile up until a song comes, so Two gets both lines, in their order. Three
        // follows Two directly and gets none.
        QCOMPARE(document.Rows[1].Lead, (QList<QByteArray>{"# my comment", "#EXTINF:100,Two"}));
        QVERIFY(document.Rows[2].Lead.isEmpty());
        QCOMPARE(document.Tail, QList<QByteArray>{"# the end"});
        QCOMPARE(ReadFavoriteLines(file()),
                 (QStringList{u"/m/One.mp3"_s, u"/m/Two.mp3"_s, u"/m/Three.mp3"_s, u"/m/Four.mp3"_s}));
        QCOMPARE(ReadFavoriteRows(file()).size(), 4); // "4 songs", not 9

        // Saving the rows unchanged leaves the file alone, LF line ends and all.
        QVERIFY(SaveFavoriteRows(m_state, ReadFavoriteRows(file())));
        QCOMPARE(readBytes(file()), m3u);

        // A change rewrites it with every directive kept beside its song.
        QList<FavoriteRow> rows = ReadFavoriteRows(file());
        // One goes from index 0 to 3, taking its #EXTINF line in Lead. The rows passed on carry no
        // header or tail, so "#EXTM3U" and "# the end" in the result are those already in the
        // file.
        rows.move(0, 3);
        QVERIFY(SaveFavoriteRows(m_state, rows));
        QCOMPARE(readBytes(file()),
                 QByteArray("#EXTM3U\r\n# my comment\r\n#EXTINF:100,Two\r\n/m/Two.mp3\r\n/m/Three.mp3\r\n"
                            "#EXTINF:50,Four\r\n/m/Four.mp3\r\n#EXTINF:200,Queen - One\r\n/m/One.mp3\r\n"
                            "# the end\r\n"));

        // Appending keeps them too.
        QVERIFY(AppendFavorite(m_state, u"/m/Five.mp3"_s));
        QCOMPARE(ParseFavorites(readBytes(file())).Rows.size(), 5);
        QVERIFY(readBytes(file()).contains("#EXTINF:50,Four\r\n/m/Four.mp3\r\n"));
    }

    void shuffledSongsKeepTheirDirectives()
    {
        FakeSeams fakes;
        writeBytes(file(), "#EXTM3U\n#EXTINF:1,A\n/a.mp3\n#EXTINF:2,B\n/b.mp3\n#EXTINF:3,C\n/c.mp3\n");
        PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        const QByteArray shuffled = readBytes(m_dir.filePath(u"Playlist1r.m3u"_s));
        QVERIFY(shuffled.startsWith("#EXTM3U\r\n"));
        // Each string spans a directive, its line end and the song, so it is found only if the two
        // lines are still next to each other, wherever the pair landed.
        for (const char* pair : {"#EXTINF:1,A\r\n/a.mp3\r\n", "#EXTINF:2,B\r\n/b.mp3\r\n", "#EXTINF:3,C\r\n/c.mp3\r\n"})
            QVERIFY2(shuffled.contains(pair), pair);
        QCOMPARE(ParseFavorites(shuffled).Rows.size(), 3);
    }

    void namesAreKeptAsBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("title");
        // E9 and E0 cannot be read as UTF-8 here. The title shows U+FFFD for each, while the line
        // keeps the real bytes as %E9 and %E0, and the spaces become %20 because the whole path is
        // a URL.
        QTest::addRow("latin-1") << QByteArray("/m/D\xe9j\xe0 qu bo.mp3")
                                 << QByteArray("file:///m/D%E9j%E0%20qu%20bo.mp3") << u"D\uFFFDj\uFFFD qu bo"_s;
        // The line feed is %0A in the file and the visible symbol U+240A in the title, so a row
        // stays on one line in both places.
        QTest::addRow("line feed") << QByteArray("/m/new\nline.mp3") << QByteArray("file:///m/new%0Aline.mp3")
                                   << u"new\u240Aline"_s;
        // Written as it stands, this name would become three lines, with "/etc/passwd" as a song
        // of its own. As %0D%0A the breaks remain part of one path.
        QTest::addRow("crafted folder") << QByteArray("/m/x\r\n/etc/passwd\r\n/y.mp3")
                                        << QByteArray("file:///m/x%0D%0A/etc/passwd%0D%0A/y.mp3") << u"y"_s;
        // Found by fuzzing: a first line beginning with the bytes of U+FEFF
        // read as a byte-order mark and the rest; a mark goes before it.
        QTest::addRow("U+FEFF first") << QByteArray("\xEF\xBB\xBFx.mp3")
                                      << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx.mp3") << u"\uFEFFx.mp3"_s;
        // In a URL '#' starts a fragment and '%' an escape, so they become %23 and %25. The next
        // row shows that '?' and spaces alone leave the line a plain path.
        QTest::addRow("hash and percent") << QByteArray("/m/#1 50%.mp3") << QByteArray("file:///m/%231%2050%25.mp3")
                                          << u"#1 50%"_s;
        QTest::addRow("question mark") << QByteArray("/m/ why?.mp3") << QByteArray("/m/ why?.mp3") << u" why?"_s;
    }
    void namesAreKeptAsBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, line);
        QFETCH(QString, title);
        const QString path = PathFromBytes(bytes);
        QVERIFY(AppendFavorite(m_state, path));
        QCOMPARE(readBytes(file()), line + "\r\n");
        const QList<FavoriteRow> rows = ReadFavoriteRows(file());
        QCOMPARE(rows.size(), 1);
        // The QString must carry even undecodable bytes, so that PathToBytes returns what
        // PathFromBytes was given after the trip through the file.
        QCOMPARE(PathToBytes(rows[0].FullPath()), bytes);
        QCOMPARE(rows[0].Title, title);
        QCOMPARE(ReadFavoriteLines(file()), QStringList{path});
    }

    void relativeNamesWithALineBreakAreTheOnesInTheCurrentFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("encoded");
        // Each of the three names has a line break in it, CR as %0D or LF as %0A, which rules out
        // a plain line. The ':' of the last one is encoded as well, to %3A.
        QTest::addRow("carriage return") << u"a\rb.mp3"_s << QByteArray("a%0Db.mp3");
        // Found by fuzzing: written as file:///%0A, it read back as "/\n".
        QTest::addRow("a lone line feed") << u"\n"_s << QByteArray("%0A");
        // Found by fuzzing: QDir takes a name beginning with ':' for a resource, not relative.
        QTest::addRow("colon first") << u":\r"_s << QByteArray("%3A%0D");
    }
    void relativeNamesWithALineBreakAreTheOnesInTheCurrentFolder()
    {
        // Only a URL keeps such a name on one line, and a URL names an
        // absolute path: the one the name has in the current folder.
        QFETCH(QString, name);
        QFETCH(QByteArray, encoded);
        QTemporaryDir folder;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        // The result is kept and checked later: a failing QVERIFY returns at once, and the whole
        // process would stay in the temporary folder for the tests that follow.
        const bool appended = AppendFavorite(m_state, name);
        // Asked for again instead of using folder.path(), as the system may report the same folder
        // with its symbolic links resolved.
        const QString current = QDir::currentPath();
        QDir::setCurrent(before);
        QVERIFY(appended);
        QCOMPARE(readBytes(file()), "file://" + PercentEncodedPath(current) + '/' + encoded + "\r\n");
        QCOMPARE(ReadFavoriteLines(file()), QStringList{current + u'/' + name});
    }

    // ------------------------------------------------------------ rows

    void splittingAPath_data()
    {
        // The title is the name after the last '/' less its last four characters, whatever they
        // are. A name with fewer than four characters, or none after the '/', is not split.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folder");
        QTest::addRow("song") << u"/music/Pop/Song.mp3"_s << u"Song"_s << u"/music/Pop/"_s;
        QTest::addRow("upper-case extension") << u"/music/Song.MP3"_s << u"Song"_s << u"/music/"_s;
        QTest::addRow("root") << u"/Song.mp3"_s << u"Song"_s << u"/"_s;
        QTest::addRow("name of four characters") << u"/m/.mp3"_s << QString() << u"/m/"_s;
        // "Song.flac" has nine characters; less four, "Song." remains, dot included.
        QTest::addRow("not an mp3 name") << u"/m/Song.flac"_s << u"Song."_s << u"/m/"_s;
        // Lines that cannot be split are shown whole, with an empty Path.
        QTest::addRow("no separator") << u"Song.mp3"_s << u"Song.mp3"_s << QString();
        QTest::addRow("name of three characters") << u"/music/abc"_s << u"/music/abc"_s << QString();
        QTest::addRow("separator only last") << u"Song.mp3/"_s << u"Song.mp3/"_s << QString();
        QTest::addRow("empty") << QString() << QString() << QString();
    }

    void splittingAPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, folder);
        const FavoriteRow row = SplitFavoritePath(path);
        QCOMPARE(row.Title, title);
        QCOMPARE(row.Path, folder);
        QCOMPARE(row.FullPath(), path); // the real path is kept whatever is shown
    }

    void rowsAreReadAndWrittenBackByteForByte()
    {
        // Blank lines, CR-only and LF-only ends, bytes that are no UTF-8, a line
        // without a folder and a name that does not end in ".mp3".
        const QByteArray data = "\r\n/music/A.mp3\r\rno-folder.mp3\n/music/\xff\xfe\x01.mp3\r\n\n"
                                "/music/B.MP3\r/music/C.wav";
        writeBytes(file(), data);
        const QList<FavoriteRow> rows = ReadFavoriteRows(file());
        // Five non-blank lines make five rows. The CR after the CR LF and the LF before B.MP3 end
        // blank lines, which give no rows.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].Title, u"A"_s);
        QCOMPARE(rows[1].Title, u"no-folder.mp3"_s);
        QVERIFY(rows[1].Path.isEmpty());
        // Line holds the raw bytes as read; the change to a URL happens on writing.
        QCOMPARE(rows[2].Line, QByteArray("/music/\xff\xfe\x01.mp3"));
        QCOMPARE(rows[3].Title, u"B"_s);
        QCOMPARE(rows[4].Title, u"C"_s);

        // Unchanged rows leave the file as it is; changed ones rewrite it, each
        // line kept, a name that is not UTF-8 written as the URL players read.
        QVERIFY(SaveFavoriteRows(m_state, rows));
        QCOMPARE(readBytes(file()), data);
        QVERIFY(SaveFavoriteRows(m_state, rows.mid(0, 4)));
        QCOMPARE(readBytes(file()), QByteArray("/music/A.mp3\r\nno-folder.mp3\r\n"
                                               "file:///music/%FF%FE%01.mp3\r\n/music/B.MP3\r\n"));
        QCOMPARE(PathToBytes(ReadFavoriteRows(file())[2].FullPath()), QByteArray("/music/\xff\xfe\x01.mp3"));
    }

    void playingWritesOldLinesAsUrls()
    {
        // A file that players read as it is stays byte for byte, line ends and all.
        FakeSeams fakes;
        // The '#' in b is already encoded as %23, so no line needs changing and even the LF ends
        // stay.
        const QByteArray fine = "#EXTM3U\n/m/a.mp3\nfile:///m/b%23.mp3\n";
        writeBytes(file(), fine);
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QCOMPARE(readBytes(file()), fine);
        // Lines an older version stored as plain bytes become URLs before the player reads them.
        writeBytes(file(), "#EXTM3U\n#EXTINF:1,x\n/m/a#b.mp3\n/m/Bj\xf6rk.mp3\n/m/c.mp3\n#end\n");
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.shell.calls.size(), 2);
        QCOMPARE(fakes.shell.calls[1].second, file());
        // Two lines that need encoding cause the whole file to be rewritten, with CR LF
        // throughout. "/m/c.mp3" needs none and stays a plain path.
        QCOMPARE(readBytes(file()), QByteArray("#EXTM3U\r\n#EXTINF:1,x\r\nfile:///m/a%23b.mp3\r\n"
                                               "file:///m/Bj%F6rk.mp3\r\n/m/c.mp3\r\n#end\r\n"));
        QCOMPARE(PathToBytes(ReadFavoriteLines(file()).at(1)), QByteArray("/m/Bj\xf6rk.mp3"));
        // Saving the rows as they were read before changes nothing more.
        const QList<FavoriteRow> old = ParseFavorites("#EXTINF:1,x\n/m/a#b.mp3\n/m/Bj\xf6rk.mp3\n/m/c.mp3\n").Rows;
        const QByteArray now = readBytes(file());
        QVERIFY(SaveFavoriteRows(m_state, old));
        QCOMPARE(readBytes(file()), now);
    }

    void appendKeepsOtherSongs()
    {
        // Appending writes the whole file again, so the old song with its E9 bytes becomes a URL
        // on the way, although it is not the one being added.
        writeBytes(file(), "/music/\xe9t\xe9.mp3\r/music/A.mp3");
        QVERIFY(AppendFavorite(m_state, u"/music/B.mp3"_s));
        QCOMPARE(readBytes(file()), QByteArray("file:///music/%E9t%E9.mp3\r\n/music/A.mp3\r\n/music/B.mp3\r\n"));
        FakeSeams fakes;
        PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        // Splitting at LF leaves the CR at the end of each line, and the final line end leaves an
        // empty fourth part.
        QList<QByteArray> shuffled = readBytes(m_dir.filePath(u"Playlist1r.m3u"_s)).split('\n');
        QCOMPARE(shuffled.size(), 4); // three lines and what follows the last line end
        std::sort(shuffled.begin(), shuffled.end());
        // In byte order the empty part comes first, then the lines starting with '/' and last the
        // one starting with 'f'.
        QCOMPARE(shuffled, (QList<QByteArray>{"", "/music/A.mp3\r", "/music/B.mp3\r",
                                              "file:///music/%E9t%E9.mp3\r"}));
    }

    void rowsWithoutALineAreLeftOut()
    {
        // The default-made row has no line. Writing it would put a blank line between the songs,
        // so it is skipped.
        const QList<FavoriteRow> rows = {SplitFavoritePath(u"/a/One.mp3"_s), FavoriteRow{},
                                         SplitFavoritePath(u"/a/Two.mp3"_s)};
        QCOMPARE(FavoritesFileContent(rows), QByteArray("/a/One.mp3\r\n/a/Two.mp3\r\n"));
        QCOMPARE(FavoritesFileContent({}), QByteArray());
    }

    void aHundredThousandLines()
    {
        QByteArray data;
        for (int i = 0; i < 100000; ++i)
            data += "/music/Song " + QByteArray::number(i) + ".mp3\r\n";
        writeBytes(file(), data);
        const QList<FavoriteRow> rows = ReadFavoriteRows(file());
        QCOMPARE(rows.size(), 100000);
        // Numbering starts at 0, so the last of the 100000 songs is 99999; a row lost or split on
        // the way would show here or in the count.
        QCOMPARE(rows.last().Title, u"Song 99999"_s);
        QVERIFY(SaveFavoriteRows(m_state, rows));
        QCOMPARE(readBytes(file()), data);
    }

    void sortingRowsByTitle()
    {
        QList<FavoriteRow> rows;
        for (const QString& path : {u"/z/b.mp3"_s, u"/y/ABD.mp3"_s, u"/x/abc.mp3"_s, u"/w/B.mp3"_s})
            rows.append(SplitFavoritePath(path));
        const auto paths = [](const QList<FavoriteRow>& list) {
            QStringList out;
            for (const FavoriteRow& row : list)
                out.append(row.FullPath());
            return out;
        };
        // Letter case does not count; equal titles keep their order.
        QCOMPARE(paths(SortFavoriteRows(rows, false)),
                 (QStringList{u"/x/abc.mp3"_s, u"/y/ABD.mp3"_s, u"/z/b.mp3"_s, u"/w/B.mp3"_s}));
        // Descending order is not the ascending list turned round: b still comes before B, as in
        // the input, where a plain reversal would put B first.
        QCOMPARE(paths(SortFavoriteRows(rows, true)),
                 (QStringList{u"/z/b.mp3"_s, u"/w/B.mp3"_s, u"/y/ABD.mp3"_s, u"/x/abc.mp3"_s}));
    }

    // Uses the sort cases from support/sortcases.h. Each text is wrapped as "/music/" + text +
    // ".mp3" and has to come out of SplitFavoritePath unchanged, so a case must not contain a '/'.
    void sortingTitlesByValue_data() { AddSortCases(); }
    void sortingTitlesByValue()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sorted);
        QList<FavoriteRow> rows;
        for (const QString& title : texts)
            rows.append(SplitFavoritePath(u"/music/"_s + title + u".mp3"_s));
        QStringList titles;
        for (const FavoriteRow& row : SortFavoriteRows(rows, false))
            titles.append(row.Title);
        QCOMPARE(titles, sorted);
    }

    void countText()
    {
        QCOMPARE(FavoritesCountText(0), u"0 songs in your Favorites"_s);
        // The wording does not change for a single song: "1 songs" is the text expected.
        QCOMPARE(FavoritesCountText(1), u"1 songs in your Favorites"_s);
        QCOMPARE(FavoritesCountText(40000), u"40000 songs in your Favorites"_s);
    }

    void randomOptionIsWrittenAtOnce()
    {
        QVERIFY(SetRandomFavOption(m_state, true));
        QCOMPARE(m_state.RandomFavOption, u"1"_s);
        // Read from the settings file right after the call, so the value must be in the file as
        // well as in m_state, with no later save.
        QCOMPARE(ReadIniValue(m_state.SettingsFile(), u"Settings"_s, u"RandomFav"_s), u"1"_s);
        QVERIFY(SetRandomFavOption(m_state, false));
        QCOMPARE(ReadIniValue(m_state.SettingsFile(), u"Settings"_s, u"RandomFav"_s), u"0"_s);
        // init() leaves the settings file alone, so it is removed here.
        QFile::remove(m_state.SettingsFile());
    }

    // ------------------------------------------------------------ placement

    void favoritesResizeRules_data()
    {
        // The main window: left 3000, top 1500, 6000 x 4500 (right edge 9000, bottom 6000).
        QTest::addColumn<TwipsRect>("window");
        QTest::addColumn<TwipsRect>("expected");
        QTest::addRow("free") << TwipsRect{100, 100, 7000, 3000} << TwipsRect{100, 100, 7000, 3000};
        // 8700 is 300 short of the main window's right edge at 9000, near enough to be drawn to
        // it.
        QTest::addRow("near the right edge") << TwipsRect{8700, 200, 7000, 3000}
                                             << TwipsRect{9000, 200, 7000, 3000};
        QTest::addRow("far right is pulled back") << TwipsRect{11000, 200, 7000, 3000}
                                                  << TwipsRect{9000, 200, 7000, 3000};
        // The lefts are 400 apart and are made level; in the next row they are 500 apart and the
        // window stays, so the limit lies between the two.
        QTest::addRow("lefts level") << TwipsRect{3400, 100, 7000, 2000}
                                     << TwipsRect{3000, 100, 7000, 2000};
        QTest::addRow("lefts 500 apart stay") << TwipsRect{3500, 100, 7000, 2000}
                                              << TwipsRect{3500, 100, 7000, 2000};
        // The top at 5700 is 300 above the main window's bottom, 1500 + 4500 = 6000, and moves
        // down to it.
        QTest::addRow("under the main window") << TwipsRect{3000, 5700, 7000, 2000}
                                               << TwipsRect{3000, 6000, 7000, 2000};
        QTest::addRow("tops level") << TwipsRect{9000, 1200, 7000, 2000}
                                    << TwipsRect{9000, 1500, 7000, 2000};
        // A width below 6150 becomes 6000, so 6149 shrinks by 149 while 6150 is kept.
        QTest::addRow("narrow") << TwipsRect{100, 100, 6149, 3000} << TwipsRect{100, 100, 6000, 3000};
        QTest::addRow("6150 wide stays") << TwipsRect{100, 100, 6150, 3000}
                                         << TwipsRect{100, 100, 6150, 3000};
        // 100 + 8950 = 9050 passes the screen height of 9000, so the top moves up by 50 and the
        // height stays.
        QTest::addRow("bottom off the screen") << TwipsRect{100, 100, 7000, 8950}
                                               << TwipsRect{100, 50, 7000, 8950};
    }

    void favoritesResizeRules()
    {
        QFETCH(TwipsRect, window);
        QFETCH(TwipsRect, expected);
        const TwipsRect main{3000, 1500, 6000, 4500};
        QCOMPARE(FavoritesResizePlacement(window, main, 9000), expected);
    }

    void favoritesOpenPlacement()
    {
        const TwipsRect window{100, 200, 6300, 5000};
        // Room on the screen: under the main window, lefts level.
        QCOMPARE(FavoritesOpenPlacement(window, {3000, 1000, 6000, 2000}, 15000, 9000),
                 (TwipsRect{3000, 3000, 6300, 5000}));
        // The main window low and far right: nothing moves.
        QCOMPARE(FavoritesOpenPlacement(window, {9500, 3000, 6000, 2000}, 15000, 9000), window);
        // No room under a main window in the middle of the screen: never over
        // it; above it when there is room, else beside it.
        QCOMPARE(FavoritesOpenPlacement(window, {3000, 5100, 6000, 2000}, 19200, 12000),
                 (TwipsRect{3000, 100, 6300, 5000}));
        // Above would need a top of 4000 - 5000, which is negative. To the right, 6600 + 6000 =
        // 12600 and 12600 + 6300 = 18900 still fits in 19200.
        QCOMPARE(FavoritesOpenPlacement(window, {6600, 4000, 6000, 2400}, 19200, 12000),
                 (TwipsRect{12600, 4000, 6300, 5000}));
        // To the right it would end at 18000 + 6300 = 24300, off the screen, so it goes to the
        // left at 12000 - 6300 = 5700.
        QCOMPARE(FavoritesOpenPlacement(window, {12000, 4000, 6000, 2400}, 19200, 12000),
                 (TwipsRect{5700, 4000, 6300, 5000}));
        // No place clear of it on a small screen: the rule's place stays.
        QCOMPARE(FavoritesOpenPlacement(window, {3000, 3500, 6000, 2000}, 9500, 9000),
                 (TwipsRect{3000, 200, 6300, 5000}));
        // Without a main window only the width and screen rules apply.
        QCOMPARE(FavoritesResizePlacement({100, 100, 5000, 3000}, std::nullopt, 9000),
                 (TwipsRect{100, 100, 6000, 3000}));
    }

    void browserPlacement()
    {
        const TwipsRect favorites{3000, 1500, 6300, 5000};
        const TwipsRect browser = BrowserOpenPlacement({0, 0, 4800, 4620}, favorites);
        // The browser opens against the right edge of Favorites, 3000 + 6300 = 9300, with the tops
        // level and its own size kept.
        QCOMPARE(browser, (TwipsRect{9300, 1500, 4800, 4620}));
        // Near the right and bottom edges it is moved back onto the screen.
        QCOMPARE(KeepOnScreen(browser, 12000, 5000), (TwipsRect{7200, 380, 4800, 4620}));
        QCOMPARE(KeepOnScreen(browser, 20000, 9000), browser);
    }

    // ------------------------------------------------------------ song browser

    void mp3FilesOfAFolder()
    {
        QTemporaryDir dir;
        for (const QString& name : {u"b.MP3"_s, u"A.mp3"_s, u"c.Mp3"_s, u"d.wav"_s, u".hidden.mp3"_s,
                                    u"e.mp3.txt"_s})
            touch(dir.filePath(name));
        QVERIFY(QDir(dir.path()).mkdir(u"folder.mp3"_s));
        // The extension counts in any letter case but must come last in the name. Hidden files are
        // left out, and so is the folder, despite its name.
        QCOMPARE(Mp3FileNames(dir.path()), (QStringList{u"A.mp3"_s, u"b.MP3"_s, u"c.Mp3"_s}));
        QVERIFY(Mp3FileNames(dir.filePath(u"missing"_s)).isEmpty());
        // QDir takes an empty path for the current folder; here the answer must be an empty list.
        QVERIFY(Mp3FileNames(QString()).isEmpty());
    }

    void drivesOfPaths()
    {
        const QStringList drives{u"/"_s, u"/media/usb"_s, u"/media/usb2/"_s};
        QCOMPARE(DriveOfPath(u"/home/u"_s, drives), u"/"_s);
        QCOMPARE(DriveOfPath(u"/media/usb"_s, drives), u"/media/usb"_s);
        QCOMPARE(DriveOfPath(u"/media/usb/Songs"_s, drives), u"/media/usb"_s);
        // A drive matches by whole folder names: "/media/usbx" merely begins with the same letters
        // as "/media/usb" and so falls to "/". Where several match, the longest wins.
        QCOMPARE(DriveOfPath(u"/media/usbx/Songs"_s, drives), u"/"_s);
        // The drive comes back as it is spelled in the list, so its trailing slash is kept though
        // the path has none.
        QCOMPARE(DriveOfPath(u"/media/usb2"_s, drives), u"/media/usb2/"_s);
        QCOMPARE(DriveOfPath(u"relative"_s, drives), QString());
        QVERIFY(IsBrowseKeyAllowed(u'a'));
        QVERIFY(IsBrowseKeyAllowed(u'z'));
        for (char16_t c : {u'A', u'Z', u'1', u' ', u'.', char16_t(0xe9)})
            QVERIFY(!IsBrowseKeyAllowed(c));
    }

    void whereTheBrowserOpens()
    {
        QTemporaryDir volume;
        const QString root = volume.path();
        QVERIFY(QDir(root).mkpath(u"home/u"_s));
        QVERIFY(QDir(root).mkpath(u"Songs"_s));
        const QString home = root + u"/home/u"_s;
        // The first drive does not hold home, so a result of root shows that the drive was chosen
        // by path and not by position.
        const QStringList drives{u"/nowhere-volume"_s, root};
        // Starts as true, so the first call must write false itself for the check to pass.
        bool fellBack = true;

        // First use: the drive holding home, in home.
        BrowsePlace place = ResolveBrowsePlace(QString(), QString(), drives, home, &fellBack);
        QCOMPARE(place.drive, root);
        QCOMPARE(place.folder, QDir::toNativeSeparators(home));
        QVERIFY(!fellBack);
        // Remembered drive and folder.
        place = ResolveBrowsePlace(root, root + u"/Songs"_s, drives, home, &fellBack);
        QCOMPARE(place.folder, QDir::toNativeSeparators(root + u"/Songs"_s));
        QVERIFY(!fellBack);
        // Remembered drive only: its root.
        place = ResolveBrowsePlace(root, QString(), drives, home, &fellBack);
        QCOMPARE(place.folder, QDir::toNativeSeparators(root));
        // Gone: the drive, the folder, a folder on another drive.
        for (const auto& [drive, folder] :
             {std::pair{u"/nowhere-volume"_s, QString()}, std::pair{root, root + u"/Gone"_s},
              std::pair{u"/not-a-drive"_s, root + u"/Songs"_s}, std::pair{root, u"/tmp"_s}}) {
            place = ResolveBrowsePlace(drive, folder, drives, home, &fellBack);
            QVERIFY2(fellBack, qPrintable(drive + u' ' + folder));
            QCOMPARE(place.drive, root);
            QCOMPARE(place.folder, QDir::toNativeSeparators(home));
        }
        // Home on no drive: the first drive's root; no drives: nothing.
        place = DefaultBrowsePlace({root}, u"/elsewhere/home"_s);
        QCOMPARE(place.folder, QDir::toNativeSeparators(root));
        // An empty drive is how the caller learns that there is nowhere to browse.
        QVERIFY(DefaultBrowsePlace({}, home).drive.isEmpty());
    }
};

// No window is made by these tests, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_favorites)
#include "tst_favorites.moc"
