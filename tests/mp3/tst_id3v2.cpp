/*
 * Feeds hand-built tags to the ID3v2 reader and checks the fields that come back, the genre text
 * made from them and the way ID3v1 fills gaps. Builders lay out the bytes in memory for each row,
 * often with a few audio frames after them, and ReadId3v2Tag takes either those bytes or a source
 * that counts what is read. Two tests go through files instead: one writes a song with both tags
 * to the temporary folder, the other reads fixtures and checks the encoding line against
 * clsMP3time.
 */
#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "mp3/mpegstream.h"
#include "mp3/songtags.h"
#include "support/fixtures.h"
#include "support/id3v2builder.h"
#include "support/mpegbuilder.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace id3test;

namespace {

QByteArray Audio()
{
    return mpegtest::QuietFrames(20);
}

/** Counts the bytes asked of a file in memory. */
class CountingSource final : public MpegSource {
public:
    // Keeps its own QByteArray, so the bytes stay valid as long as the source does; implicit
    // sharing makes this cheap even for the 4 MiB picture.
    explicit CountingSource(const QByteArray& bytes) : m_bytes(bytes) {}
    qint64 size() const override { return m_bytes.size(); }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        if (pos < 0 || pos >= m_bytes.size())
            return 0;
        // Clips a read that runs past the end, so bytesRead grows by what was delivered, not by
        // what was asked for. A start outside the data returns 0 and counts nothing.
        const qint64 n = std::min(len, m_bytes.size() - pos);
        std::memcpy(out, m_bytes.constData() + pos, size_t(n));
        bytesRead += n;
        return n;
    }
    qint64 bytesRead = 0;

private:
    QByteArray m_bytes;
};

} // namespace

class tst_id3v2 : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void reader_data()
    {
        QTest::addColumn<QByteArray>("file");
        // An empty version means that no tag is expected; reader() then stops before it looks at
        // the other columns.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("genre"); // as shown

        const QByteArray a = Audio();
        const QByteArray common23 = TextFrame(3, "TIT2", "Title") + TextFrame(3, "TYER", "1999");
        QTest::addRow("v2.3 latin-1, (17)") << Tag(3, common23 + TextFrame(3, "TCON", "(17)")) + a << "2.3"
                                            << "Title" << "1999" << "" << "Rock";
        QTest::addRow("v2.3 TCON 17") << Tag(3, common23 + TextFrame(3, "TCON", "17")) + a << "2.3" << "Title"
                                      << "1999" << "" << "Rock";
        QTest::addRow("v2.3 TCON (17)Rock") << Tag(3, common23 + TextFrame(3, "TCON", "(17)Rock")) + a << "2.3"
                                            << "Title" << "1999" << "" << "Rock";
        // Text after the number wins over it: 4 alone would be Disco. In the (17)Rock row, number
        // and text agree and Rock appears once.
        QTest::addRow("v2.3 TCON (4)Eurodisco") << Tag(3, common23 + TextFrame(3, "TCON", "(4)Eurodisco")) + a
                                                << "2.3" << "Title" << "1999" << "" << "Eurodisco";
        QTest::addRow("v2.3 TCON (RX)") << Tag(3, common23 + TextFrame(3, "TCON", "(RX)")) + a << "2.3" << "Title"
                                        << "1999" << "" << "Remix";
        QTest::addRow("v2.3 TCON (CR)") << Tag(3, common23 + TextFrame(3, "TCON", "(CR)")) + a << "2.3" << "Title"
                                        << "1999" << "" << "Cover";
        QTest::addRow("v2.3 TCON (17)(6)") << Tag(3, common23 + TextFrame(3, "TCON", "(17)(6)")) + a << "2.3"
                                           << "Title" << "1999" << "" << "Rock; Grunge";
        QTest::addRow("v2.3 TCON 131 extended") << Tag(3, common23 + TextFrame(3, "TCON", "(131)")) + a << "2.3"
                                                << "Title" << "1999" << "" << "Indie";
        QTest::addRow("v2.3 TCON free text") << Tag(3, common23 + TextFrame(3, "TCON", "Shoegaze Pop")) + a
                                             << "2.3" << "Title" << "1999" << "" << "Shoegaze Pop";
        // Values in one v2.4 frame are parted by zero bytes, so the length is passed by hand: 4 +
        // 1 + 3 = 8. Without it the literal would end at Rock.
        QTest::addRow("v2.4 TCON list") << Tag(4, TextFrame(4, "TIT2", "T") + TextFrame(4, "TCON", QByteArray("Rock\0Pop", 8)))
                                               + a
                                        << "2.4" << "T" << "" << "" << "Rock; Pop";
        QTest::addRow("v2.4 TCON list of numbers")
            << Tag(4, TextFrame(4, "TCON", QByteArray("17\0" "8", 4))) + a << "2.4" << "" << "" << "" << "Rock; Jazz";
        // The last argument of TextFrame is the encoding byte: 3 here for UTF-8, 1 below for
        // UTF-16 with a byte order mark, 2 for big-endian UTF-16 without one. The date is kept
        // whole, not cut to the year.
        QTest::addRow("v2.4 TDRC, UTF-8") << Tag(4, TextFrame(4, "TIT2", "Bj\xC3\xB6rk", 3) + TextFrame(4, "TDRC", "2004-07-01"))
                                                 + a
                                          << "2.4" << "Björk" << "2004-07-01" << "" << "";
        QTest::addRow("v2.3 UTF-16 BOM") << Tag(3, TextFrame(3, "TIT2", Utf16Bom(u"Ünïcode — title"_s), 1)) + a
                                         << "2.3" << "Ünïcode — title" << "" << "" << "";
        QTest::addRow("v2.3 UTF-16 BE BOM")
            << Tag(3, TextFrame(3, "TIT2", QByteArray("\xFE\xFF", 2) + Utf16Be(u"Big end"_s), 1)) + a << "2.3"
            << "Big end" << "" << "" << "";
        QTest::addRow("v2.4 UTF-16BE") << Tag(4, TextFrame(4, "TIT2", Utf16Be(u"Zürich"_s), 2)) + a << "2.4"
                                       << "Zürich" << "" << "" << "";
        QTest::addRow("v2.2") << Tag(2, TextFrame(2, "TT2", "Old") + TextFrame(2, "TYE", "1988") + TextFrame(2, "TCO", "(8)")
                                            + CommFrame(2, "", "Hi"))
                                     + a
                              << "2.2" << "Old" << "1988" << "Hi" << "Jazz";
        // The described comment comes first in the tag and still loses, so the reader cannot just
        // take the first COMM. The next row shows that it is not used as a fallback either.
        QTest::addRow("COMM without description wins")
            << Tag(3, CommFrame(3, "iTunNORM", " 0000") + CommFrame(3, "", "Real")) + a << "2.3" << "" << "" << "Real"
            << "";
        QTest::addRow("COMM with description only") << Tag(3, CommFrame(3, "iTunNORM", " 0000")) + a << "2.3" << ""
                                                    << "" << "" << "";
        // Cover art before the genre: skipped by its size.
        QTest::addRow("big APIC before TCON")
            << Tag(3, Frame(3, "APIC", QByteArray(300000, '\xAB')) + TextFrame(3, "TCON", "(9)"), 1024) + a << "2.3"
            << "" << "" << "" << "Metal";
        // Unsynchronisation: v2.3 over the whole tag, v2.4 per frame.
        {
            // The frames are built first and unsynchronised afterwards, so their sizes count the
            // bytes before the extra zeros. The 5 picture bytes become 7 in the file; a reader
            // that stepped by the size over raw bytes would miss TIT2 by 2.
            const QByteArray frames = Frame(3, "APIC", QByteArray("\x00\xFF\xE0\xFF\x00", 5)) + TextFrame(3, "TIT2", "\xFF" "\xE9t\xE9")
                                      + TextFrame(3, "TCON", "(17)");
            QTest::addRow("v2.3 tag unsynchronised") << Tag(3, Unsynchronised(frames), 0, 0x80) + a << "2.3"
                                                     << "ÿété" << "" << "" << "Rock";
        }
        {
            // Here the order is reversed: the data is expanded first, 5 bytes to 6, and the frame
            // size counts the added zero. The first row sets the frame's own flag, the second only
            // the tag's, and both must give A.
            const QByteArray data = Unsynchronised(QByteArray("\x01\xFF\xFE" "A\0", 5));
            QTest::addRow("v2.4 frame unsynchronised")
                << Tag(4, Frame(4, "TIT2", data, 0x0002) + TextFrame(4, "TCON", "Rock")) + a << "2.4" << "A" << "" << ""
                << "Rock";
            QTest::addRow("v2.4 tag unsynchronised flag")
                << Tag(4, Frame(4, "TIT2", data) + TextFrame(4, "TCON", "Rock"), 0, 0x80) + a << "2.4" << "A" << ""
                << "" << "Rock";
        }
        // Four length bytes stand before the text and count towards the frame size. Left in, they
        // would be taken for the encoding byte and the start of the title.
        QTest::addRow("v2.4 data length indicator")
            << Tag(4, Frame(4, "TIT2", Syncsafe(4) + QByteArray("\0Abc", 4), 0x0001)) + a << "2.4" << "Abc" << "" << ""
            << "";
        // The v2.3 extended header's size leaves out its own 4 bytes, so 6 means 10 bytes to skip.
        // In v2.4 below, the size counts itself and 6 means 6.
        QTest::addRow("v2.3 extended header")
            << Tag(3, Plain(6) + QByteArray(6, '\0') + TextFrame(3, "TIT2", "Ext"), 0, 0x40) + a << "2.3" << "Ext" << ""
            << "" << "";
        QTest::addRow("v2.4 extended header")
            << Tag(4, Syncsafe(6) + QByteArray("\x01\x00", 2) + TextFrame(4, "TIT2", "Ext4"), 0, 0x40) + a << "2.4"
            << "Ext4" << "" << "" << "";
        QTest::addRow("v2.3 compressed frame skipped")
            << Tag(3, Frame(3, "TIT2", Plain(10) + QByteArray("x\x9c garbage", 10), 0x0080) + TextFrame(3, "TCON", "(1)"))
                   + a
            << "2.3" << "" << "" << "" << "Classic Rock";
        QTest::addRow("v2.4 encrypted frame skipped")
            << Tag(4, Frame(4, "TIT2", QByteArray("\x01secret", 7), 0x0004) + TextFrame(4, "TALB", "x")) + a << "2.4"
            << "" << "" << "" << "";
        // v2.4 frame sizes written as plain numbers (a common writer's fault).
        {
            const QByteArray big(200, 'x');
            // The data is 201 bytes, one for the encoding and 200 letters. Written plainly, the
            // low size byte is 0xC9, which has its top bit set and so cannot be syncsafe; dropping
            // that bit would give 73 and end the title in the middle.
            const QByteArray frame = "TIT2" + Plain(quint32(big.size() + 1)) + Plain(0, 2) + '\0' + big;
            QTest::addRow("v2.4 plain frame size") << Tag(4, frame + TextFrame(4, "TCON", "(2)")) + a << "2.4"
                                                   << QString::fromLatin1(big) << "" << "" << "Country";
        }
        // Damage: sizes that point past the tag or the file.
        QTest::addRow("frame size past tag")
            << Tag(3, TextFrame(3, "TIT2", "Fine") + "TCON" + Plain(100000) + Plain(0, 2) + "\0(17)") + a << "2.3"
            << "Fine" << "" << "" << "";
        // Claims 64 MiB in a file of a few bytes. The title is still read, and reader() checks
        // that the reported tag stays within the file.
        QTest::addRow("tag size past file") << QByteArray("ID3\x03\x00\x00", 6) + Syncsafe(1 << 26) + TextFrame(3, "TIT2", "Cut")
                                            << "2.3" << "Cut" << "" << "" << "";
        QTest::addRow("huge frame size") << Tag(3, "TIT2" + Plain(0xFFFFFFF0u) + Plain(0, 2) + "\0x") + a << "2.3"
                                         << "" << "" << "" << "";
        QTest::addRow("empty tag") << Tag(3, {}) + a << "2.3" << "" << "" << "" << "";
        QTest::addRow("cut header") << QByteArray("ID3\x03\x00", 5) << "" << "" << "" << "" << "";
        // An appended v2.4 tag with a footer, before ID3v1.
        QTest::addRow("appended v2.4 with footer")
            << a + Tag(4, TextFrame(4, "TIT2", "End") + TextFrame(4, "TCON", "Jazz"), 0, 0, true)
                   + mpegtest::Id3v1("Other", 17)
            << "2.4" << "End" << "" << "" << "Jazz";
        // The first genre frame starts with 0x10, which is not one of the four encoding bytes, so
        // it yields nothing and must not block the second one.
        QTest::addRow("first TCON without text") << Tag(3, Frame(3, "TCON", "\x10(1)") + TextFrame(3, "TCON", "(8)")) + a
                                                 << "2.3" << "" << "" << "" << "Jazz";
        QTest::addRow("no tag") << a << "" << "" << "" << "" << "";
    }

    void reader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, version);
        QFETCH(QString, title);
        QFETCH(QString, year);
        QFETCH(QString, comment);
        QFETCH(QString, genre);
        const std::optional<Id3v2Tag> tag = ReadId3v2Tag(file);
        QCOMPARE(tag.has_value(), !version.isEmpty());
        if (!tag)
            return;
        QCOMPARE(tag->VersionText(), version);
        QCOMPARE(tag->title, title);
        QCOMPARE(tag->year, year);
        QCOMPARE(tag->comment, comment);
        QCOMPARE(GenreFromTcon(tag->genre), genre);
        QVERIFY(tag->offset >= 0 && tag->offset + tag->size <= file.size());
        // The genre alone gives the same genre.
        QCOMPARE(ReadId3v2Tag(file, Id3v2Fields::GenreOnly)->genre, tag->genre);
    }

    void coverArtIsSkippedUnread()
    {
        const QByteArray art(4 << 20, '\xAB');
        // The genre stands behind 4 MiB of picture, so the reader has to get past it; the limit of
        // 20,000 bytes below leaves room for headers and small reads only.
        const QByteArray file = Tag(3, TextFrame(3, "TIT2", "T") + Frame(3, "APIC", art) + TextFrame(3, "TCON", "(17)"), 4096)
                                + Audio();
        CountingSource source(file);
        const std::optional<Id3v2Tag> tag = ReadId3v2Tag(source);
        QVERIFY(tag);
        QCOMPARE(GenreFromTcon(tag->genre), u"Rock"_s);
        QVERIFY2(source.bytesRead < 20000, QByteArray::number(source.bytesRead));
    }

    void shownFieldsFallBackFieldByField()
    {
        // ID3v2 first, each field on its own; ID3v1 where ID3v2 has nothing.
        const QByteArray file = Tag(3, TextFrame(3, "TIT2", "Long v2 title that ID3v1 could never hold")
                                           + TextFrame(3, "TCON", "(17)"))
                                + Audio() + mpegtest::Id3v1Block(8, ' ', "v1 title", "v1 artist", "", "1977");
        const QString path = m_dir.filePath(u"both.mp3"_s);
        writeBytes(path, file);
        // Title and genre come from ID3v2, artist and year from ID3v1. The ID3v1 genre 8 is Jazz,
        // so Rock shows that ID3v2 wins where both have a value.
        const ShownFields shown = FieldsAsShown(ReadSongTags(path));
        QCOMPARE(shown.title, u"Long v2 title that ID3v1 could never hold"_s);
        QCOMPARE(shown.artist, u"v1 artist"_s);
        QCOMPARE(shown.year, u"1977"_s);
        QCOMPARE(shown.genre, u"Rock"_s);
        // Without TCON the ID3v1 genre shows, by its extended name too.
        QCOMPARE(ShownGenre(ReadId3v2Tag(Tag(3, TextFrame(3, "TIT2", "x"))), 8), u"Jazz"_s);
        // 139 lies past the basic ID3v1 list and still has a name; 255 has none and gives an empty
        // text.
        QCOMPARE(ShownGenre(std::nullopt, 139), u"Crossover"_s);
        QCOMPARE(ShownGenre(std::nullopt, 255), QString());
    }

    void variableBitRateEncodingLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::addRow("VBR with Xing") << u"m1-l3-vbr-xing.mp3"_s << u"VBR"_s;
        QTest::addRow("VBR without header") << u"m1-l3-vbr-noxing.mp3"_s << u"VBR"_s;
        QTest::addRow("CBR with Info") << u"m1-l3-cbr-stereo-info.mp3"_s << u"Kb "_s;
    }

    void variableBitRateEncodingLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        const QString path = fixture(name);
        clsMP3time mp3;
        mp3.setFileName(path);
        QVERIFY(mp3.refresh());
        const QString text = FileInfoText(path);
        const qsizetype at = text.indexOf(u"Encoding:  "_s);
        // Cuts the line from its label up to the next carriage return, which leaves the trailing
        // blank of the constant-rate form in place for the comparison.
        const QString encoding = text.mid(at, text.indexOf(u'\r', at) - at);
        if (line == u"VBR") {
            // The average: the audio's bytes over its time, not the first frame's rate.
            QVERIFY(mp3.VariableBitRate());
            // Rounds the average to the nearest thousand: 127,600 gives 128. The constant-rate
            // branch divides without rounding.
            QCOMPARE(encoding, u"Encoding:  "_s + QString::number((mp3.AverageBitRate() + 500) / 1000) + u" Kb VBR"_s);
        } else {
            QVERIFY(!mp3.VariableBitRate());
            QCOMPARE(encoding, u"Encoding:  "_s + QString::number(mp3.BitRate() / 1000) + u" Kb "_s);
        }
    }
};

QTEST_GUILESS_MAIN(tst_id3v2)
#include "tst_id3v2.moc"
