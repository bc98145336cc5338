#include "core/savefile.h"
#include "mp3/moduletag.h"
#include "results/songdetails.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(SH_FIXTURES) + u"/mp3/"_s + name;
}

/** count MPEG-2.5 Layer III frames, 8 kHz, 8 kbit/s, mono: 72 bytes and 72 ms each. */
QByteArray quietFrames(int count)
{
    QByteArray frame = QByteArray::fromHex("FFE318C4");
    frame.append(68, '\0');
    return frame.repeated(count);
}

/** A 128-byte ID3v1 block with the given genre byte. */
QByteArray tagBlock(quint8 genre)
{
    QByteArray block("TAG", 3);
    block += QByteArray(125 - 1, ' ');
    block += char(genre);
    return block;
}

struct Run {
    int code;
    QString out;
    QString err;
};

Run runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(SH_CLI_PATH), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class tst_results : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // --- Size cell ---------------------------------------------------------

    void sizeText_data()
    {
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
        QTest::addRow("past 2 GB") << qint64(3'000'000'000) << u"3,000,000 KB"_s;
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        const QString file = path(u"size.mp3"_s);
        QFile f(file);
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
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(SizeText(file), u"4.000 KB"_s);
    }

    // --- Length cell ---------------------------------------------------------

    void lengthText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::addRow("249 seconds") << quietFrames(3458) << u"00:04:09"_s;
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
        writeBytes(file, quietFrames(2));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(90'000'000));
        f.close();
        QCOMPARE(LengthText(file), u"01:00:00"_s);
    }

    void lengthOfFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addRow("MPEG-2 joint stereo") << u"m2-l3-cbr-joint.mp3"_s << u"00:00:04"_s;
        QTest::addRow("ID3v2 past 4096 bytes") << u"id3v2-big-v11.mp3"_s << u"00:00:05"_s;
        QTest::addRow("VBR without a header") << u"m25-l3-vbr-noxing.mp3"_s << u"00:00:05"_s;
    }

    void lengthOfFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QCOMPARE(LengthText(fixture(file)), text);
    }

    // --- Genre cell ----------------------------------------------------------

    void genreText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::addRow("genre 17") << quietFrames(10) + tagBlock(17) << u"Rock"_s;
        QTest::addRow("genre 0") << quietFrames(10) + tagBlock(0) << u"Blues"_s;
        QTest::addRow("genre 125") << quietFrames(10) + tagBlock(125) << u"Dance Hall"_s;
        QTest::addRow("genre 126") << quietFrames(10) + tagBlock(126) << QString();
        QTest::addRow("genre 255") << quietFrames(10) + tagBlock(255) << QString();
        QTest::addRow("no tag") << quietFrames(10) << QString();
    }

    void genreText()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        const QString file = path(u"genre.mp3"_s);
        writeBytes(file, data);
        QCOMPARE(GenreText(file), text);
    }

    // A file that vanished since the search, or a folder: Size empty, Length
    // "Unknown", Genre empty.
    void missingFilesAndFolders()
    {
        const QString vanished = path(u"gone.mp3"_s);
        writeBytes(vanished, quietFrames(100) + tagBlock(17));
        QCOMPARE(GenreText(vanished), u"Rock"_s);
        QVERIFY(QFile::remove(vanished));
        const QString folder = path(u"x.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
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
        for (const QString& name : QDir(QStringLiteral(SH_FIXTURES) + u"/mp3"_s).entryList({u"*.mp3"_s}))
            paths << fixture(name);
        QCOMPARE(paths.size(), 16);
        const QList<QByteArray> made = {QByteArray(), QByteArray(127, 'x'), tagBlock(17),
                                        QByteArray(100, 'y') + tagBlock(200), quietFrames(30) + tagBlock(2),
                                        QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + quietFrames(50)};
        for (int i = 0; i < made.size(); ++i) {
            paths << path(u"made%1.mp3"_s.arg(i));
            writeBytes(paths.last(), made[i]);
        }
        const QString folder = path(u"dir.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
        paths << folder << path(u"missing.mp3"_s) << QString();
        for (const QString& p : paths) {
            const SongDetailTexts texts = SongDetails(p);
            QCOMPARE(texts.size, SizeText(p));
            QCOMPARE(texts.length, LengthText(p));
            QCOMPARE(texts.genre, GenreText(p));
        }
        QCOMPARE(SongDetails(fixture(u"id3v2-big-v11.mp3"_s)).genre, u"Rock"_s);
    }

    // --- songhound-cli info ---------------------------------------------------

    void cliInfoShowsEverything()
    {
        const QString file = fixture(u"id3v2-big-v11.mp3"_s);
        const Run r = runCli({u"info"_s, file});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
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
                                 u"ID3v1 genre:  17 (Rock)\n"_s;
        QCOMPARE(r.out, expected);
    }

    void cliInfoPrintsTheLengthsOfAllFixtures()
    {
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
        const Run r = runCli(args);
        QCOMPARE(r.code, 0);
        QStringList cells;
        for (const QString& line : r.out.split(u'\n')) {
            if (line.startsWith(u"Length cell:  "_s))
                cells << line.mid(14);
        }
        QStringList expected;
        for (int s : seconds)
            expected << u"00:00:%1"_s.arg(s, 2, 10, QChar(u'0'));
        QCOMPARE(cells, expected);
    }

    void cliInfoReportsUnreadableFiles()
    {
        const Run r = runCli({u"info"_s, path(u"missing.mp3"_s), fixture(u"m1-l3-cbr-joint.mp3"_s)});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"cannot read"_s));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.contains(u"Length cell:  00:00:03"_s));
        QVERIFY(r.out.contains(u"ID3v1:  none"_s));
        const Run none = runCli({u"info"_s});
        QCOMPARE(none.code, 2);
        QVERIFY(!none.err.isEmpty());
    }

    // --- songhound-cli tag ----------------------------------------------------

    void cliTagChangesOnlyTheGivenFields()
    {
        const QString file = path(u"tagged.mp3"_s);
        QVERIFY(QFile::copy(fixture(u"id3v2-big-v11.mp3"_s), file));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        const QByteArray before = ReadWholeFile(file);
        const Run r = runCli({u"tag"_s, file, u"--title"_s, u"New Title"_s, u"--genre"_s, u"jazz"_s,
                              u"--comment=kept track"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.contains(u"ID3v1 title:  New Title\n"_s));
        const QByteArray after = ReadWholeFile(file);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.left(before.size() - 128), before.left(before.size() - 128));
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        QCOMPARE(tag.Title, u"New Title"_s + QString(21, u' '));
        QCOMPARE(tag.Artist.left(9), u"Songhound"_s);
        QCOMPARE(tag.Album.left(8), u"Fixtures"_s);
        QCOMPARE(tag.Year, u"2024"_s);
        QCOMPARE(tag.Genre, quint8(8));
        QCOMPARE(tag.Comment.left(10), u"kept track"_s);
        QCOMPARE(CommentTrack(tag.Comment), std::optional<quint8>(7));
    }

    void cliTagAddsATagWhenThereIsNone()
    {
        const QString file = path(u"untagged.mp3"_s);
        const QByteArray audio = quietFrames(40);
        writeBytes(file, audio);
        const Run r = runCli({u"tag"_s, u"--artist"_s, u"Ärzte 日本"_s, u"--year"_s, u"19999"_s, file});
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.contains(u"Latin-1"_s));
        QVERIFY(r.err.contains(u"year is cut to 4"_s));
        const QByteArray after = ReadWholeFile(file);
        QCOMPARE(after.size(), audio.size() + 128);
        QCOMPARE(after.left(audio.size()), audio);
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        QCOMPARE(tag.Artist.left(8), u"\u00c4rzte ??"_s);
        QCOMPARE(tag.Year, u"1999"_s);
        QCOMPARE(tag.Title, QString(30, u' '));
        QCOMPARE(tag.Genre, quint8(255)); // no genre, not "Blues"
    }

    void cliTagRefusesBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString file = QDir::temp().filePath(u"songhound-none/none.mp3"_s);
        QTest::addRow("no file") << QStringList{u"tag"_s, u"--title"_s, u"x"_s} << u"needs a FILE"_s;
        QTest::addRow("no field") << QStringList{u"tag"_s, u"song.mp3"_s} << u"at least one"_s;
        QTest::addRow("unknown option") << QStringList{u"tag"_s, u"song.mp3"_s, u"--track"_s, u"3"_s}
                                        << u"unknown option"_s;
        QTest::addRow("missing value") << QStringList{u"tag"_s, u"song.mp3"_s, u"--title"_s}
                                       << u"needs a value"_s;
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
        const Run r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(r.out, QString());
    }

    void cliTagFailsOnFoldersAndReadOnlyFiles()
    {
        const QString folder = path(u"folder.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
        Run r = runCli({u"tag"_s, folder, u"--title"_s, u"x"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"not a file"_s));

        const QString readOnly = path(u"readonly.mp3"_s);
        const QByteArray data = quietFrames(10) + tagBlock(3);
        writeBytes(readOnly, data);
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        r = runCli({u"tag"_s, readOnly, u"--title"_s, u"x"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"cannot write"_s));
        QCOMPARE(ReadWholeFile(readOnly), data);
    }
};

QTEST_GUILESS_MAIN(tst_results)
#include "tst_results.moc"
