/*
 * Checks the texts, lists, placement rules and command-line output behind the Results list against
 * fixed expected values. Songs come from the fixture folder or are built in memory and written to
 * one temporary folder that the tests share. The first tests read single cells (size, length,
 * genre) and then compare them with the combined reading of a song. The middle tests call pure
 * functions on paths and rectangles in twips, which need no window. The last tests start the
 * songhound-cli program as a separate process and compare its exit code, output and messages, then
 * read the files it changed back with the library's own tag readers.
 */
#include "core/appstate.h"
#include "core/pathbytes.h"
#include "core/savefile.h"
#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "core/clearofmain.h"
#include "results/resultplaylists.h"
#include "results/resultrows.h"
#include "results/resultsplacement.h"
#include "results/songdetails.h"
#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/id3v2builder.h"
#include "support/mpegbuilder.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/** A 128-byte ID3v1 block of spaces with the given genre byte. */
QByteArray tagBlock(quint8 genre)
{
    return mpegtest::Id3v1Block(genre, ' ');
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name without that ending runs once for each row, fetching the
// columns by name with QFETCH, so the column names and types must agree in both.
class tst_results : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, and the folder is deleted with it. Rows of one test reuse
    // the same file name here, so each row has to replace the content that the row before it left.
    QTemporaryDir m_dir;
    // Only builds the name and creates nothing, so a test can also use it for a file that must be
    // missing.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Runs after each test and each data row, also when one fails. A failed QCOMPARE leaves its
    // function at once, so a test that changes the default locale can't be relied on to set it
    // back itself.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // --- Size cell ---------------------------------------------------------

    void sizeText_data()
    {
        // A KB is 1000 bytes here, and halves round up: 499 gives 0, 500 gives 1, 1,499 gives 1
        // and 1,500 gives 2.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << qint64(0) << u"0 KB"_s;
        QTest::addRow("400 bytes") << qint64(400) << u"0 KB"_s;
        QTest::addRow("499 bytes") << qint64(499) << u"0 KB"_s;
        QTest::addRow("500 bytes rounds up") << qint64(500) << u"1 KB"_s;
        QTest::addRow("1,499 bytes") << qint64(1499) << u"1 KB"_s;
        QTest::addRow("1,500 bytes") << qint64(1500) << u"2 KB"_s;
        QTest::addRow("4,000,000 bytes") << qint64(4'000'000) << u"4,000 KB"_s;
        QTest::addRow("123,456,789 bytes") << qint64(123'456'789) << u"123,457 KB"_s;
        // 3,000,000,000 is more than a signed 32-bit number holds (2,147,483,647), so this row
        // fails if the size passes through an int on its way to the text.
        QTest::addRow("past 2 GB") << qint64(3'000'000'000) << u"3,000,000 KB"_s;
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        const QString file = path(u"size.mp3"_s);
        QFile f(file);
        // Truncating first drops what the previous row left, and the resize then sets the exact
        // length. The content doesn't matter, because the size cell depends on the file's length
        // alone.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.resize(bytes)); // sparse: takes no room
        f.close();
        QCOMPARE(SizeText(file), text);
    }

    void sizeTextUsesTheUsersSeparator()
    {
        const QString file = path(u"german.mp3"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.resize(4'000'000));
        f.close();
        // SizeText follows the default locale at the time of the call, so the same 4,000,000 bytes
        // now read with a dot between the groups. The switch comes after the file is made and is
        // undone in cleanup.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(SizeText(file), u"4.000 KB"_s);
    }

    // --- Length cell ---------------------------------------------------------

    void lengthText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        // 3458 frames in 249 seconds is about 0.072 seconds a frame, and 249 seconds is 4 minutes
        // and 9 seconds.
        QTest::addRow("249 seconds") << mpegtest::QuietFrames(3458) << u"00:04:09"_s;
        // A file that can be opened but holds no MPEG frame gives "Error". "Unknown" is kept for
        // paths that can't be read as a file, as missingFilesAndFolders shows.
        QTest::addRow("no header") << QByteArray(5000, 'x') << u"Error"_s;
        QTest::addRow("empty file") << QByteArray() << u"Error"_s;
        QTest::addRow("a tag and nothing else") << tagBlock(17) << u"Error"_s;
    }

    void lengthText()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        const QString file = path(u"length.mp3"_s);
        writeBytes(file, data);
        QCOMPARE(LengthText(file), text);
    }

    void lengthOfADayOrMoreWraps()
    {
        // Two real frames, then 90 MB more at 8 kbit/s: 25 hours.
        const QString file = path(u"long.mp3"_s);
        // The real frames must stand at the start, since the length is worked out from their bit
        // rate and the file size. The zeros added by the resize are never frames themselves.
        writeBytes(file, mpegtest::QuietFrames(2));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(90'000'000));
        f.close();
        // 8 kbit/s is 1000 bytes a second, so 90,000,000 bytes last 90,000 seconds, or 25 hours.
        // The cell shows the time of day of that length: 25 - 24 leaves one hour.
        QCOMPARE(LengthText(file), u"01:00:00"_s);
    }

    void lengthOfFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addRow("MPEG-2 joint stereo") << u"m2-l3-cbr-joint.mp3"_s << u"00:00:04"_s;
        QTest::addRow("ID3v2 past 4096 bytes") << u"id3v2-big-v11.mp3"_s << u"00:00:05"_s;
        QTest::addRow("VBR without a header") << u"m25-l3-vbr-noxing.mp3"_s << u"00:00:05"_s;
        // Shorter than half a second: a length, not an error.
        QTest::addRow("0.3 seconds") << u"short-0.3s.mp3"_s << u"00:00:00"_s;
        QTest::addRow("one frame") << u"one-frame.mp3"_s << u"00:00:00"_s;
        QTest::addRow("a partial download") << u"cut-xing.mp3"_s << u"00:00:03"_s;
    }

    void lengthOfFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QCOMPARE(LengthText(fixture(file)), text);
        // The same text must come from the combined call, so a length rule changed in one path
        // only shows up here.
        QCOMPARE(SongDetails(fixture(file)).length, text);
    }

    // --- Genre cell ----------------------------------------------------------

    void genreText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::addRow("genre 17") << mpegtest::QuietFrames(10) + tagBlock(17) << u"Rock"_s;
        QTest::addRow("genre 0") << mpegtest::QuietFrames(10) + tagBlock(0) << u"Blues"_s;
        QTest::addRow("genre 125") << mpegtest::QuietFrames(10) + tagBlock(125) << u"Dance Hall"_s;
        QTest::addRow("genre 126") << mpegtest::QuietFrames(10) + tagBlock(126) << u"Goa"_s; // the extended names players show
        // Byte 255 marks a song without a genre, so the cell is empty, just as when there is no
        // tag at all.
        QTest::addRow("genre 255") << mpegtest::QuietFrames(10) + tagBlock(255) << QString();
        QTest::addRow("no tag") << mpegtest::QuietFrames(10) << QString();
        // The ID3v2 genre comes first, the ID3v1 genre when ID3v2 has none.
        const QByteArray art = id3test::Frame(3, "APIC", QByteArray(200000, '\xAB'));
        // The picture frame of 200,000 bytes stands before the genre frame, so the reader has to
        // get past a large frame to find TCON. "(17)" is a reference to the numbered genre list
        // and shows as its name, Rock, while the ID3v1 byte 0 (Blues) loses.
        QTest::addRow("v2 (17) over v1 Blues")
            << id3test::Tag(3, art + id3test::TextFrame(3, "TCON", "(17)")) + mpegtest::QuietFrames(10) + tagBlock(0)
            << u"Rock"_s;
        // An ID3v2 tag that is present but has no TCON must not hide the ID3v1 genre: byte 8 gives
        // Jazz.
        QTest::addRow("v2 without TCON, v1 Jazz")
            << id3test::Tag(3, art + id3test::TextFrame(3, "TIT2", "x")) + mpegtest::QuietFrames(10) + tagBlock(8)
            << u"Jazz"_s;
        QTest::addRow("v2.4 free text, no v1")
            << id3test::Tag(4, id3test::TextFrame(4, "TCON", "Synthwave")) + mpegtest::QuietFrames(10) << u"Synthwave"_s;
    }

    void genreText()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        const QString file = path(u"genre.mp3"_s);
        writeBytes(file, data);
        QCOMPARE(GenreText(file), text);
        QCOMPARE(SongDetails(file).genre, text); // one rule for the Results cell and for one call
    }

    // A file that vanished since the search, or a folder: Size empty, Length
    // "Unknown", Genre empty.
    void missingFilesAndFolders()
    {
        const QString vanished = path(u"gone.mp3"_s);
        writeBytes(vanished, mpegtest::QuietFrames(100) + tagBlock(17));
        // Shows that the file did have a genre before it was removed, so the empty text further
        // down comes from the removal and not from a badly built song.
        QCOMPARE(GenreText(vanished), u"Rock"_s);
        QVERIFY(QFile::remove(vanished));
        const QString folder = path(u"x.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
        // The folder bears a song's name on purpose, so the ending can't be what tells it from a
        // file. The empty path must give the same three answers as the other two.
        for (const QString& p : {vanished, folder, QString()}) {
            QCOMPARE(SizeText(p), QString());
            QCOMPARE(LengthText(p), u"Unknown"_s);
            QCOMPARE(GenreText(p), QString());
        }
    }

    // SongDetails gives exactly what the three separate calls give.
    void songDetailsMatchesTheSeparateTexts()
    {
        QStringList paths;
        for (const QString& name : QDir(fixtureFolder()).entryList({u"*.mp3"_s}))
            paths << fixture(name);
        // Pins the number of fixtures, so that an empty or wrong folder can't let the loop below
        // pass without checking a song. Adding or removing an .mp3 fixture means changing this
        // number.
        QCOMPARE(paths.size(), 29);
        // Edge cases of tag reading: an empty file, 127 bytes (one short of an ID3v1 block), a
        // block alone, a block after noise, a normal song, and an ID3v2 header whose size bytes 7f
        // 7f 7f 7f mean 268,435,455 bytes, far more than the file holds.
        const QList<QByteArray> made = {QByteArray(), QByteArray(127, 'x'), tagBlock(17),
                                        QByteArray(100, 'y') + tagBlock(200), mpegtest::QuietFrames(30) + tagBlock(2),
                                        QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + mpegtest::QuietFrames(50)};
        for (int i = 0; i < made.size(); ++i) {
            paths << path(u"made%1.mp3"_s.arg(i));
            writeBytes(paths.last(), made[i]);
        }
        const QString folder = path(u"dir.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
        // Three paths that give no reading: a folder, a missing file and an empty path. They still
        // go through the comparison of the three cells.
        paths << folder << path(u"missing.mp3"_s) << QString();
        for (const QString& p : paths) {
            const SongDetailTexts texts = SongDetails(p);
            QCOMPARE(texts.size, SizeText(p));
            QCOMPARE(texts.length, LengthText(p));
            QCOMPARE(texts.genre, GenreText(p));
            // One reading of everything (what songhound-cli info shows) gives what each reader gives alone.
            const std::optional<SongReading> song = ReadSong(p, Id3v2Fields::All);
            // ReadSong and FileInfoText must agree on which files can be read. Paths without a
            // reading stop here, because the checks below dereference it.
            QCOMPARE(bool(song), !FileInfoText(p).isEmpty());
            if (!song)
                continue;
            // Builds the cells from the reading already in hand, which must give the same texts as
            // the calls that read the file for themselves.
            const SongDetailTexts cells = SongDetailsOf(p, *song);
            QCOMPARE(cells.size, texts.size);
            QCOMPARE(cells.length, texts.length);
            QCOMPARE(cells.genre, texts.genre);
            clsMP3time mp3;
            // Puts the shared reading into the object that formats the info text, so that text
            // made without another parse can be compared with the text made from the path.
            mp3.SetFields(song->info);
            QCOMPARE(FileInfoText(mp3), FileInfoText(p));
            TagInfo alone;
            TagInfo shared;
            const bool hasV1 = ReadTag(p, alone);
            // The presence of a tag is compared before its fields. Without a tag the two TagInfo
            // values carry nothing to compare, so the fields are checked only under hasV1.
            QCOMPARE(TagFromBlock(Id3v1Block(p, song->info), shared), hasV1);
            if (hasV1) {
                QCOMPARE(shared.Title, alone.Title);
                QCOMPARE(shared.Comment, alone.Comment);
                QCOMPARE(shared.Genre, alone.Genre);
            }
            const std::optional<Id3v2Tag> v2 = ReadId3v2Tag(p);
            // Both optionals must agree on whether there is an ID3v2 tag before either is
            // dereferenced. Reading with Id3v2Fields::All has to yield as many frames as the
            // separate reader does.
            QCOMPARE(bool(song->v2), bool(v2));
            if (v2) {
                QCOMPARE(song->v2->title, v2->title);
                QCOMPARE(song->v2->genre, v2->genre);
                QCOMPARE(song->v2->frames.size(), v2->frames.size());
            }
        }
        // The comparisons above would also pass if both sides were wrong in the same way, so one
        // known genre is checked by its value.
        QCOMPARE(SongDetails(fixture(u"id3v2-big-v11.mp3"_s)).genre, u"Rock"_s);
    }

    // --- Rows of the Results list ---------------------------------------------

    void rowCells_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folder");
        // The folder as it is on disk: capitals would name a folder that does not exist here.
        QTest::addRow("plain") << u"/music/Pop/Some Song.mp3"_s << u"Some Song"_s << u"/music/Pop/"_s;
        // The ending is cut whatever its case, while the folder and title keep the case they have.
        QTest::addRow("capital extension") << u"/d/Music/Track 01.MP3"_s << u"Track 01"_s << u"/d/Music/"_s;
        QTest::addRow("root") << u"/Song.mp3"_s << u"Song"_s << u"/"_s;
        QTest::addRow("ampersand and quotes") << u"/m/Simon & \"G\" 'x'.mp3"_s << u"Simon & \"G\" 'x'"_s << u"/m/"_s;
        QTest::addRow("non-ASCII") << u"/música/Björk - Jóga.mp3"_s << u"Björk - Jóga"_s << u"/música/"_s;
        // Only the four characters ".mp3" at the end are cut. A file named just that has an empty
        // title, while the next row's "mp3" has no dot and stays whole.
        QTest::addRow("name is the extension") << u"/m/.mp3"_s << QString() << u"/m/"_s;
        QTest::addRow("name of three characters") << u"/m/mp3"_s << u"mp3"_s << u"/m/"_s;
        QTest::addRow("name of one character") << u"/m/x"_s << u"x"_s << u"/m/"_s;
        // The bytes e9 and e0 are no valid UTF-8 here. Each shows as one replacement character,
        // while the path itself goes through PathFromBytes so that the file can still be named.
        QTest::addRow("not UTF-8") << PathFromBytes("/Caf\xe9/D\xe9j\xe0.mp3") << u"D\uFFFDj\uFFFD"_s
                                   << u"/Caf\uFFFD/"_s;
        // A file name may contain a line break, which would split the row. It shows as the visible
        // symbol U+240A in both the title and the folder.
        QTest::addRow("line break") << PathFromBytes("/a\nb/new\nline.mp3") << u"new\u240Aline"_s
                                    << u"/a\u240Ab/"_s;
        // Without a separator the folder is empty, not "/", which would name the root.
        QTest::addRow("no separator") << u"song.mp3"_s << u"song"_s << QString();
    }

    void rowCells()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, folder);
        const ResultRowCells cells = ResultRowCellsOf(path);
        QCOMPARE(cells.title, title);
        QCOMPARE(cells.folder, folder);
    }

    void rowPathsStopAt3001()
    {
        QStringList found;
        for (int i = 0; i < 5000; ++i)
            found << u"/m/%1.mp3"_s.arg(i);
        const QStringList rows = ResultRowPaths(found);
        // The limit lets through indexes 0 to 3000, which is 3001 rows: of 5000 paths the last one
        // kept is number 3000. The order of the search is kept.
        QCOMPARE(rows.size(), 3001);
        QCOMPARE(rows.first(), u"/m/0.mp3"_s);
        QCOMPARE(rows.last(), u"/m/3000.mp3"_s);
        // Empty paths are left out and give no blank rows.
        QCOMPARE(ResultRowPaths({QString(), u"/a.mp3"_s, QString()}), QStringList{u"/a.mp3"_s});
        QCOMPARE(ResultRowPaths({}), QStringList());
    }

    void endsInMp3_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("mp3");
        QTest::addRow("lower") << u"/m/a.mp3"_s << true;
        QTest::addRow("capitals") << u"/m/a.MP3"_s << true;
        QTest::addRow("mixed") << u"/m/a.Mp3"_s << true;
        QTest::addRow("empty") << QString() << false;
        // The dot is part of the ending, so "amp3" isn't a song. Case doesn't matter, but a space
        // after the ending does.
        QTest::addRow("no dot") << u"/m/amp3"_s << false;
        QTest::addRow("space after") << u"/m/a.mp3 "_s << false;
    }

    void endsInMp3()
    {
        QFETCH(QString, path);
        QFETCH(bool, mp3);
        QCOMPARE(EndsInMp3(path), mp3);
    }

    void labelAndQuestionTexts()
    {
        QCOMPARE(FoundMatchesText(12), u"Found 12 songs matching"_s);
        QCOMPARE(FoundMatchesText(40000), u"Found 40000 songs matching"_s);
        QCOMPARE(RemainingMatchesText(11), u"Remaining 11 songs matching"_s);
        // The question starts above 200 rows: 200 get their details without asking, 201 ask first.
        QVERIFY(!DetailsNeedConfirmation(200));
        QVERIFY(DetailsNeedConfirmation(201));
        // The wording is compared letter for letter, line breaks included, so any change of the
        // text has to be made here as well.
        QCOMPARE(ConfirmDetailsText(201),
                 u"There are 201 items listed.\r\nThese will take a while to extract all the details.\r\n"
                 u"Do you want to preceed getting details ?"_s);
    }

    // --- Playlists of the Results list ------------------------------------------

    void randomPlaylistHoldsEveryRowOnceAtMost3000()
    {
        // One row more than a playlist may hold: 3001 rows are the most that ResultRowPaths gives,
        // so exactly one of them has to be left out.
        QStringList rows;
        for (int i = 0; i < 3001; ++i)
            rows << u"/m/%1.mp3"_s.arg(i);
        // A fixed seed makes the shuffle the same on every run, so the check for a changed order
        // below can't fail by chance.
        QRandomGenerator random(7);
        const QStringList lines = RandomPlaylistLines(rows, random);
        QCOMPARE(lines.size(), 3000);
        // Together these show a true selection: a set as large as the list means no line is
        // repeated, and the loop after it shows that no line was made up.
        const QSet<QString> distinct(lines.begin(), lines.end());
        QCOMPARE(distinct.size(), 3000);
        for (const QString& line : lines)
            QVERIFY(rows.contains(line));
        QVERIFY(lines.mid(0, 20) != rows.mid(0, 20)); // shuffled

        QStringList few{u"/a.mp3"_s, QString(), u"/b.mp3"_s};
        QStringList shuffled = RandomPlaylistLines(few, random);
        // The order is random, so the lines are sorted before they are compared. The empty row
        // between the two songs must not become a line.
        shuffled.sort();
        QCOMPARE(shuffled, (QStringList{u"/a.mp3"_s, u"/b.mp3"_s}));
    }

    void playlistFileFormat()
    {
        AppState state;
        // The playlist paths are this folder with the file name added, and the folder is given
        // with its closing slash.
        state.DataFolder = m_dir.path() + u'/';
        QCOMPARE(ResultsPlaylistPath(state), m_dir.filePath(u"snghdpl.m3u"_s));
        QCOMPARE(ResultsRandomPlaylistPath(state), m_dir.filePath(u"snghdrpl.m3u"_s));
        const QString file = ResultsPlaylistPath(state);
        QVERIFY(WriteResultsPlaylist(file, {u"/m/Song.MP3"_s, u"/m/Jóga & \"x\".mp3"_s}));
        // One path to a line with CR LF after each, the last one included, and no header line. The
        // text is UTF-8: the ó of Jóga is the two bytes c3 b3. Capitals, ampersands and quotes are
        // written as they are.
        QCOMPARE(ReadWholeFile(file), QByteArray("/m/Song.MP3\r\n/m/J\xc3\xb3ga & \"x\".mp3\r\n"));
        // An empty list still counts as a success and replaces the earlier content, so songs of
        // the previous list don't stay behind.
        QVERIFY(WriteResultsPlaylist(file, {}));
        QCOMPARE(ReadWholeFile(file), QByteArray());
    }

    void playlistWriteFailureKeepsTheOldFile()
    {
        // A folder stands where the playlist goes: the write fails with a reason.
        const QString blocked = path(u"blocked.m3u"_s);
        QVERIFY(QDir().mkpath(blocked));
        QString error;
        QVERIFY(!WriteResultsPlaylist(blocked, {u"/m/a.mp3"_s}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(blocked).isDir());
        // The message is built from the path and the reason of the failed write. Only its start is
        // compared, because the reason comes from the system and may differ.
        const QString text = PlaylistErrorText(blocked, error);
        QVERIFY(text.startsWith(u"The playlist could not be written:\r\n"_s + blocked + u"\r\n\r\n"_s));
    }

    // --- Placement of the Results window (twips) --------------------------------

    void clearOfMain_data()
    {
        // A 15360 x 9000 twips area (1024 x 600 pixels at 96 DPI); the main window 6030 x 4100.
        QTest::addColumn<TwipsRect>("wanted");
        QTest::addColumn<TwipsRect>("main");
        QTest::addColumn<TwipsRect>("placed");
        // The wanted left edge, 6030, is exactly the main window's right edge. Touching isn't
        // overlapping, so nothing moves.
        QTest::addRow("clear: as wanted")
            << TwipsRect{6030, 0, 6735, 5760} << TwipsRect{0, 0, 6030, 4100} << TwipsRect{6030, 0, 6735, 5760};
        // Left 15000 would be clamped to 15360 - 6735 = 8625, which lies over the main window
        // (8000 to 14030). The right side has only 1330 free, but the left has 8000, so the window
        // ends at the main window's edge: 8000 - 6735 = 1265.
        QTest::addRow("clamped over the main window: to its left")
            << TwipsRect{15000, 3000, 6735, 5760} << TwipsRect{8000, 3000, 6030, 4100}
            << TwipsRect{1265, 3000, 6735, 5760};
        // Both sides have 4665 free, less than the least width 6735. Below, 9000 - 5100 = 3900 is
        // free, which is at least 2240, so the window goes there and its height shrinks from 5760
        // to 3900.
        QTest::addRow("no room beside: below, narrower sides kept")
            << TwipsRect{4665, 1000, 6735, 5760} << TwipsRect{4665, 1000, 6030, 4100}
            << TwipsRect{4665, 5100, 6735, 3900};
        // The main window ends at 9000, the bottom of the area, so nothing is free below. The 4900
        // above it are enough, and the window fills them from the top.
        QTest::addRow("room only above")
            << TwipsRect{4665, 4900, 6735, 5760} << TwipsRect{4665, 4900, 6030, 4100}
            << TwipsRect{4665, 0, 6735, 4900};
        // Above 2000 and below 1000 are free, both under the least height 2240, and each side has
        // 4665. With equal sides the right one is taken, and the window is pushed back onto the
        // area: 15360 - 6735 = 8625. It then covers part of the main window, whose right edge is
        // 10695.
        QTest::addRow("no room anywhere: the side with the most, at the least width, never above")
            << TwipsRect{4665, 2000, 6735, 5760} << TwipsRect{4665, 2000, 6030, 6000}
            << TwipsRect{8625, 2000, 6735, 5760};
    }

    void clearOfMain()
    {
        QFETCH(TwipsRect, wanted);
        QFETCH(TwipsRect, main);
        QFETCH(TwipsRect, placed);
        const TwipsRect screen{0, 0, 15360, 9000};
        // The last argument is the least width and height the window may be given when it has to
        // shrink to fit beside, below or above the main window.
        const TwipsRect got = ClearOfMain(wanted, main, screen, {6735, 2240});
        QVERIFY2(got == placed, qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.left).arg(got.top)
                                               .arg(got.width).arg(got.height)));
    }

    void initialPlacement_data()
    {
        QTest::addColumn<bool>("shownOnce");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QList<double>>("expected"); // left, top, width, height
        // The first time, the window opens at the main window's right edge, 1500 + 6000 = 7500,
        // and level with its top. Up to 8 matches it is 4500 high, from 9 on it is 5760.
        QTest::addRow("first, 8 matches") << false << qint64(8) << QList<double>{1500 + 6000, 900, 6615, 4500};
        QTest::addRow("first, 9 matches") << false << qint64(9) << QList<double>{7500, 900, 6615, 5760};
        QTest::addRow("first, 1 match") << false << qint64(1) << QList<double>{7500, 900, 6615, 4500};
        // Once shown, the remembered place and size are used and neither the count nor the main
        // window matters.
        QTest::addRow("later, remembered") << true << qint64(3) << QList<double>{300, 450, 8000, 7000};
    }

    void initialPlacement()
    {
        QFETCH(bool, shownOnce);
        QFETCH(qint64, count);
        QFETCH(QList<double>, expected);
        const TwipsRect main{1500, 900, 6000, 4500};
        // The first two values are the top and then the left, the other way round from TwipsRect:
        // the row for a remembered place expects left 300 and top 450.
        const RememberedPlacement remembered{450, 300, 8000, 7000};
        const TwipsRect r = InitialResultsRect(shownOnce, remembered, main, count);
        QCOMPARE((QList<double>{r.left, r.top, r.width, r.height}), expected);
    }

    void resizeRules_data()
    {
        QTest::addColumn<QList<double>>("window"); // left, top, width, height (outer)
        QTest::addColumn<QList<double>>("screen"); // the available area: left, top, width, height
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<QList<double>>("remembered"); // left, top, width, height
        // The main window: left 1500, top 900, 6000 x 4500 (right edge 7500,
        // bottom 5400); chrome 400 high, 120 wide.
        const QList<double> big{0, 0, 30000, 20000};
        // For rows on a screen with plenty of room, where the place asked for is also the place
        // given, so one list serves as both the expected and the remembered rectangle.
        const auto row = [&](const char* name, QList<double> window, QList<double> expected) {
            QTest::addRow("%s", name) << window << big << expected << expected;
        };
        row("nothing snaps", {3000, 2000, 7000, 6000}, {3000, 2000, 7000, 6000});
        row("narrower than 6735", {3000, 2000, 5000, 6000}, {3000, 2000, 6735, 6000});
        // A height snaps to the main window's 4500 only when it is less than 500 away: 4999
        // differs by 499 and snaps, while 4000 and 5000 differ by exactly 500 and stay.
        row("height within 500 snaps", {3000, 2000, 7000, 4999}, {3000, 2000, 7000, 4500});
        row("height 500 below stays", {3000, 2000, 7000, 4000}, {3000, 2000, 7000, 4000});
        row("height 500 above stays", {3000, 2000, 7000, 5000}, {3000, 2000, 7000, 5000});
        // A left edge beyond the main window's right edge comes back to 7500 from any distance.
        // The limit of 500 applies only to edges that lie short of it, as the next rows show: 7100
        // snaps and 7000 stays.
        row("docks right of main, however far", {20000, 2000, 7000, 6000}, {7500, 2000, 7000, 6000});
        row("left edge near main's right", {7100, 2000, 7000, 6000}, {7500, 2000, 7000, 6000});
        row("left edge 500 left of main's right", {7000, 2000, 7000, 6000}, {7000, 2000, 7000, 6000});
        row("left edge near main's left", {1900, 2000, 7000, 6000}, {1500, 2000, 7000, 6000});
        // The same rule downwards: a top below the main window's bottom edge goes to 900 + 4500 =
        // 5400 from any distance.
        row("docks below main, however far", {3000, 12000, 7000, 6000}, {3000, 5400, 7000, 6000});
        row("top near main's top", {3000, 1300, 7000, 6000}, {3000, 900, 7000, 6000});
        // Kept wholly on the available area; what is remembered is the place asked for.
        QTest::addRow("kept left of the screen's right edge")
            << QList<double>{3000, 2000, 7000, 6000} << QList<double>{0, 0, 9000, 20000}
            << QList<double>{2000, 2000, 7000, 6000} << QList<double>{3000, 2000, 7000, 6000};
        QTest::addRow("title bar above the screen comes down")
            << QList<double>{3000, -300, 7000, 6000} << big
            << QList<double>{3000, 0, 7000, 6000} << QList<double>{3000, -300, 7000, 6000};
        QTest::addRow("kept below a panel at the top")
            << QList<double>{3000, 200, 7000, 6000} << QList<double>{0, 450, 30000, 20000}
            << QList<double>{3000, 450, 7000, 6000} << QList<double>{3000, 200, 7000, 6000};
        // Shows the order of the steps. Top 6000 first docks to 5400, and that is what is
        // remembered. Then 5400 + 6000 = 11400 passes the bottom at 11000, so the window is shown
        // at 5000.
        QTest::addRow("kept above the bottom edge")
            << QList<double>{3000, 6000, 7000, 6000} << QList<double>{0, 0, 30000, 11000}
            << QList<double>{3000, 5000, 7000, 6000} << QList<double>{3000, 5400, 7000, 6000};
        QTest::addRow("taller than the screen: shorter, list too")
            << QList<double>{3000, 2000, 7000, 9000} << QList<double>{0, 0, 30000, 8000}
            << QList<double>{3000, 0, 7000, 8000} << QList<double>{3000, 2000, 7000, 9000};
        // The screen limit is applied last and wins over the least width: 7000 is cut to the
        // screen's 6000 and the left edge goes to 0.
        QTest::addRow("wider than the screen: narrower than 6735")
            << QList<double>{3000, 2000, 7000, 6000} << QList<double>{0, 0, 6000, 20000}
            << QList<double>{0, 2000, 6000, 6000} << QList<double>{3000, 2000, 7000, 6000};
    }

    void resizeRules()
    {
        QFETCH(QList<double>, window);
        QFETCH(QList<double>, screen);
        QFETCH(QList<double>, expected);
        QFETCH(QList<double>, remembered);
        ResizeInput in;
        in.window = TwipsRect{window[0], window[1], window[2], window[3]};
        // The window's frame takes 120 of the width and 400 of the height. The rules get both the
        // outer and the inner size and need the difference to work out the list's size.
        in.clientWidth = window[2] - 120;
        in.clientHeight = window[3] - 400;
        in.hasMain = true;
        in.main = TwipsRect{1500, 900, 6000, 4500};
        in.screen = TwipsRect{screen[0], screen[1], screen[2], screen[3]};
        RememberedPlacement kept;
        const ResizeOutcome out = ApplyResizeRules(in, kept);
        QCOMPARE((QList<double>{out.window.left, out.window.top, out.window.width, out.window.height}),
                 expected);
        // The list gets the final inner height less 1240 for the rest of the window: an outer
        // height of 6000 leaves 6000 - 400 - 1240 = 4360. It comes from the expected size and not
        // the one asked for, so it follows snapping and shrinking.
        QCOMPARE(out.listHeight, expected[3] - (400 + 1240));
        QCOMPARE(out.listWidth, expected[2] - 120);
        // The strip takes the full outer width, unlike the list, which is 120 narrower.
        QCOMPARE(out.stripWidth, expected[2]);
        // Compared apart from the window's place, because remembering the shifted place would lose
        // the one the user chose as soon as a smaller screen forced a move.
        QCOMPARE((QList<int>{kept.left, kept.top, kept.width, kept.height}),
                 (QList<int>{int(remembered[0]), int(remembered[1]), int(remembered[2]),
                             int(remembered[3])}));
    }

    void resizeRulesWithoutMain()
    {
        ResizeInput in;
        // Chosen so that a main window as in the rows above would change every edge: left 20000
        // would dock to 7500, top 1300 would snap to 900 and height 4400 to 4500. Without one only
        // the least width applies, and 5000 becomes 6735.
        in.window = TwipsRect{20000, 1300, 5000, 4400};
        in.clientWidth = 4880;
        in.clientHeight = 4000;
        in.hasMain = false;
        in.screen = TwipsRect{0, 0, 30000, 20000};
        RememberedPlacement remembered;
        const ResizeOutcome out = ApplyResizeRules(in, remembered);
        QCOMPARE(out.window.left, 20000.0);
        QCOMPARE(out.window.top, 1300.0);
        QCOMPARE(out.window.width, 6735.0);
        QCOMPARE(out.window.height, 4400.0);
    }

    void rememberedValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("remembered");
        QTest::addRow("whole") << 1500.0 << 1500;
        // A half goes to the nearest even number, so 2.5 becomes 2 and 3.5 becomes 4, where common
        // rounding would give 3 and 4.
        QTest::addRow("half to even, down") << 2.5 << 2;
        QTest::addRow("half to even, up") << 3.5 << 4;
        QTest::addRow("negative") << -4500.4 << -4500;
        QTest::addRow("largest") << 32767.0 << 32767;
        QTest::addRow("smallest") << -32768.0 << -32768;
        // Remembered values must fit a signed 16-bit number, -32768 to 32767. One outside that
        // range isn't clamped: the slot keeps what it held.
        QTest::addRow("too large: kept") << 32768.0 << 99;
        QTest::addRow("too small: kept") << -32769.0 << 99;
    }

    void rememberedValues()
    {
        QFETCH(double, value);
        QFETCH(int, remembered);
        // A start value that no in-range row expects, so a slot left alone can be told from one
        // that was written.
        int slot = 99;
        RememberTwips(slot, value);
        QCOMPARE(slot, remembered);
    }

    void waitWindowOverResults()
    {
        const TwipsRect wait = WaitRectOver(TwipsRect{3000, 1000, 6735, 5760}, 5400, 960);
        // Centred across the Results window: its middle is 3000 + 3367.5, and half of the width
        // 5400 goes to the left of it, giving 3667.5. The top isn't the exact middle: centring 960
        // in 5760 would give 3400, while 3100 is expected.
        QCOMPARE(wait.left, 3000 + 6735 / 2.0 - 2700);
        QCOMPARE(wait.top, 3100.0);
    }

    // --- songhound-cli info ---------------------------------------------------

    void cliInfoShowsEverything()
    {
        const QString file = fixture(u"id3v2-big-v11.mp3"_s);
        const CliRun r = runCli({u"info"_s, file});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        // The whole output is compared, so the order of the lines, the two blanks after each colon
        // and the blank after "8 Kb" all count. The size appears twice, as 10,578 bytes and
        // rounded to 11 KB as in the Results list.
        const QString expected = u"File:  "_s + file + u"\n"
                                 u"Filesize:  10,578 bytes\n"
                                 u"Length:  5 seconds   (00:00:05)\n"
                                 u"Version:  MPEG-2.5 Layer III\n"
                                 u"Encoding:  8 Kb \n"
                                 u"Audio:  8000 Hz Single Channel (Mono)\n"
                                 u"Padding:  False\n"
                                 u"Private:  False\n"
                                 u"CRC Protection:  False\n"
                                 u"Copyrighted:  False\n"
                                 u"Original:  True\n"
                                 u"Emphasis:  None\n"
                                 u"Length cell:  00:00:05\n"
                                 u"Size cell:  11 KB\n"
                                 u"Genre cell:  Rock\n"
                                 u"ID3v1 title:  Big Tag\n"
                                 u"ID3v1 artist:  Songhound\n"
                                 u"ID3v1 album:  Fixtures\n"
                                 u"ID3v1 year:  2024\n"
                                 u"ID3v1 comment:  made with lame\n"
                                 u"ID3v1 track:  7\n"
                                 u"ID3v1 genre:  17 (Rock)\n"
                                 // The ID3v2 tag's own fields follow the ID3v1 lines.
                                 u"ID3v2 version:  2.3\n"
                                 u"ID3v2 title:  Big Tag\n"
                                 u"ID3v2 artist:  Songhound\n"
                                 u"ID3v2 album:  Fixtures\n"
                                 u"ID3v2 year:  2024\n"
                                 u"ID3v2 comment:  made with lame\n"
                                 u"ID3v2 track:  7\n"
                                 u"ID3v2 genre:  Rock\n"_s;
        QCOMPARE(r.out, expected);
    }

    void cliInfoPrintsTheLengthsOfAllFixtures()
    {
        // Matched by position with the list of seconds below, so a name added or moved here needs
        // the same change there.
        const QStringList names = {
            u"m1-l3-cbr-joint.mp3"_s, u"m1-l3-cbr-mono-crc.mp3"_s, u"m1-l3-cbr-stereo-info.mp3"_s,
            u"m1-l3-vbr-xing.mp3"_s, u"m1-l3-vbr-noxing.mp3"_s, u"m2-l3-cbr-joint.mp3"_s,
            u"m2-l3-cbr-mono-info.mp3"_s, u"m2-l3-vbr-xing.mp3"_s, u"m25-l3-cbr-mono.mp3"_s,
            u"m25-l3-cbr-joint.mp3"_s, u"m25-l3-vbr-xing.mp3"_s, u"m25-l3-vbr-noxing.mp3"_s,
            u"id3v2-big-v11.mp3"_s, u"id3v1-notrack.mp3"_s, u"m1-l2-cbr-mono.mp3"_s,
            u"m2-l2-cbr-mono.mp3"_s};
        // Real playing times of the sources (samples / rate), in seconds.
        const QList<int> seconds = {3, 2, 2, 2, 2, 4, 2, 3, 5, 4, 4, 5, 5, 3, 2, 2};
        QStringList args = {u"info"_s};
        for (const QString& n : names)
            args << fixture(n);
        const CliRun r = runCli(args);
        QCOMPARE(r.code, 0);
        QStringList cells;
        for (const QString& line : r.out.split(u'\n')) {
            if (line.startsWith(u"Length cell:  "_s))
                cells << line.mid(14);
        }
        QStringList expected;
        for (int s : seconds)
            expected << u"00:00:%1"_s.arg(s, 2, 10, QChar(u'0'));
        // Comparing the whole lists also catches a song that printed no length, which would shift
        // the cells after it.
        QCOMPARE(cells, expected);
    }

    void cliInfoReportsUnreadableFiles()
    {
        const CliRun r = runCli({u"info"_s, path(u"missing.mp3"_s), fixture(u"m1-l3-cbr-joint.mp3"_s)});
        // One unreadable file makes the exit code 2, but the files after it are still printed. The
        // single line break in the messages shows that only the missing file was reported.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"cannot read"_s));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.contains(u"Length cell:  00:00:03"_s));
        QVERIFY(r.out.contains(u"ID3v1:  none"_s));
        // Without a file there is nothing to show, which counts as wrong use: code 2 and a
        // message.
        const CliRun none = runCli({u"info"_s});
        QCOMPARE(none.code, 2);
        QVERIFY(!none.err.isEmpty());

        // Output and messages on one channel (2>&1): the message stands between the songs around it.
        QProcess merged;
        merged.setProcessChannelMode(QProcess::MergedChannels);
        // The missing song stands between two good ones. Its message can only land between their
        // blocks if the output waiting in the program is written out before the message is.
        merged.start(QStringLiteral(SH_CLI_PATH), {u"info"_s, fixture(u"m1-l3-cbr-joint.mp3"_s),
                                                   path(u"missing.mp3"_s), fixture(u"id3v1-notrack.mp3"_s)});
        QVERIFY(merged.waitForFinished(60000));
        const QString both = QString::fromUtf8(merged.readAll());
        const qsizetype message = both.indexOf(u"songhound-cli: cannot read"_s);
        // A text that isn't found has index -1, so a missing message fails this check and a
        // missing last song fails the next. The count of "File:" lines then makes sure that both
        // songs were printed.
        QVERIFY2(message > both.indexOf(u"m1-l3-cbr-joint.mp3"_s), qPrintable(both));
        QVERIFY2(message < both.indexOf(u"id3v1-notrack.mp3"_s), qPrintable(both));
        QCOMPARE(both.count(u"File:  "_s), 2);
    }

    void cliInfoShowsTagFieldsReadably_data()
    {
        QTest::addColumn<QByteArray>("title"); // the ID3v1 title field as stored (30 bytes, NUL-padded)
        QTest::addColumn<QString>("shown");
        QTest::addRow("plain") << QByteArray("A Title") << u"A Title"_s;
        QTest::addRow("trailing blanks") << QByteArray("A Title     ") << u"A Title"_s;
        // The length is given because the constructor would otherwise stop at the NUL. What
        // follows the NUL must not be shown.
        QTest::addRow("text after a NUL") << QByteArray("Ab\0cd", 5) << u"Ab"_s;
        // The literal is split in two because a C right after \x01 would be read as another hex
        // digit. Each control character shows as a question mark, so a tag can't send tabs or
        // control codes to the terminal.
        QTest::addRow("control characters") << QByteArray("A\tB\x01" "C\x7F") << u"A?B?C?"_s;
        QTest::addRow("whole field") << QByteArray(30, 'x') << QString(30, u'x');
    }

    void cliInfoShowsTagFieldsReadably()
    {
        QFETCH(QByteArray, title);
        QFETCH(QString, shown);
        QByteArray song = ReadWholeFile(fixture(u"id3v1-notrack.mp3"_s));
        QVERIFY(song.size() > 128 && song.sliced(song.size() - 128).startsWith("TAG"));
        // The ID3v1 block is the last 128 bytes: "TAG" takes 3, so the title starts 125 from the
        // end and is 30 long. Padding to the full 30 keeps the file's size and the place of the
        // fields after it.
        song.replace(song.size() - 125, 30, title.leftJustified(30, '\0'));
        const QString file = path(u"shown.mp3"_s);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(song), song.size());
        out.close();
        const CliRun r = runCli({u"info"_s, file});
        QCOMPARE(r.code, 0);
        // The line breaks on both sides tie the match to a whole line, so leftover text after the
        // title would make it fail.
        QVERIFY2(r.out.contains(u"\nID3v1 title:  "_s + shown + u'\n'), qPrintable(r.out));
    }

    void cliInfoOfManySongsIsEachSongsInfoInTurn()
    {
        // More than one block of output (64 KiB): nothing is lost or torn where the blocks meet.
        const QStringList names = {u"m1-l3-cbr-joint.mp3"_s, u"m1-l3-vbr-noxing.mp3"_s, u"id3v2-big-v11.mp3"_s,
                                   u"m25-l3-vbr-xing.mp3"_s, u"id3v1-notrack.mp3"_s};
        QStringList blocks;
        for (const QString& n : names) {
            // Each song is first shown by a run of its own, and that output is the pattern for the
            // long run.
            const CliRun one = runCli({u"info"_s, fixture(n)});
            QCOMPARE(one.code, 0);
            blocks << one.out;
        }
        QStringList args = {u"info"_s};
        QStringList expected;
        // 40 rounds of 5 songs are 200 songs. The size check below makes sure that this really
        // passes one block of 64 KiB, or the test would prove nothing.
        for (int round = 0; round < 40; ++round) {
            for (qsizetype i = 0; i < names.size(); ++i) {
                args << fixture(names[i]);
                expected << blocks[i];
            }
        }
        const CliRun all = runCli(args);
        QCOMPARE(all.code, 0);
        QVERIFY(all.out.size() > 64 * 1024);
        // Each song's text already ends with a line break, so joining with one more puts an empty
        // line between songs and none after the last.
        QCOMPARE(all.out, expected.join(u'\n'));
    }

    // --- songhound-cli tag ----------------------------------------------------

    void cliTagChangesOnlyTheGivenFields()
    {
        const QString file = path(u"tagged.mp3"_s);
        QVERIFY(QFile::copy(fixture(u"id3v2-big-v11.mp3"_s), file));
        // A copy takes over the permissions of its source, so it is made writable in case the
        // fixtures are read-only.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        const QByteArray before = ReadWholeFile(file);
        // Mixes the forms an option may take: the value as the next argument and the value after
        // an equals sign. The genre is given by name in small letters.
        const CliRun r = runCli({u"tag"_s, file, u"--title"_s, u"New Title"_s, u"--genre"_s, u"jazz"_s,
                              u"--comment=kept track"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.contains(u"ID3v1 title:  New Title\n"_s));
        const QByteArray after = ReadWholeFile(file);
        // The ID3v2 tag takes the changes within its padding; the audio between the tags stays.
        QCOMPARE(after.size(), before.size());
        const std::optional<Id3v2Tag> v2 = ReadId3v2Tag(after);
        QVERIFY(v2);
        // The equal sizes are needed for the next comparison, which uses one offset for the start
        // of the audio in both versions.
        QCOMPARE(v2->size, ReadId3v2Tag(before)->size);
        // The audio runs from the end of the ID3v2 tag to the 128 bytes of the ID3v1 block at the
        // end of the file.
        QCOMPARE(after.mid(v2->size, after.size() - 128 - v2->size), before.mid(v2->size, before.size() - 128 - v2->size));
        QCOMPARE(v2->title, u"New Title"_s);
        QCOMPARE(GenreFromTcon(v2->genre), u"Jazz"_s);
        QCOMPARE(v2->comment, u"kept track"_s);
        QCOMPARE(v2->artist, u"Songhound"_s); // untouched
        QCOMPARE(v2->track, u"7"_s);
        QVERIFY(r.out.contains(u"ID3v2 title:  New Title\n"_s));
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        // ReadTag gives the field at its full 30 characters: 9 for the title and 21 blanks.
        QCOMPARE(tag.Title, u"New Title"_s + QString(21, u' '));
        QCOMPARE(tag.Artist.left(9), u"Songhound"_s);
        QCOMPARE(tag.Album.left(8), u"Fixtures"_s);
        QCOMPARE(tag.Year, u"2024"_s);
        QCOMPARE(tag.Genre, quint8(8));
        QCOMPARE(tag.Comment.left(10), u"kept track"_s);
        // The track number is kept within the ID3v1 comment field, so writing a new comment must
        // leave it in place.
        QCOMPARE(CommentTrack(tag.Comment), std::optional<quint8>(7));
    }

    void cliTagAddsATagWhenThereIsNone()
    {
        const QString file = path(u"untagged.mp3"_s);
        const QByteArray audio = mpegtest::QuietFrames(40);
        writeBytes(file, audio);
        // The options may also stand before the file. Two values don't fit an ID3v1 tag as given,
        // which brings warnings but still exit code 0.
        const CliRun r = runCli({u"tag"_s, u"--artist"_s, u"Ärzte 日本"_s, u"--year"_s, u"19999"_s, file});
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.contains(u"Latin-1"_s));
        QVERIFY(r.err.contains(u"year is cut to 4"_s));
        const QByteArray after = ReadWholeFile(file);
        // The file grows by exactly one ID3v1 block at its end, so no ID3v2 tag was added, and the
        // audio before the block is unchanged.
        QCOMPARE(after.size(), audio.size() + 128);
        QCOMPARE(after.left(audio.size()), audio);
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        // Ä exists in Latin-1 and is kept. The two Japanese characters don't and become one
        // question mark each.
        QCOMPARE(tag.Artist.left(8), u"\u00c4rzte ??"_s);
        QCOMPARE(tag.Year, u"1999"_s);
        QCOMPARE(tag.Title, QString(30, u' '));
        QCOMPARE(tag.Genre, quint8(255)); // no genre, not "Blues"
    }

    void cliTagRefusesBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Lies in a folder that isn't created here, used for the row about a file that doesn't
        // exist.
        const QString file = QDir::temp().filePath(u"songhound-none/none.mp3"_s);
        QTest::addRow("no file") << QStringList{u"tag"_s, u"--title"_s, u"x"_s} << u"needs a FILE"_s;
        QTest::addRow("no field") << QStringList{u"tag"_s, u"song.mp3"_s} << u"at least one"_s;
        QTest::addRow("unknown option") << QStringList{u"tag"_s, u"song.mp3"_s, u"--track"_s, u"3"_s}
                                        << u"unknown option"_s;
        QTest::addRow("missing value") << QStringList{u"tag"_s, u"song.mp3"_s, u"--title"_s}
                                       << u"needs a value"_s;
        // A genre is stored in one byte, so 255 is the highest number that could be written.
        QTest::addRow("genre number too large")
            << QStringList{u"tag"_s, u"song.mp3"_s, u"--genre"_s, u"256"_s} << u"unknown genre"_s;
        QTest::addRow("unknown genre name")
            << QStringList{u"tag"_s, u"song.mp3"_s, u"--genre"_s, u"Polka Metal"_s} << u"unknown genre"_s;
        QTest::addRow("two files") << QStringList{u"tag"_s, u"a.mp3"_s, u"b.mp3"_s, u"--title"_s, u"x"_s}
                                   << u"one FILE"_s;
        QTest::addRow("missing file") << QStringList{u"tag"_s, file, u"--title"_s, u"x"_s}
                                      << u"no such file"_s;
    }

    void cliTagRefusesBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliRun r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // One line that names the reason and nothing on the normal output, so a script reading the
        // output never takes an error for a song.
        QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(r.out, QString());
    }

    void cliTagFailsOnFoldersAndReadOnlyFiles()
    {
        const QString folder = path(u"folder.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
        CliRun r = runCli({u"tag"_s, folder, u"--title"_s, u"x"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"not a file"_s));

        const QString readOnly = path(u"readonly.mp3"_s);
        const QByteArray data = mpegtest::QuietFrames(10) + tagBlock(3);
        writeBytes(readOnly, data);
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        r = runCli({u"tag"_s, readOnly, u"--title"_s, u"x"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"cannot write"_s));
        // A refused write must leave the file byte for byte as it was, with its old tag still in
        // place.
        QCOMPARE(ReadWholeFile(readOnly), data);
    }
};

// Starts a QCoreApplication without a GUI, so the tests run on a machine with no display. The
// class is declared in a .cpp file, so the code that moc generates for it has to be included after
// it.
QTEST_GUILESS_MAIN(tst_results)
#include "tst_results.moc"
