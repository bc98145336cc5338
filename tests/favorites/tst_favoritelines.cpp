/*
 * Checks how the bytes of a playlist are split into songs, the directive lines that belong to a
 * song, a header and a tail, and how they are written back with CR LF line ends. The same input
 * goes through FavoriteLines and ParseFavorites, which must agree on rows and content. Later tests
 * move, insert, remove and sort songs in FavoriteLines and then through FavoritesModel, where
 * signals and the changed flag count too. Steps inside those tests build on one another, so an
 * expected list depends on the calls before it.
 */
#include "favorites/favoritelines.h"
#include "favorites/favoritesmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Lines = QList<QByteArray>;

// Copies each line with toByteArray(), so the returned list owns its bytes and does not depend on
// the storage behind the lines.
Lines songLines(const FavoriteLines& lines)
{
    Lines out;
    for (qsizetype i = 0; i < lines.Count(); ++i)
        out.append(lines.Line(i).toByteArray());
    return out;
}

QStringList titles(const FavoritesModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.index(row, FavoritesModel::TitleColumn).data().toString());
    return out;
}

/** Three songs, the second with two #EXTINF-style lines before it, under a header and over a tail. */
const QByteArray kExtended = "#EXTM3U\n/m/Pop/Zebra.mp3\n#EXTINF:1,b\n\n# note\n/m/rock/apple.MP3\n"
                             "/m/Pop/Mango.mp3\n#end\n";

} // namespace

// Qt Test runs a slot that has a _data partner once for each row the partner adds. QFETCH finds a
// value by its column name, so the names in both must match.
class tst_favoriteLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takingAFileApart_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Lines>("songs");
        QTest::addColumn<Lines>("header");
        QTest::addColumn<Lines>("tail");
        QTest::addColumn<QByteArray>("content"); // as written back
        QTest::addRow("empty") << QByteArray() << Lines{} << Lines{} << Lines{} << QByteArray();
        QTest::addRow("CR LF") << QByteArray("/a.mp3\r\n/b.mp3\r\n") << Lines{"/a.mp3", "/b.mp3"}
                               << Lines{} << Lines{} << QByteArray("/a.mp3\r\n/b.mp3\r\n");
        // The leading LF and CR LF are two blank lines. After "/a.mp3" the first CR ends the song
        // and the second is one more blank line. "/c.mp3" has no end of its own and gets CR LF
        // when written.
        QTest::addRow("LF, CR, no last end, blank lines")
            << QByteArray("\n\r\n/a.mp3\r\r/b.mp3\n\n/c.mp3") << Lines{"/a.mp3", "/b.mp3", "/c.mp3"}
            << Lines{} << Lines{} << QByteArray("/a.mp3\r\n/b.mp3\r\n/c.mp3\r\n");
        QTest::addRow("CR only") << QByteArray("/a.mp3\r/b.mp3\r") << Lines{"/a.mp3", "/b.mp3"} << Lines{}
                                 << Lines{} << QByteArray("/a.mp3\r\n/b.mp3\r\n");
        QTest::addRow("byte-order mark") << QByteArray("\xEF\xBB\xBF/a.mp3\n") << Lines{"/a.mp3"} << Lines{}
                                         << Lines{} << QByteArray("/a.mp3\r\n");
        QTest::addRow("bytes that are not UTF-8")
            << QByteArray("/m/Caf\xe9.mp3\n\x01\x02\xff\xfe/x\n") << Lines{"/m/Caf\xe9.mp3", "\x01\x02\xff\xfe/x"}
            << Lines{} << Lines{} << QByteArray("file:///m/Caf%E9.mp3\r\n\x01\x02\xff\xfe/x\r\n");
        // The blank line between "#EXTINF:1,b" and "# note" is dropped, but both directives stay
        // in front of apple.MP3. No song follows "#end", which makes it the tail.
        QTest::addRow("header, directives, tail")
            << kExtended << Lines{"/m/Pop/Zebra.mp3", "/m/rock/apple.MP3", "/m/Pop/Mango.mp3"}
            << Lines{"#EXTM3U"} << Lines{"#end"}
            << QByteArray("#EXTM3U\r\n/m/Pop/Zebra.mp3\r\n#EXTINF:1,b\r\n# note\r\n/m/rock/apple.MP3\r\n"
                          "/m/Pop/Mango.mp3\r\n#end\r\n");
        QTest::addRow("#EXTM3U after a song is a directive")
            << QByteArray("/a.mp3\n#EXTM3U\n/b.mp3\n") << Lines{"/a.mp3", "/b.mp3"} << Lines{} << Lines{}
            << QByteArray("/a.mp3\r\n#EXTM3U\r\n/b.mp3\r\n");
        QTest::addRow("directives only") << QByteArray("#EXTM3U\n#x\n") << Lines{} << Lines{"#EXTM3U"}
                                         << Lines{"#x"} << QByteArray("#EXTM3U\r\n#x\r\n");
    }
    void takingAFileApart()
    {
        QFETCH(QByteArray, data);
        QFETCH(Lines, songs);
        QFETCH(Lines, header);
        QFETCH(Lines, tail);
        QFETCH(QByteArray, content);
        const FavoriteLines lines(data);
        QCOMPARE(songLines(lines), songs);
        QCOMPARE(lines.Header(), header);
        QCOMPARE(lines.Tail(), tail);
        QCOMPARE(lines.Content(), content);
        // The same as the rows that the rest of the program reads.
        const FavoritesDocument document = ParseFavorites(data);
        // Both readers and both writers must agree byte for byte, so a changed rule for headers,
        // tails or URLs has to hold on each side.
        QCOMPARE(lines.Rows(), document.Rows);
        QCOMPARE(FavoritesFileContent(document.Rows, document.Header, document.Tail), content);
    }

    void aLargeFileWithLoneCrs()
    {
        // Over a megabyte with CR ends only: the room kept for the songs is no limit.
        QByteArray data;
        // A line has 24 bytes besides its digits, and the digits of 0 to 59999 come to 288890, so
        // the data is 1440000 + 288890 = 1728890 bytes, above the 1048576 checked below.
        for (int i = 0; i < 60000; ++i)
            data += "/music/Artist/Song " + QByteArray::number(i) + ".mp3\r";
        QVERIFY(data.size() > (1 << 20));
        const FavoriteLines lines(data);
        QCOMPARE(lines.Count(), 60000);
        QCOMPARE(lines.Line(59999), QByteArrayView("/music/Artist/Song 59999.mp3"));
        QCOMPARE(lines.Content(), QByteArray(data).replace("\r", "\r\n"));
    }

    void songsKeepTheirLinesThroughChanges()
    {
        FavoriteLines lines(kExtended);
        // Moving the second song down takes its directive lines along.
        lines.Move(1, 2);
        // The second argument of Move is the song's place after the move: in Zebra, apple, Mango,
        // apple goes from 1 to 2 and Mango slides up to 1.
        QCOMPARE(songLines(lines), (Lines{"/m/Pop/Zebra.mp3", "/m/Pop/Mango.mp3", "/m/rock/apple.MP3"}));
        QCOMPARE(lines.Lead(2), (Lines{"#EXTINF:1,b", "# note"}));
        lines.Move(2, 0);
        QCOMPARE(lines.Row(0).Title, u"apple"_s);
        QCOMPARE(lines.Row(0).Path, u"/m/rock/"_s);
        QCOMPARE(lines.Lead(0), (Lines{"#EXTINF:1,b", "# note"}));
        // Added songs, with and without lines before them; a row without a line is not taken.
        FavoriteRow added = SplitFavoritePath(u"/m/New.mp3"_s);
        added.Lead = {"#EXTINF:2,new"};
        lines.Insert(1, added);
        // Count() as the index appends: four songs are there now, so Last lands at index 4.
        lines.Insert(lines.Count(), SplitFavoritePath(u"/m/Last.mp3"_s));
        lines.Insert(0, FavoriteRow{});
        QCOMPARE(songLines(lines), (Lines{"/m/rock/apple.MP3", "/m/New.mp3", "/m/Pop/Zebra.mp3",
                                          "/m/Pop/Mango.mp3", "/m/Last.mp3"}));
        // Index 2 is Zebra, which has no directives, so a single line leaves the content.
        lines.Remove(2);
        QCOMPARE(lines.Content(),
                 QByteArray("#EXTM3U\r\n#EXTINF:1,b\r\n# note\r\n/m/rock/apple.MP3\r\n#EXTINF:2,new\r\n"
                            "/m/New.mp3\r\n/m/Pop/Mango.mp3\r\n/m/Last.mp3\r\n#end\r\n"));
        // Sorting by Title, letter case ignored, each song with its lines.
        lines.Sort(false);
        QCOMPARE(songLines(lines), (Lines{"/m/rock/apple.MP3", "/m/Last.mp3", "/m/Pop/Mango.mp3", "/m/New.mp3"}));
        lines.Sort(true);
        QCOMPARE(lines.Row(0).Title, u"New"_s);
        QCOMPARE(lines.Lead(0), Lines{"#EXTINF:2,new"});
        // Without songs the header and tail stay.
        lines.ClearSongs();
        QCOMPARE(lines.Content(), QByteArray("#EXTM3U\r\n#end\r\n"));
        // The two arguments stand in for the stored header and tail; with both empty and no songs
        // left, nothing is written.
        QCOMPARE(lines.Content({}, {}), QByteArray());
    }

    void sameSongs_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::addRow("other line ends and blank lines") << QByteArray("/a\r\n#x\r\n/b\r\n")
                                                         << QByteArray("/a\n\n#x\r/b") << true;
        QTest::addRow("other header and tail") << QByteArray("#EXTM3U\n/a\n#t\n") << QByteArray("/a\n") << true;
        QTest::addRow("another order") << QByteArray("/a\n/b\n") << QByteArray("/b\n/a\n") << false;
        QTest::addRow("a song less") << QByteArray("/a\n/b\n") << QByteArray("/a\n") << false;
        QTest::addRow("another directive") << QByteArray("#x\n/a\n") << QByteArray("#y\n/a\n") << false;
        QTest::addRow("a directive less") << QByteArray("#x\n/a\n") << QByteArray("/a\n") << false;
        QTest::addRow("letter case") << QByteArray("/A\n") << QByteArray("/a\n") << false;
    }
    void sameSongs()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        // Compared both ways round, because a check that walks just one of the lists could take
        // "/a" for equal to "/a", "/b" from one side.
        QCOMPARE(FavoriteLines(a).SameSongs(FavoriteLines(b)), same);
        QCOMPARE(FavoriteLines(b).SameSongs(FavoriteLines(a)), same);
    }

    void theModelShowsAndChangesTheRows()
    {
        FavoritesModel model;
        // Follows the model's signals for the rest of the test and reports a broken model contract
        // as a test failure. It is declared after the model and so is destroyed before it.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Title"_s);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Path"_s);

        // With a song added after it, "#end" is no longer the tail but a directive of Loose.mp3.
        model.SetContent(kExtended + "Loose.mp3\n");
        QVERIFY(!model.IsChanged());
        QCOMPARE(titles(model), (QStringList{u"Zebra"_s, u"apple"_s, u"Mango"_s, u"Loose.mp3"_s}));
        QCOMPARE(model.index(1, FavoritesModel::PathColumn).data().toString(), u"/m/rock/"_s);
        QCOMPARE(model.index(3, FavoritesModel::PathColumn).data().toString(), QString());
        QCOMPARE(model.FullPath(1), u"/m/rock/apple.MP3"_s);
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

        // Each change tells the views and marks the rows changed.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        // Move takes the final row, 3. Qt's beginMoveRows counts a downward move differently: it
        // wants the row to land before, which is 4 here.
        model.Move(0, 3);
        QCOMPARE(moved.size(), 1);
        QVERIFY(model.IsChanged());
        QCOMPARE(titles(model), (QStringList{u"apple"_s, u"Mango"_s, u"Loose.mp3"_s, u"Zebra"_s}));
        model.Move(3, 0);
        model.Move(1, 1); // in place: nothing moves
        QCOMPARE(moved.size(), 2);
        // Mango is at row 2 and goes. Row 7 is ignored, and the insert at 99 is brought back to
        // the end, so Late becomes the fourth row.
        model.Remove(2);
        model.Remove(7); // no such row
        model.Insert(99, SplitFavoritePath(u"/m/x/Late.mp3"_s));
        QCOMPARE(titles(model), (QStringList{u"Zebra"_s, u"apple"_s, u"Loose.mp3"_s, u"Late"_s}));
        model.Sort(false);
        QCOMPARE(titles(model), (QStringList{u"apple"_s, u"Late"_s, u"Loose.mp3"_s, u"Zebra"_s}));
        // The flag is cleared first, so that ClearSongs alone can be what sets it again.
        // SetContent then clears it, as loading is no change by the user.
        model.SetChanged(false);
        model.ClearSongs();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.IsChanged());
        model.SetContent("/a.mp3\n");
        QVERIFY(!model.IsChanged());
    }
};

// Runs on a QCoreApplication, so the model is tested without a window system.
QTEST_GUILESS_MAIN(tst_favoriteLines)
#include "tst_favoritelines.moc"
