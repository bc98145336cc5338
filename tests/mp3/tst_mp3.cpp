/*
 * Tests the MPEG stream analyser, the clsMP3time object, the texts made from its fields, and the
 * reading and writing of ID3v1 tags. Streams are built in memory from Fields values or read from
 * fixtures, then passed to AnalyzeMpegStream or clsMP3time::refresh. The length source in the
 * result tells which route gave the time: the byte count, a Xing or VBRI header, or a walk over
 * the frames. Tests that write files share one temporary folder, so a name used twice is the same
 * file.
 */
#include "core/savefile.h"
#include "mp3/clsmp3time.h"
#include "mp3/displayformat.h"
#include "mp3/fileinfo.h"
#include "mp3/latin1.h"
#include "mp3/moduletag.h"
#include "mp3/mpegfile.h"
#include "mp3/mpegheader.h"
#include "mp3/mpegstream.h"
#include "mp3/tagedit.h"
#include "support/fixtures.h"
#include "support/mpegbuilder.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace mpegtest;

// Lets the enum travel through test-data columns and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(MpegLengthSource)

namespace {

// Gives the analyser the bytes as a read-only device. setData comes before open because QBuffer
// ignores it once open.
MpegStreamInfo analyse(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return AnalyzeMpegStream(buffer);
}

/** A device that counts what is read from it. */
class CountingBuffer : public QBuffer {
public:
    int reads = 0;
    qint64 bytesRead = 0;

protected:
    // Counts the calls that reach the device, also those that return nothing; an error result of
    // -1 adds no bytes.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = QBuffer::readData(data, maxSize);
        ++reads;
        bytesRead += std::max<qint64>(n, 0);
        return n;
    }
};

/** Seconds rounded halves up, as the program rounds them. */
qint64 roundSeconds(qint64 num, qint64 den)
{
    // Stays in integers: 350 frames of 1152 samples at 44,100 Hz give 850,500 / 88,200, which is
    // cut to 9. Meant for values that are not negative.
    return (2 * num + den) / (2 * den);
}

// The usual frame of these tests. Only the bit rate index is set; the other fields keep their
// defaults, which give 44.1 kHz. Index 9 is 128 kbit/s, 5 is 64 and 1 is 32.
Fields mpeg1Layer3(int bitRateIndex = 9)
{
    Fields f;
    f.bitRateIndex = bitRateIndex;
    return f;
}

/** MPEG-1 Layer III at 32 kbit/s. */
Fields f1()
{
    return mpeg1Layer3(1);
}

} // namespace

class tst_mp3 : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Names a file in the folder all tests share. Tests with rows write the same name again for
    // each row.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // --- Tables ---------------------------------------------------------

    void bitRateTableHoldsTheStandardRates()
    {
        for (int index = 0; index < 16; ++index) {
            for (int code = 0; code < 8; ++code) {
                // The column packs two header fields: the low two bits are the layer, the third
                // tells version 3 from version 2. Column 5 is thus layer 1 of version 3. Layer
                // code 0 is reserved and has rate 0 in every row.
                const int layer = code & 3;
                const int version = (code & 4) ? 3 : 2;
                const int expected = layer == 0 ? 0 : Kbps(version, layer, index);
                QCOMPARE(BitRateTable[index][code], expected);
            }
        }
    }

    void frequencyTableHoldsTheStandardRates()
    {
        // Version 1 is reserved, so it is left out here and its row is checked for zeros below.
        // The fourth entry of the other rows is 99999, which is not a sampling rate, rather than
        // 0.
        for (int version : {0, 2, 3}) {
            for (int index = 0; index < 3; ++index)
                QCOMPARE(FrequencyTable[version][index], Rate(version, index));
            QCOMPARE(FrequencyTable[version][3], 99999);
        }
        for (int index = 0; index < 4; ++index)
            QCOMPARE(FrequencyTable[1][index], 0);
    }

    // Every bit rate of every version, layer and sampling rate: a stream of
    // frames at it is found, described and timed.
    void everyTableValue_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("bitRateIndex");
        QTest::addColumn<int>("sampleRateIndex");
        // Indexes 1 to 14 only: 0 is free format and 15 is invalid. That makes 3 * 3 * 14 * 3 =
        // 378 rows.
        for (int version : {3, 2, 0})
            for (int layer : {1, 2, 3})
                for (int index = 1; index <= 14; ++index)
                    for (int sr = 0; sr < 3; ++sr)
                        QTest::addRow("v%d L%d br%d sr%d", version, layer, index, sr)
                            << version << layer << index << sr;
    }

    void everyTableValue()
    {
        QFETCH(int, version);
        QFETCH(int, layer);
        QFETCH(int, bitRateIndex);
        QFETCH(int, sampleRateIndex);
        Fields f;
        f.version = version;
        f.layer = layer;
        f.bitRateIndex = bitRateIndex;
        f.sampleRateIndex = sampleRateIndex;
        f.mode = 0;
        // About 10.3 s of frames, not near a half second.
        const int count = int(10.3 * f.rate() / f.spf()) + 1;
        // At 44.1 kHz and 1152 samples a frame, the count is 394.3 cut to 394, plus 1. The 395
        // frames last 10.32 s, so rounding gives 10 with room to spare.
        QBuffer buffer;
        buffer.setData(CbrFrames(f, count));
        buffer.open(QIODevice::ReadOnly);
        clsMP3time mp3;
        QVERIFY(mp3.refresh(buffer));
        QCOMPARE(mp3.BitRate(), f.kbps() * 1000);
        QCOMPARE(mp3.Frequency(), f.rate());
        QCOMPARE(mp3.Version(), quint8(version));
        QCOMPARE(mp3.Layer(), quint8(layer));
        QCOMPARE(mp3.FrameSize(), FrameLength(f));
        QCOMPARE(mp3.Frames(), qint64(count));
        QCOMPARE(qint64(mp3.seconds()), roundSeconds(qint64(count) * f.spf(), f.rate()));
    }

    // --- Header fields and texts -----------------------------------------

    void headerFields_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QString>("flags"); // padding private crc copyright original
        QTest::addColumn<int>("channelMode");
        QTest::addColumn<QString>("channelModeText");
        QTest::addColumn<int>("modeExtension");
        QTest::addColumn<QString>("emphasis");
        // 0x90 holds bit rate index 9 and sampling rate index 0; 0x64 holds joint stereo,
        // extension 2, original and no emphasis.
        QTest::addRow("worked example FF FB 90 64") << QByteArray::fromHex("FFFB9064") << u"MPEG-1.0"_s
                                                   << u"Layer III"_s << 128000 << 44100 << u"00001"_s
                                                   << 1 << u"Joint Stereo (Stereo)"_s << 2 << u"None"_s;
        // The protection bit works the other way round: FA has it clear and so has a CRC, where FB
        // above has it set and has none.
        QTest::addRow("CRC, padding, copyright, copy, 50/15")
            << QByteArray::fromHex("FFFA9269") << u"MPEG-1.0"_s << u"Layer III"_s << 128000 << 44100
            << u"10110"_s << 1 << u"Joint Stereo (Stereo)"_s << 2 << u"50/15 ms"_s;
        QTest::addRow("Layer II 32000 Hz dual channel, CIT J.17")
            << QByteArray::fromHex("FFFD8983") << u"MPEG-1.0"_s << u"Layer II"_s << 128000 << 32000
            << u"01000"_s << 2 << u"Dual Channel (Stereo)"_s << 0 << u"CIT J.17"_s;
        QTest::addRow("Layer I 48000 Hz stereo, reserved emphasis")
            << QByteArray::fromHex("FFFF4416") << u"MPEG-1.0"_s << u"Layer I"_s << 128000 << 48000
            << u"00001"_s << 0 << u"Stereo"_s << 1 << u"reserved"_s;
        QTest::addRow("MPEG-2 Layer III 24000 Hz mono")
            << QByteArray::fromHex("FFF384C4") << u"MPEG-2.0"_s << u"Layer III"_s << 64000 << 24000
            << u"00001"_s << 3 << u"Single Channel (Mono)"_s << 0 << u"None"_s;
        // MPEG-2.5 clears one more bit after the sync, so its second byte starts with E instead of
        // F.
        QTest::addRow("MPEG-2.5 Layer III 8000 Hz joint")
            << QByteArray::fromHex("FFE3187C") << u"MPEG-2.5"_s << u"Layer III"_s << 8000 << 8000
            << u"00011"_s << 1 << u"Joint Stereo (Stereo)"_s << 3 << u"None"_s;
    }

    void headerFields()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, version);
        QFETCH(QString, layer);
        QFETCH(int, bitRate);
        QFETCH(int, frequency);
        QFETCH(QString, flags);
        QFETCH(int, channelMode);
        QFETCH(QString, channelModeText);
        QFETCH(int, modeExtension);
        QFETCH(QString, emphasis);
        const std::optional<MpegHeader> h =
            MpegHeader::decode(reinterpret_cast<const uchar*>(header.constData()));
        QVERIFY(h);
        QByteArray frame = header;
        // frameLength includes the 4 header bytes, so 417 needs 413 more. The 20 copies then chain
        // exactly, each header standing where the one before says it should.
        frame.append(h->frameLength - 4, '\0');
        QBuffer buffer;
        buffer.setData(frame.repeated(20));
        buffer.open(QIODevice::ReadOnly);
        clsMP3time mp3;
        QVERIFY(mp3.refresh(buffer));
        QCOMPARE(mp3.VersionText(), version);
        QCOMPARE(mp3.LayerText(), layer);
        QCOMPARE(mp3.BitRate(), bitRate);
        QCOMPARE(mp3.Frequency(), frequency);
        QCOMPARE(mp3.Padding(), flags[0] == u'1');
        QCOMPARE(mp3.PrivateBit(), flags[1] == u'1');
        QCOMPARE(mp3.CRCProtected(), flags[2] == u'1');
        QCOMPARE(mp3.Copyright(), flags[3] == u'1');
        QCOMPARE(mp3.Original(), flags[4] == u'1');
        QCOMPARE(mp3.ChannelMode(), quint8(channelMode));
        QCOMPARE(mp3.ChannelModeText(), channelModeText);
        QCOMPARE(mp3.ChannelModeExtention(), quint8(modeExtension));
        QCOMPARE(mp3.EmphasisText(), emphasis);
        // Gets the number from the expected text: none is 0, 50/15 ms is 1, reserved is 2 and CIT
        // J.17 is 3.
        QCOMPARE(mp3.Emphasis(), quint8(emphasis == u"None"_s ? 0 : emphasis == u"50/15 ms"_s ? 1
                                        : emphasis == u"reserved"_s ? 2 : 3));
        // The names callers and tools see.
        QCOMPARE(mp3.property("ChannelModeExtention").toInt(), modeExtension);
        // A property that does not exist reads as an invalid QVariant and turns into false or 0,
        // so only the rows with a set value prove that the name is right.
        QCOMPARE(mp3.property("CRCProtected").toBool(), flags[2] == u'1');
        QCOMPARE(mp3.property("seconds").toInt(), mp3.seconds());
    }

    void frameLengthsIncludePadding_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("length");
        // 144 * 128000 / 44100 is 417.96, cut to 417; padding adds one byte.
        QTest::addRow("L3 128k 44.1k") << QByteArray::fromHex("FFFB9064") << 417;
        QTest::addRow("L3 128k 44.1k padded") << QByteArray::fromHex("FFFB9264") << 418;
        QTest::addRow("L3 320k 48k") << QByteArray::fromHex("FFFBE464") << 960;
        // MPEG-2 Layer III frames hold half the samples, so the factor is 72: 72 * 64000 / 22050
        // is cut to 208.
        QTest::addRow("MPEG-2 L3 64k 22.05k") << QByteArray::fromHex("FFF38064") << 208;
        QTest::addRow("MPEG-2.5 L3 8k 8k") << QByteArray::fromHex("FFE31864") << 72;
        QTest::addRow("L2 192k 44.1k padded") << QByteArray::fromHex("FFFDA264") << 627;
        QTest::addRow("L1 32k 44.1k") << QByteArray::fromHex("FFFF1064") << 32;
        QTest::addRow("L1 32k 44.1k padded") << QByteArray::fromHex("FFFF1264") << 36;
        QTest::addRow("L2 384k 32k padded") << QByteArray::fromHex("FFFDEA64") << 1729;
    }

    void frameLengthsIncludePadding()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, length);
        const auto h = MpegHeader::decode(reinterpret_cast<const uchar*>(header.constData()));
        QVERIFY(h);
        QCOMPARE(h->frameLength, length);
    }

    // --- Finding the first real frame ---------------------------------------

    // A candidate that breaks a rule is passed over; the real stream after it is found.
    void rejectedCandidates_data()
    {
        QTest::addColumn<QByteArray>("junk");
        const Fields good = mpeg1Layer3();
        // Only the header under test followed by zeros, 404 bytes in all, so the candidate is
        // turned down for its own fields or for the lack of a following header.
        auto withHeader = [](Fields f) {
            QByteArray b = HeaderBytes(f);
            b.append(400, '\0');
            return b;
        };
        Fields f = good;
        f.version = 1;
        QTest::addRow("reserved version") << withHeader(f);
        f = good;
        f.layer = 0;
        QTest::addRow("reserved layer") << withHeader(f);
        f = good;
        f.bitRateIndex = 15;
        QTest::addRow("bit-rate index 15") << withHeader(f);
        f = good;
        f.bitRateIndex = 0;
        QTest::addRow("free format") << withHeader(f);
        f = good;
        f.sampleRateIndex = 3;
        QTest::addRow("reserved sampling rate") << withHeader(f);
        // The header itself is valid here. Its length of 417 points 13 bytes into the first real
        // frame, where no header stands.
        QTest::addRow("no next header") << withHeader(good);
        f = good;
        f.sampleRateIndex = 1;
        // Two valid headers in the right places are not enough: the second has to agree with the
        // first. The second frame cannot start a stream either, as zeros follow it. The next two
        // rows do the same for layer and version.
        QTest::addRow("next frame at another rate") << Frame(good) + Frame(f) + QByteArray(50, '\0');
        f = good;
        f.layer = 2;
        QTest::addRow("next frame of another layer") << Frame(good) + Frame(f) + QByteArray(50, '\0');
        f = good;
        f.version = 2;
        QTest::addRow("next frame of another version") << Frame(good) + Frame(f) + QByteArray(50, '\0');
        // A candidate needs two more headers behind it. Here the first frame has one and the
        // second none.
        QTest::addRow("two chained, third missing (after junk)")
            << QByteArray(7, 'x') + Frame(good) + Frame(good) + QByteArray(50, '\0');
        // The bits of FF FB 90 64 moved by half a byte: the byte after FF is B9, without the top
        // three bits a sync needs.
        QTest::addRow("half-byte shifted sync") << QByteArray::fromHex("0FFFB90640") + QByteArray(500, '\0');
    }

    void rejectedCandidates()
    {
        QFETCH(QByteArray, junk);
        // Bit rate and sampling rate differ from those in the junk, so a wrong pick shows in the
        // fields as well as in the offset.
        Fields real = mpeg1Layer3(5);
        real.sampleRateIndex = 2;
        real.mode = 3;
        const QByteArray data = junk + CbrFrames(real, 400);
        const MpegStreamInfo info = analyse(data);
        QVERIFY(info.found);
        QCOMPARE(info.headerFrameOffset, qint64(junk.size()));
        QCOMPARE(info.first.bitRate, 64000);
        QCOMPARE(info.first.sampleRate, 32000);
        QCOMPARE(info.frames, 400);
    }

    // A file with nothing acceptable opens, has no length and clears its fields.
    void noAcceptableFrame_data()
    {
        QTest::addColumn<QByteArray>("data");
        Fields f = mpeg1Layer3();
        f.bitRateIndex = 15;
        // Ten headers, so the search meets a bad candidate again and again rather than once.
        QTest::addRow("only bad headers") << (HeaderBytes(f) + QByteArray(300, '\0')).repeated(10);
        f.bitRateIndex = 9;
        f.version = 1;
        // The reserved version has 0 as its sampling rate in FrequencyTable, so it must be turned
        // down before a time or length is worked out.
        QTest::addRow("reserved version (no division by zero)") << (HeaderBytes(f) + QByteArray(300, '\0')).repeated(10);
        QTest::addRow("lone frame header") << HeaderBytes(mpeg1Layer3()) + QByteArray(1000, '\0');
        QTest::addRow("text") << QByteArray("This is not music.\n").repeated(200);
        QTest::addRow("zeros") << QByteArray(5000, '\0');
        QTest::addRow("0xFF bytes") << QByteArray(5000, char(0xFF));
    }

    void noAcceptableFrame()
    {
        QFETCH(QByteArray, data);
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        clsMP3time mp3;
        QSignalSpy spy(&mp3, &clsMP3time::ReadComplete);
        // Finding no frame is not a failure: the data could be read, so refresh returns true,
        // signals ReadComplete(true) and sets the file size while the rest stays empty.
        QVERIFY(mp3.refresh(buffer));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(mp3.FileSize(), qint64(data.size()));
        QCOMPARE(mp3.seconds(), 0);
        QCOMPARE(mp3.Time(), 0.0);
        QCOMPARE(mp3.BitRate(), 0);
        QCOMPARE(mp3.Frequency(), 0);
        QCOMPARE(mp3.VersionText(), QString());
        QCOMPARE(mp3.LayerText(), QString());
        QCOMPARE(mp3.Frames(), 0);
    }

    void id3v2TagsAreSkippedBySize_data()
    {
        QTest::addColumn<QByteArray>("lead");
        // A cover picture full of chained fake frame headers: must not be taken for audio.
        Fields fake = mpeg1Layer3();
        // 4 + 40 * 417 = 16,684 bytes. The fakes chain perfectly at 128 kbit/s, so only stepping
        // over the tag by its size keeps them from being found first.
        QByteArray picture = QByteArray::fromHex("FFD8FFE0") + Frame(fake).repeated(40);
        QTest::addRow("tag larger than 4096 with fake frames") << Id3v2(quint32(picture.size()), picture);
        QTest::addRow("two tags back to back")
            << Id3v2(100, QByteArray(100, 'a')) + Id3v2(5000, QByteArray(5000, 'b'));
        // The declared 200 leaves out the 10-byte footer, so the audio starts at 220, not 210.
        QTest::addRow("v2.4 with footer") << Id3v2(200, QByteArray(200, 'c') + "3DI" + QByteArray(7, '\0'), 4, 0x10);
        // The size ends 250 bytes before the audio; the search has to go on from there.
        QTest::addRow("size too small (junk after the tag)") << Id3v2(50, QByteArray(300, 'd'));
        // Skipping by this size would leave nothing to look at. The audio right after the 20 bytes
        // must still be found.
        QTest::addRow("size beyond the end of the file") << Id3v2(200'000'000, QByteArray(20, 'e'));
    }

    void id3v2TagsAreSkippedBySize()
    {
        QFETCH(QByteArray, lead);
        Fields real = mpeg1Layer3(1); // 32 kbit/s, unlike the fake frames
        real.mode = 3;
        const int count = 300;
        const MpegStreamInfo info = analyse(lead + CbrFrames(real, count));
        QVERIFY(info.found);
        QCOMPARE(info.headerFrameOffset, qint64(lead.size()));
        QCOMPARE(info.first.bitRate, 32000);
        QCOMPARE(info.frames, count);
        QCOMPARE(info.seconds(), roundSeconds(count * 1152, 44100));
    }

    void tailTagsAreNotAudio_data()
    {
        QTest::addColumn<QByteArray>("tail");
        const QByteArray v1 = Id3v1("Title", 17);
        QByteArray ape("APETAGEX", 8);
        ape += QByteArray::fromHex("D0070000"); // version 2000
        const quint32 items = 20000;
        // An APE size counts the items and the 32-byte footer but not the header. 20,032 is
        // 0x4E40, stored low byte first as 40 4E 00 00.
        const quint32 size = items + 32;
        ape += char(size & 0xFF);
        ape += char((size >> 8) & 0xFF);
        ape += char((size >> 16) & 0xFF);
        ape += char(size >> 24);
        ape += QByteArray::fromHex("01000000"); // one item
        ape += QByteArray::fromHex("00000080"); // has a header
        ape += QByteArray(8, '\0');
        QByteArray apeHeader = ape;
        // Header and footer are the same 32 bytes apart from this bit, which sits in the top byte
        // of the flags that start at offset 20.
        apeHeader[23] = char(0xA0); // header flag
        const QByteArray apeTag = apeHeader + QByteArray(int(items), 'i') + ape;
        const QByteArray lyricsBody = "LYRICSBEGININD0000200LYR00011Hello world";
        // The six digits give the length of the body from LYRICSBEGIN on, here 000040, without the
        // digits and the end marker. A reader finds the start by going back from the end.
        const QByteArray lyrics =
            lyricsBody + QByteArray::number(lyricsBody.size()).rightJustified(6, '0') + "LYRICS200";
        QTest::addRow("ID3v1") << v1;
        QTest::addRow("APE with header, then ID3v1") << apeTag + v1;
        QTest::addRow("APE at the very end") << apeTag;
        QTest::addRow("Lyrics3 v2, then ID3v1") << lyrics + v1;
        QTest::addRow("Lyrics3 v2 and APE") << lyrics + apeTag + v1;
        const QByteArray id3Body(20000, 'f');
        // A footer repeats the 10-byte header with its letters turned round, so the 7 bytes after
        // ID3 are reused.
        const QByteArray footer = "3DI" + Id3v2(20000, QByteArray(), 4, 0x10).mid(3);
        QTest::addRow("ID3v2.4 with a footer, then ID3v1") << Id3v2(20000, id3Body, 4, 0x10) + footer + v1;
        QTest::addRow("ID3v2.4 with a footer at the very end") << Id3v2(20000, id3Body, 4, 0x10) + footer;
        QTest::addRow("zero bytes after the last frame") << QByteArray(20000, '\0');
        QTest::addRow("junk after the last frame, then ID3v1") << QByteArray(20000, 'j') + v1;
        // The header is valid but has no second one behind it, so it must not stretch the audio
        // into the junk.
        QTest::addRow("a lone frame header in the junk") << QByteArray(5000, '\0') + HeaderBytes(f1()) + QByteArray(15000, '\0');
    }

    void tailTagsAreNotAudio()
    {
        QFETCH(QByteArray, tail);
        Fields f = mpeg1Layer3(1); // 32 kbit/s: 20 KB of tag would add 5 s
        const int count = 350;     // 9.14 s
        const MpegStreamInfo info = analyse(CbrFrames(f, count) + tail);
        QVERIFY(info.found);
        // The time comes from bytes divided by the bit rate, so any tail bytes counted as audio
        // would show. 350 frames make 9,143 ms.
        QCOMPARE(info.lengthSource, MpegLengthSource::ByteCount);
        QCOMPARE(info.frames, count);
        QCOMPARE(info.seconds(), 9);
        QCOMPARE(info.milliseconds(), roundSeconds(qint64(count) * 1152 * 1000, 44100));
    }

    // --- Xing, Info and VBRI headers ------------------------------------------

    void xingHeaderGivesTheFrameCount_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<bool>("crc");
        // The marker stands behind the 4 header bytes and the side information: 32 bytes for
        // MPEG-1 stereo, 17 for MPEG-1 mono and MPEG-2 stereo, 9 for MPEG-2 mono.
        QTest::addRow("MPEG-1 stereo Xing at 36") << 3 << 0 << QByteArray("Xing") << false;
        // A CRC does not move the marker: it is looked for at 36 here too.
        QTest::addRow("MPEG-1 joint Info at 36, CRC") << 3 << 1 << QByteArray("Info") << true;
        QTest::addRow("MPEG-1 mono Xing at 21") << 3 << 3 << QByteArray("Xing") << false;
        QTest::addRow("MPEG-2 joint Xing at 21") << 2 << 1 << QByteArray("Xing") << false;
        QTest::addRow("MPEG-2 mono Info at 13") << 2 << 3 << QByteArray("Info") << false;
        QTest::addRow("MPEG-2.5 mono Xing at 13") << 0 << 3 << QByteArray("Xing") << false;
    }

    void xingHeaderGivesTheFrameCount()
    {
        QFETCH(int, version);
        QFETCH(int, mode);
        QFETCH(QByteArray, marker);
        QFETCH(bool, crc);
        Fields head;
        head.version = version;
        head.mode = mode;
        head.crc = crc;
        head.bitRateIndex = 10; // large enough for the tag
        Fields audio = head;
        audio.bitRateIndex = 2;
        // The audio varies its bit rate; only the header can time it cheaply.
        Fields loud = audio;
        loud.bitRateIndex = 8;
        QByteArray frames;
        int count = 0;
        // Each round adds a quiet and a loud frame, so the count ends at 120.
        for (int i = 0; i < 60; ++i, count += 2)
            frames += Frame(audio) + Frame(loud);
        // Flags 3 announce a frame count and a byte count. The frame count leaves out the header
        // frame itself, while the byte count takes it in.
        const QByteArray first = XingFrame(head, marker.constData(), 3, quint32(count),
                                           quint32(FrameLength(head) + frames.size()), XingOffset(head));
        QBuffer buffer;
        buffer.setData(first + frames);
        buffer.open(QIODevice::ReadOnly);
        const MpegStreamInfo info = AnalyzeMpegStream(buffer);
        QVERIFY(info.found);
        QCOMPARE(info.lengthSource, MpegLengthSource::XingHeader);
        QCOMPARE(info.frames, count);
        QCOMPARE(info.audioStart, qint64(first.size()));
        QCOMPARE(info.milliseconds(), roundSeconds(qint64(count) * audio.spf() * 1000, audio.rate()));
        // The fields describe the first audio frame, not the header frame.
        QCOMPARE(info.first.bitRate, audio.kbps() * 1000);
        QCOMPARE(info.first.frameLength, FrameLength(audio));
    }

    void unusableVbrHeaders_data()
    {
        QTest::addColumn<QByteArray>("headerFrame");
        QTest::addColumn<MpegLengthSource>("source");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("firstKbps");
        Fields head = mpeg1Layer3(9);
        head.mode = 0;
        // Near enough to the real size: the 120 frames take 104 or 105 bytes each.
        const qint64 audioBytes = 120 * 104;
        const auto bytes = MpegLengthSource::ByteCount;
        QTest::addRow("frame count 0") << XingFrame(head, "Xing", 3, 0, 0, 36) << bytes << 120 << 32;
        // Flags 2 announce the byte count alone, so there is no number of frames to use.
        QTest::addRow("no frame count") << XingFrame(head, "Xing", 2, 0, 5000, 36) << bytes << 120 << 32;
        // The header tells of 30 frames in 3,120 bytes, but about 12,500 bytes follow. Taken at
        // its word, the file would last under a second.
        QTest::addRow("bytes far fewer than the file (joined files)")
            << XingFrame(head, "Xing", 3, 30, quint32(audioBytes / 4), 36) << bytes << 120 << 32;
        QTest::addRow("count far beyond what the bytes hold")
            << XingFrame(head, "Xing", 1, 1'000'000, 0, 36) << bytes << 120 << 32;
        // Without a marker where it belongs, the frame is audio like any other:
        // its bit rate differs from the rest, so every frame is counted.
        QTest::addRow("marker at the wrong place")
            << XingFrame(head, "Xing", 3, 9999, 0, 40) << MpegLengthSource::FrameWalk << 121 << 128;
        // Byte 41 is the low byte of the version, which follows the marker at 36 to 39.
        QTest::addRow("VBRI of a version other than 1")
            << [&] { QByteArray b = VbriFrame(head, 9999, 0); b[41] = 2; return b; }()
            << MpegLengthSource::FrameWalk << 121 << 128;
        QTest::addRow("believable VBRI") << VbriFrame(head, 120, quint32(audioBytes + 417))
                                         << MpegLengthSource::VbriHeader << 120 << 32;
    }

    void unusableVbrHeaders()
    {
        QFETCH(QByteArray, headerFrame);
        QFETCH(MpegLengthSource, source);
        QFETCH(int, frames);
        QFETCH(int, firstKbps);
        const Fields audio = mpeg1Layer3(1); // 32 kbit/s: 104/105-byte frames
        // A header that is recognised but not usable is still no audio: 120 frames, described by
        // the 32 kbit/s ones. A frame not recognised as a header counts as the first of 121 and
        // supplies the 128.
        const MpegStreamInfo info = analyse(headerFrame + CbrFrames(audio, 120));
        QVERIFY(info.found);
        QCOMPARE(info.lengthSource, source);
        QCOMPARE(info.first.bitRate, firstKbps * 1000);
        QCOMPARE(info.frames, frames);
        QCOMPARE(info.seconds(), 3);
    }

    void truncatedXingHeader()
    {
        // The file ends inside the Xing tag of its only frame.
        Fields head = mpeg1Layer3(9);
        // 46 bytes hold the marker at 36, the flags at 40 and only 2 of the 4 count bytes, so
        // there is no whole count to read.
        const QByteArray frame = XingFrame(head, "Xing", 15, 500, 100000, 36).left(46);
        clsMP3time mp3;
        QBuffer buffer;
        buffer.setData(frame);
        buffer.open(QIODevice::ReadOnly);
        QVERIFY(mp3.refresh(buffer));
        QCOMPARE(mp3.seconds(), 0);
    }

    // --- Variable bit rate without a header ------------------------------------

    void variableBitRateWithoutHeaderIsWalked()
    {
        QByteArray data;
        int count = 0;
        for (int i = 0; i < 200; ++i, ++count) {
            // Frames 0, 3, 6 and so on are 320 kbit/s, the others 48, so the rate changes within
            // the first few frames and one rate for all bytes would give a wrong time.
            Fields f = mpeg1Layer3(i % 3 == 0 ? 14 : 3);
            data += Frame(f);
        }
        const MpegStreamInfo info = analyse(data);
        QCOMPARE(info.lengthSource, MpegLengthSource::FrameWalk);
        QCOMPARE(info.frames, count);
        QCOMPARE(info.milliseconds(), roundSeconds(qint64(count) * 1152 * 1000, 44100));
    }

    // Runs of one bit rate where a cheap look would land (the first frames, the
    // middle of the bytes); only samples spread over the whole file show VBR.
    void variableBitRateBetweenQuietPartsIsFound_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("frames");
        // 60 frames at 32 kbit/s, about 6 KB: longer than the 4 KiB read at the start.
        const QByteArray quiet60 = CbrFrames(mpeg1Layer3(1), 60);
        QTest::addRow("quiet start") << quiet60 + CbrFrames(mpeg1Layer3(13), 300) << 360;
        // 6 KB quiet, 83 KB loud, 104 KB quiet (the middle byte), 8 KB loud.
        QTest::addRow("quiet start and middle")
            << quiet60 + CbrFrames(mpeg1Layer3(13), 100) + CbrFrames(mpeg1Layer3(1), 1000)
                   + CbrFrames(mpeg1Layer3(13), 10)
            << 1170;
        // Two files joined: the first one's bit rate at the start and in the middle.
        QTest::addRow("joined files") << CbrFrames(mpeg1Layer3(5), 2000) + CbrFrames(mpeg1Layer3(1), 1000) << 3000;
    }

    void variableBitRateBetweenQuietPartsIsFound()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, frames);
        const MpegStreamInfo info = analyse(data);
        // In the joined row the first 2000 frames take about four fifths of the bytes, so the
        // change comes long after the middle.
        QCOMPARE(info.lengthSource, MpegLengthSource::FrameWalk);
        QCOMPARE(info.frames, frames);
        QCOMPARE(info.milliseconds(), roundSeconds(qint64(frames) * 1152 * 1000, 44100));
    }

    void joinedStreamsOfDifferentSamplingRates()
    {
        Fields other = mpeg1Layer3(5);
        other.sampleRateIndex = 2; // 32 kHz
        const QByteArray data = CbrFrames(mpeg1Layer3(5), 400) + CbrFrames(other, 600);
        const MpegStreamInfo info = analyse(data);
        QCOMPARE(info.lengthSource, MpegLengthSource::FrameWalk);
        // Using the first rate for all 1000 frames would give 26 s.
        QCOMPARE(info.frames, 1000);
        // 400 * 1152 / 44100 + 600 * 1152 / 32000 = 10.449 + 21.6 s
        QCOMPARE(info.milliseconds(), 32049);
        QCOMPARE(info.seconds(), 32);
    }

    void walkFindsTheStreamAgainAfterDamage()
    {
        // The lone 320 kbit/s frame makes the rate vary from the second frame on, so the frames
        // are walked rather than timed by bytes.
        QByteArray data = Frame(mpeg1Layer3(14)) + CbrFrames(mpeg1Layer3(3), 100);
        data += QByteArray(333, 'x'); // damage in the middle
        data += CbrFrames(mpeg1Layer3(5), 100);
        const MpegStreamInfo info = analyse(data);
        QCOMPARE(info.lengthSource, MpegLengthSource::FrameWalk);
        // 1 + 100 + 100: the walk resumes after the 333 bytes and drops neither the frame before
        // the damage nor the first one after it.
        QCOMPARE(info.frames, 201);
    }

    void constantBitRateReadsLittle_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("maxReads");
        QTest::addColumn<int>("maxBytes");
        const QByteArray big = CbrFrames(mpeg1Layer3(9), 9000); // 3.7 MB
        // 4 KiB at the start, 2 KiB at the end (the tags and the last frame), a few frames at each spot.
        const int spot = 3 * 418 + 8;
        // Comes to 13,716 bytes in 8 reads, from a file of more than 3.7 million.
        QTest::addRow("no header (start, end, 6 spots between)") << big + Id3v1("x", 1) << 8 << 4096 + 2048 + 6 * spot;
        // A believed header gives the count at once, so no spots are sampled.
        QTest::addRow("Info header (start, end)")
            << XingFrame(mpeg1Layer3(9), "Info", 3, 9000, quint32(big.size() + 417), 36) + big << 2 << 4096 + 2048;
        // The first 4 KiB lie wholly inside the tag, so a second read of that size is needed where
        // the audio starts.
        QTest::addRow("long ID3v2 tag (start, end, after the tag, 6 spots)")
            << Id3v2(30000, QByteArray(30000, 'p')) + big << 9 << 2 * 4096 + 2048 + 6 * spot;
    }

    void constantBitRateReadsLittle()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, maxReads);
        QFETCH(int, maxBytes);
        CountingBuffer buffer;
        buffer.setData(data);
        // Unbuffered keeps QIODevice from reading ahead, so the counts are those of the reads the
        // analyser makes.
        buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        const MpegStreamInfo info = AnalyzeMpegStream(buffer);
        QVERIFY(info.found);
        QCOMPARE(info.frames, 9000);
        QVERIFY2(buffer.reads <= maxReads, qPrintable(QString::number(buffer.reads)));
        QVERIFY2(buffer.bytesRead <= maxBytes, qPrintable(QString::number(buffer.bytesRead)));
    }

    // --- Real files made with lame and ffmpeg ------------------------------------

    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<MpegLengthSource>("source");
        using S = MpegLengthSource;
        // Names the row after the file, so a failure points to the fixture.
        const auto row = [](const char* file, qint64 n, int rate, qint64 frames, S source) {
            QTest::newRow(file) << QString::fromLatin1(file) << n << rate << frames << source;
        };
        // samples is the length of the source before encoding. 132,300 / 44,100 is 3 s, while 116
        // frames of 1152 samples last 3,030 ms; the 30 ms are the encoder's share.
        row("m1-l3-cbr-joint.mp3", 132300, 44100, 116, S::ByteCount);
        row("m1-l3-cbr-mono-crc.mp3", 64000, 32000, 57, S::XingHeader);
        row("m1-l3-cbr-stereo-info.mp3", 64000, 32000, 57, S::XingHeader);
        row("m1-l3-vbr-xing.mp3", 88200, 44100, 78, S::XingHeader);
        row("m1-l3-vbr-noxing.mp3", 88200, 44100, 78, S::FrameWalk);
        row("m2-l3-cbr-joint.mp3", 88200, 22050, 156, S::ByteCount);
        row("m2-l3-cbr-mono-info.mp3", 32000, 16000, 58, S::XingHeader);
        row("m2-l3-vbr-xing.mp3", 66150, 22050, 117, S::XingHeader);
        row("m25-l3-cbr-mono.mp3", 40000, 8000, 72, S::ByteCount);
        row("m25-l3-cbr-joint.mp3", 44100, 11025, 79, S::ByteCount);
        row("m25-l3-vbr-xing.mp3", 32000, 8000, 58, S::XingHeader);
        row("m25-l3-vbr-noxing.mp3", 40000, 8000, 72, S::FrameWalk);
        row("id3v2-big-v11.mp3", 40000, 8000, 72, S::ByteCount);
        row("id3v1-notrack.mp3", 24000, 8000, 44, S::ByteCount);
        row("m1-l2-cbr-mono.mp3", 64000, 32000, 56, S::ByteCount);
        row("m2-l2-cbr-mono.mp3", 32000, 16000, 28, S::ByteCount);
    }

    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(qint64, samples);
        QFETCH(int, rate);
        QFETCH(qint64, frames);
        QFETCH(MpegLengthSource, source);
        clsMP3time mp3;
        mp3.setFileName(fixture(file));
        QVERIFY(mp3.refresh());
        // The sources are whole seconds long; the encoder's delay and padding add under 0.25 s.
        QCOMPARE(qint64(mp3.seconds()), samples / rate);
        QCOMPARE(mp3.Frames(), frames);
        QFile f(fixture(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Analyses the file a second time as a plain device, because the length source is taken
        // from MpegStreamInfo and not from clsMP3time.
        const MpegStreamInfo info = AnalyzeMpegStream(f);
        QCOMPARE(info.lengthSource, source);
        const qint64 realMs = samples * 1000 / rate;
        // The time found may not be shorter than the source, and at most 250 ms longer.
        QVERIFY2(info.milliseconds() >= realMs && info.milliseconds() - realMs <= 250,
                 qPrintable(QString::number(info.milliseconds())));
    }

    // Damaged and rare files. The real playing time comes from a full decode
    // (lame --decode; the free-format Layer I file is built frame by frame).
    void damagedAndRareFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("realMs");
        QTest::addColumn<MpegLengthSource>("source");
        QTest::addColumn<int>("seconds");
        using S = MpegLengthSource;
        const auto row = [](const char* file, qint64 realMs, S source, int seconds) {
            QTest::newRow(file) << QString::fromLatin1(file) << realMs << source << seconds;
        };
        // realMs is what is left in the cut file, not what the header claims, so a header believed
        // here would give 5 s.
        row("cut-info.mp3", 2984, S::ByteCount, 3);       // Info header of a 5 s file, 60 % of it
        row("cut-xing.mp3", 2910, S::FrameWalk, 3);       // Xing header of a 5 s file, 60 % of it
        row("joined-noheader.mp3", 16278, S::FrameWalk, 16);     // 10 s at 16 kbit/s, 6 s at 8
        row("vbr-noheader-quiet-middle.mp3", 14043, S::FrameWalk, 14);
        row("free-m1-l1.mp3", 2000, S::ByteCount, 2);
        row("free-m1-l2.mp3", 2011, S::ByteCount, 2);
        row("free-m1-l3.mp3", 2026, S::ByteCount, 2);     // 130- and 131-byte frames
        row("free-m2-l3.mp3", 2040, S::ByteCount, 2);
        row("id3v24-footer-at-end.mp3", 4110, S::ByteCount, 4);
        row("zeros-after-audio.mp3", 3102, S::ByteCount, 3);
        row("riff-wave.mp3", 4110, S::ByteCount, 4);
        row("short-0.3s.mp3", 300, S::XingHeader, 0);
        // 1152 / 44,100 is 26 ms, which rounds to 0 seconds; FrameFound tells this apart from a
        // file without audio.
        row("one-frame.mp3", 26, S::ByteCount, 0);        // 1152 samples at 44.1 kHz
    }

    void damagedAndRareFixtures()
    {
        QFETCH(QString, file);
        QFETCH(qint64, realMs);
        QFETCH(MpegLengthSource, source);
        QFETCH(int, seconds);
        clsMP3time mp3;
        mp3.setFileName(fixture(file));
        QVERIFY(mp3.refresh());
        QVERIFY(mp3.FrameFound());
        QCOMPARE(mp3.seconds(), seconds);
        const std::optional<MpegStreamInfo> info = AnalyzeMpegFile(fixture(file));
        QVERIFY(info);
        QCOMPARE(info->lengthSource, source);
        // Counting from the frames adds the encoder's delay and padding (up to 0.3 s at 8 kHz).
        QVERIFY2(std::abs(info->milliseconds() - realMs) <= 350, qPrintable(QString::number(info->milliseconds())));
        QFile f(fixture(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The path and the device route must agree to the millisecond.
        QCOMPARE(AnalyzeMpegStream(f).milliseconds(), info->milliseconds());
    }

    // An ID3v2 tag whose size was written as a plain number: the audio starts
    // far past the end it declares (a syncsafe reading) or at the plain size.
    void wronglySizedId3v2Tag_data()
    {
        QTest::addColumn<quint32>("plainSize");
        // No byte has its top bit set, so the size also passes as syncsafe and reads as 2 * 16,384
        // = 32,768. The audio starts almost 100,000 bytes past that end.
        QTest::addRow("plain size read as syncsafe: 32 KB declared, 128 KB real") << quint32(0x00020000);
        // 100,000 is 00 01 86 A0; the last two bytes cannot occur in a syncsafe number, which
        // gives the plain form away.
        QTest::addRow("plain size with bytes of 0x80 and more (100,000)") << quint32(100000);
    }

    void wronglySizedId3v2Tag()
    {
        QFETCH(quint32, plainSize);
        // Seeded from the size, so the bytes are the same in each run and differ between the rows.
        QRandomGenerator random(plainSize);
        QByteArray body(qsizetype(plainSize), '\0'); // a cover picture's bytes
        // fillRange writes whole 32-bit words; both sizes divide by 4, so no part of the body is
        // left unfilled.
        random.fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
        QByteArray tag = "ID3" + QByteArray::fromHex("030000") + BigEndian32(plainSize) + body;
        const QByteArray audio = ReadWholeFile(fixture(u"m1-l3-cbr-joint.mp3"_s)); // 3 s, no header
        const QString file = path(u"wrong-size.mp3"_s);
        writeBytes(file, tag + audio);
        clsMP3time mp3;
        mp3.setFileName(file);
        QVERIFY(mp3.refresh());
        QCOMPARE(mp3.seconds(), 3);
        const MpegStreamInfo info = analyse(tag + audio);
        // The seconds alone could hide a start that is a little off; the offset has to be exact,
        // 10 header bytes plus the size.
        QCOMPARE(info.audioStart, qint64(tag.size()));
    }

    void fileInfoTextOfAFixture()
    {
        // The file holds 58 frames of 216 bytes, 12,528 in all, of which one is the header frame.
        // The other 57 last 2.05 s. The blank after Kb belongs to the text.
        const QString expected = u"Filesize:  12,528 bytes\r\n"
                                 u"Length:  2 seconds   (00:00:02)\r\n"
                                 u"Version:  MPEG-1.0 Layer III\r\n"
                                 u"Encoding:  48 Kb \r\n"
                                 u"Audio:  32000 Hz Single Channel (Mono)\r\n"
                                 u"Padding:  False\r\n"
                                 u"Private:  False\r\n"
                                 u"CRC Protection:  True\r\n"
                                 u"Copyrighted:  False\r\n"
                                 u"Original:  True\r\n"
                                 u"Emphasis:  None\r\n"_s;
        QCOMPARE(FileInfoText(fixture(u"m1-l3-cbr-mono-crc.mp3"_s)), expected);
    }

    void fileInfoTextWithoutAFrame()
    {
        const QString file = path(u"noise.mp3"_s);
        writeBytes(file, QByteArray(500, 'n'));
        // A readable file without a frame still gets all 11 lines, with zeros and blanks. The size
        // shows four digits at least, hence 0,500.
        const QString expected = u"Filesize:  0,500 bytes\r\n"
                                 u"Length:  0 seconds   (00:00:00)\r\n"
                                 u"Version:   \r\n"
                                 u"Encoding:  0 Kb \r\n"
                                 u"Audio:  0 Hz \r\n"
                                 u"Padding:  False\r\n"
                                 u"Private:  False\r\n"
                                 u"CRC Protection:  False\r\n"
                                 u"Copyrighted:  False\r\n"
                                 u"Original:  False\r\n"
                                 u"Emphasis:  \r\n"_s;
        QCOMPARE(FileInfoText(file), expected);
        // A missing file and a folder give no text at all, which keeps them apart from a file
        // without audio.
        QCOMPARE(FileInfoText(path(u"missing.mp3"_s)), QString());
        QCOMPARE(FileInfoText(m_dir.path()), QString());
    }

    // --- Bad input ------------------------------------------------------------

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("seconds");
        // A fixed seed: with other noise a chance run of headers could give a length other than 0.
        QRandomGenerator random(20240611);
        QByteArray noise(64 * 1024, '\0');
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        QTest::addRow("empty") << QByteArray() << 0;
        QTest::addRow("1 byte") << QByteArray(1, char(0xFF)) << 0;
        QTest::addRow("127 bytes") << QByteArray(127, char(0xFF)) << 0;
        QTest::addRow("random bytes") << noise << 0;
        QTest::addRow("text named .mp3") << QByteArray("[playlist]\r\nFile1=song.mp3\r\n") << 0;
        QTest::addRow("ID3v2 of 200 MB on 10 KB") << Id3v2(200'000'000, QByteArray(10 * 1024, 'z')) << 0;
        // The false size must not swallow the audio: 400 frames of 1152 samples last 10.4 s.
        QTest::addRow("ID3v2 of 200 MB, then audio")
            << Id3v2(200'000'000, QByteArray()) + CbrFrames(mpeg1Layer3(1), 400) << 10;
        QTest::addRow("ID3v2 header cut short") << QByteArray("ID3\x03\x00\x00\x00", 7) << 0;
        QTest::addRow("ID3v1 only") << Id3v1("x", 3) << 0;
        QTest::addRow("frames cut mid-frame")
            << CbrFrames(mpeg1Layer3(9), 250).left(250 * 417 - 100) << 7; // 6.509 s
    }

    void badFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, seconds);
        const QString file = path(u"bad.mp3"_s);
        writeBytes(file, data);
        clsMP3time mp3;
        mp3.setFileName(file);
        QVERIFY(mp3.refresh());
        QCOMPARE(mp3.FileSize(), qint64(data.size()));
        QCOMPARE(mp3.seconds(), seconds);
        // The number of lines does not depend on what was found, down to the empty file.
        QCOMPARE(FileInfoText(file).count(u"\r\n"_s), 11);
        TagInfo tag;
        // The rule for a tag, worked out from the bytes: at least 128 of them, the last 128
        // starting with TAG. Shorter data fails on its size before its content counts.
        QCOMPARE(ReadTag(file, tag), data.size() >= 128 && data.right(128).startsWith("TAG"));
    }

    void unreadablePaths()
    {
        const QString folder = path(u"x.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString vanished = path(u"vanished.mp3"_s);
        // Has good audio, so that after the removal only the missing file can explain the failure.
        writeBytes(vanished, CbrFrames(mpeg1Layer3(), 100));
        clsMP3time mp3;
        mp3.setFileName(vanished);
        QVERIFY(QFile::remove(vanished));
        for (const QString& p : {folder, vanished, QString(), path(u"no/such/dir/song.mp3"_s)}) {
            mp3.setFileName(p);
            // A new spy for each path starts counting at 0. The signal comes on failure too, once,
            // with false.
            QSignalSpy spy(&mp3, &clsMP3time::ReadComplete);
            QVERIFY(!mp3.refresh());
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toBool(), false);
            QCOMPARE(mp3.FileSize(), 0);
            QCOMPARE(mp3.seconds(), 0);
        }
    }

    void refreshStartsFromClearedFields()
    {
        clsMP3time mp3;
        mp3.setFileName(fixture(u"m1-l3-cbr-joint.mp3"_s));
        QVERIFY(mp3.refresh());
        QCOMPARE(mp3.seconds(), 3);
        const QString noise = path(u"noise2.mp3"_s);
        writeBytes(noise, QByteArray(600, 'q'));
        mp3.setFileName(noise);
        QCOMPARE(mp3.FileName(), noise);
        QCOMPARE(mp3.seconds(), 0); // cleared by setting the name, before any reading
        QCOMPARE(mp3.BitRate(), 0);
        QVERIFY(mp3.refresh());
        QCOMPARE(mp3.FileSize(), 600);
        QCOMPARE(mp3.ChannelModeText(), QString());
    }

    // Inputs that once crashed or hung a fuzz target, and the fuzz seeds.
    void fuzzInputs()
    {
        int files = 0;
        for (const QString& folder : {QStringLiteral(SH_FIXTURES) + u"/mp3/fuzz-regressions"_s,
                                      QStringLiteral(SH_FIXTURES) + u"/../fuzz/corpus"_s}) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QByteArray data = ReadWholeFile(it.next());
                ++files;
                QBuffer buffer;
                buffer.setData(data);
                // Open for writing as well, since the tag is written into the same buffer after
                // reading.
                buffer.open(QIODevice::ReadWrite);
                clsMP3time mp3;
                QVERIFY(mp3.refresh(buffer));
                TagInfo tag;
                (void)ReadTagFrom(buffer, tag);
                QVERIFY(WriteTagTo(buffer, TagBlock(u"a"_s, u"t"_s, u"b"_s, u"c"_s, u"y"_s, 1)));
                // A tag already at the end is replaced and the size stays; otherwise one block of
                // 128 bytes is added.
                QVERIFY(buffer.data().size() == data.size() || buffer.data().size() == data.size() + 128);
            }
        }
        // Without this the test would pass having read nothing if the folders were empty or moved.
        QVERIFY(files > 0);
    }

    // --- Number and time texts ------------------------------------------------

    void groupedNumbers_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("minDigits");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("german");
        QTest::addRow("4000000") << qint64(4000000) << 4 << u"4,000,000"_s << u"4.000.000"_s;
        QTest::addRow("12345") << qint64(12345) << 4 << u"12,345"_s << u"12.345"_s;
        // minDigits fills up with zeros before the groups are made: 500 with 4 digits is 0500,
        // shown as 0,500. With 1, as for 999, nothing is added.
        QTest::addRow("500 shows four digits") << qint64(500) << 4 << u"0,500"_s << u"0.500"_s;
        QTest::addRow("0 with four digits") << qint64(0) << 4 << u"0,000"_s << u"0.000"_s;
        QTest::addRow("0") << qint64(0) << 1 << u"0"_s << u"0"_s;
        QTest::addRow("999") << qint64(999) << 1 << u"999"_s << u"999"_s;
        QTest::addRow("1000") << qint64(1000) << 1 << u"1,000"_s << u"1.000"_s;
        QTest::addRow("5 GB") << qint64(5'000'000'000) << 4 << u"5,000,000,000"_s << u"5.000.000.000"_s;
        QTest::addRow("negative") << qint64(-1234567) << 1 << u"-1,234,567"_s << u"-1.234.567"_s;
        // This value has no positive counterpart in qint64, so simply changing its sign before
        // grouping would overflow.
        QTest::addRow("smallest") << std::numeric_limits<qint64>::min() << 1 << u"-9,223,372,036,854,775,808"_s
                                  << u"-9.223.372.036.854.775.808"_s;
    }

    void groupedNumbers()
    {
        QFETCH(qint64, value);
        QFETCH(int, minDigits);
        QFETCH(QString, c);
        QFETCH(QString, german);
        QCOMPARE(GroupedNumberText(value, minDigits, QLocale::c()), c);
        // Both locales are passed in, so the result does not depend on the machine's settings.
        QCOMPARE(GroupedNumberText(value, minDigits, QLocale(QLocale::German, QLocale::Germany)), german);
    }

    void timeOfDayTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("0") << qint64(0) << u"00:00:00"_s;
        QTest::addRow("249") << qint64(249) << u"00:04:09"_s;
        QTest::addRow("3600") << qint64(3600) << u"01:00:00"_s;
        QTest::addRow("86399") << qint64(86399) << u"23:59:59"_s;
        QTest::addRow("a day wraps") << qint64(86400) << u"00:00:00"_s;
        // 90,061 is 86,400 + 3,661. The day is dropped, not carried into the hours.
        QTest::addRow("a day and 1:01:01") << qint64(90061) << u"01:01:01"_s;
    }

    void timeOfDayTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(HhMmSsText(seconds), text);
        // The seconds as a fraction of a day: 43,200 gives 0.5. This value does not wrap; a full
        // day gives 1.
        QCOMPARE(clsMP3time::ConvertSeconds(int(seconds)), double(seconds) / 86400.0);
    }

    // --- ID3v1 tags -------------------------------------------------------------

    void genreTable()
    {
        // Order counts as much as spelling, because the position is the byte stored in the tag:
        // Rock is 17, counting from 0.
        const QString expected = u"Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|New Age|Oldies|Other|Pop|R&B|Rap|Reggae|Rock|Techno|Industrial|Alternative|Ska|Death Metal|Pranks|Soundtrack|Euro-Techno|Ambient|Trip-Hop|Vocal|Jazz+Funk|Fusion|Trance|Classical|Instrumental|Acid|House|Game|Sound Clip|Gospel|Noise|AlternRock|Bass|Soul|Punk|Space|Meditative|Instrumental Pop|Instrumental Rock|Ethnic|Gothic|Darkwave|Techno-Industrial|Electronic|Pop-Folk|Eurodance|Dream|Southern Rock|Comedy|Cult|Gangsta|Top 40|Christian Rap|Pop/Funk|Jungle|Native American|Cabaret|New Wave|Psychadelic|Rave|Showtunes|Trailer|Lo-Fi|Tribal|Acid Punk|Acid Jazz|Polka|Retro|Musical|Rock & Roll|Hard Rock|Folk|Folk-Rock|National Folk|Swing|Fast Fusion|Bebob|Latin|Revival|Celtic|Bluegrass|Avantgarde|Gothic Rock|Progressive Rock|Psychedelic Rock|Symphonic Rock|Slow Rock|Big Band|Chorus|Easy Listening|Acoustic|Humour|Speech|Chanson|Opera|Chamber Music|Sonata|Symphony|Booty Bass|Primus|Porn Groove|Satire|Slow Jam|Club|Tango|Samba|Folklore|Ballad|Power Ballad|Rhythmic Soul|Freestyle|Duet|Punk Rock|Drum Solo|A capella|Euro-House|Dance Hall"_s;
        QCOMPARE(FillGenres().size(), 126);
        QCOMPARE(FillGenres().join(u'|'), expected);
        // Compares addresses, so both functions must return the same list and not equal copies.
        QCOMPARE(&FillGenres(), &Genres()); // filling again changes nothing
        QCOMPARE(GenreName(17), u"Rock"_s);
        QCOMPARE(GenreName(0), u"Blues"_s);
        QCOMPARE(GenreName(125), u"Dance Hall"_s);
        // GenreName reaches further than the list: 126 and 191 have names though FillGenres() ends
        // at 125. 192 and 255 give an empty text, as does no genre at all.
        QCOMPARE(GenreName(126), u"Goa"_s); // the extended names players show
        QCOMPARE(GenreName(191), u"Psybient"_s);
        QCOMPARE(GenreName(192), QString());
        QCOMPARE(GenreName(255), QString());
        QCOMPARE(GenreName(std::nullopt), QString());
    }

    void readTagOfFixtures()
    {
        TagInfo tag;
        QVERIFY(ReadTag(fixture(u"id3v2-big-v11.mp3"_s), tag));
        QCOMPARE(tag.Tag, u"TAG"_s);
        // ReadTag hands over the raw field: 7 characters and 23 zeros make the full 30. Trimming
        // is left to TagFieldText.
        QCOMPARE(tag.Title, u"Big Tag"_s + QString(23, QChar(u'\0')));
        QCOMPARE(tag.Artist.left(9), u"Songhound"_s);
        QCOMPARE(tag.Year, u"2024"_s);
        QCOMPARE(tag.Comment.size(), 30);
        // A zero at 28 and a byte other than 0 at 29 mark a comment that carries a track number.
        QCOMPARE(tag.Comment.at(28), QChar(u'\0'));
        QCOMPARE(tag.Comment.at(29), QChar(char16_t(7)));
        QCOMPARE(CommentTrack(tag.Comment), std::optional<quint8>(7));
        QCOMPARE(tag.Genre, quint8(17));
        QCOMPARE(GetTagGenre(fixture(u"id3v2-big-v11.mp3"_s)), std::optional<quint8>(17));

        TagInfo plain;
        QVERIFY(ReadTag(fixture(u"id3v1-notrack.mp3"_s), plain));
        // Text fills position 28, so the last character is part of the comment and not a track.
        QCOMPARE(plain.Comment, u"a comment that fills all 30 ch"_s);
        QCOMPARE(CommentTrack(plain.Comment), std::nullopt);
        QCOMPARE(plain.Genre, quint8(8));

        TagInfo untouched;
        untouched.Title = u"keep"_s;
        QVERIFY(!ReadTag(fixture(u"m1-l3-cbr-joint.mp3"_s), untouched));
        // A failed read leaves the caller's TagInfo as it was.
        QCOMPARE(untouched.Title, u"keep"_s);
        QCOMPARE(GetTagGenre(fixture(u"m1-l3-cbr-joint.mp3"_s)), std::nullopt);
    }

    void readTagEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("isTag");
        QByteArray lower = Id3v1("x", 1);
        lower.replace(0, 3, "tag");
        // The marker is compared with case, even where the block has its 128 bytes and stands in
        // the right place.
        QTest::addRow("lower-case marker") << QByteArray(300, 'a') + lower << false;
        QTest::addRow("127 bytes starting with TAG") << Id3v1("x", 1).left(127) << false;
        QTest::addRow("exactly 128 bytes") << Id3v1("x", 1) << true;
        // One byte after the block moves the last 128 bytes on, so they start with AG.
        QTest::addRow("TAG not in the last 128") << Id3v1("x", 1) + "z" << false;
        QTest::addRow("empty") << QByteArray() << false;
    }

    void readTagEdgeCases()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, isTag);
        const QString file = path(u"edge.mp3"_s);
        writeBytes(file, data);
        TagInfo tag;
        QCOMPARE(ReadTag(file, tag), isTag);
        QCOMPARE(GetTagGenre(file).has_value(), isTag);
    }

    void tagIsReadAsLatin1()
    {
        QByteArray block = Id3v1("Caf\xE9 \xFC\xDF\xFF", 200);
        const QString file = path(u"latin1.mp3"_s);
        writeBytes(file, QByteArray(10, 'a') + block);
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        QCOMPARE(tag.Title.left(8), u"Caf\u00e9 \u00fc\u00df\u00ff"_s);
        QCOMPARE(tag.Genre, quint8(200));
        // Genre 200 has no name but is read all the same; only the text is empty.
        QCOMPARE(GenreName(GetTagGenre(file)), QString());
    }

    void writeAppendsOnceThenReplaces()
    {
        const QString file = path(u"song.mp3"_s);
        const QByteArray audio = CbrFrames(mpeg1Layer3(), 20);
        writeBytes(file, audio);
        QVERIFY(WriteTag(file, u"Artist"_s, u"Title"_s, u"Album"_s, u"Comment"_s, u"1999"_s, 17));
        QByteArray bytes = ReadWholeFile(file);
        QCOMPARE(bytes.size(), audio.size() + 128);
        QCOMPARE(bytes.left(audio.size()), audio);
        // In the block the title comes before the artist, though WriteTag takes the artist first.
        // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, with blanks as filling.
        const QByteArray expected = QByteArray("TAG") + QByteArray("Title").leftJustified(30, ' ')
                                    + QByteArray("Artist").leftJustified(30, ' ')
                                    + QByteArray("Album").leftJustified(30, ' ') + "1999"
                                    + QByteArray("Comment").leftJustified(30, ' ') + char(17);
        QCOMPARE(bytes.right(128), expected);
        QVERIFY(WriteTag(file, u"B"_s, u"A"_s, QString(), QString(), u"20"_s, 255));
        bytes = ReadWholeFile(file);
        QCOMPARE(bytes.size(), audio.size() + 128); // grew only once
        QCOMPARE(bytes.left(audio.size()), audio);
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        QCOMPARE(tag.Title, u"A"_s + QString(29, u' '));
        QCOMPARE(tag.Artist, u"B"_s + QString(29, u' '));
        // Short years are filled with blanks like the other fields.
        QCOMPARE(tag.Year, u"20  "_s);
        QCOMPARE(tag.Genre, quint8(255));
    }

    void writeCutsAndConvertsFields()
    {
        const QString file = path(u"cut.mp3"_s);
        const QByteArray audio = QuietFrames(1);
        writeBytes(file, audio);
        // One character more than the field holds; the last one is cut.
        const QString title31 = u"1234567890123456789012345678901"_s;
        QVERIFY(WriteTag(file, u"Motörhead \u65e5\u672c \U0001F3B5"_s, title31, u"\u00c0bc"_s,
                         u"comment"_s, u"20245"_s, 1));
        QCOMPARE(QFileInfo(file).size(), audio.size() + 128); // a file without a tag gets the block appended
        const QByteArray bytes = ReadWholeFile(file).right(128);
        QCOMPARE(bytes.mid(3, 30), QByteArray("123456789012345678901234567890"));
        // Each character outside Latin-1 becomes one question mark, also the last one, which takes
        // two units in UTF-16.
        QCOMPARE(bytes.mid(33, 30), QByteArray("Mot\xF6rhead ?? ?").leftJustified(30, ' '));
        // Split in two literals, because b and c are hex digits and would be read as part of the
        // escape.
        QCOMPARE(bytes.mid(63, 3), QByteArray("\xC0" "bc"));
        QCOMPARE(bytes.mid(93, 4), QByteArray("2024"));
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        QCOMPARE(tag.Artist.left(14), u"Motörhead ?? ?"_s);
    }

    void writeKeepsATrackNumberGivenInTheComment()
    {
        const QString file = path(u"track.mp3"_s);
        QVERIFY(QFile::copy(fixture(u"id3v2-big-v11.mp3"_s), file));
        // QFile::copy takes over the permissions, so a read-only fixture would give a copy that
        // cannot be written.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const qint64 size = QFileInfo(file).size();
        TagInfo tag;
        QVERIFY(ReadTag(file, tag));
        // The track goes back in through the comment argument, as WriteTag has no parameter for
        // it.
        QVERIFY(WriteTag(file, tag.Artist, u"New"_s, tag.Album, CommentWithTrack(u"new comment"_s, 7),
                         tag.Year, tag.Genre));
        QCOMPARE(QFileInfo(file).size(), size);
        TagInfo again;
        QVERIFY(ReadTag(file, again));
        QCOMPARE(CommentTrack(again.Comment), std::optional<quint8>(7));
        QCOMPARE(again.Comment.left(11), u"new comment"_s);
        // Compares the bytes before the tag with the fixture: only the last 128 may change.
        QCOMPARE(ReadWholeFile(file).left(int(size) - 128), ReadWholeFile(fixture(u"id3v2-big-v11.mp3"_s)).left(int(size) - 128));
    }

    void writeNeverTouchesAudioWithoutATag()
    {
        // "TAG" inside the last 128 bytes, but not at their start: audio, not a tag.
        const QString file = path(u"notag.mp3"_s);
        QByteArray data = QuietFrames(3);
        data.replace(data.size() - 100, 3, "TAG"); // inside the last frame's data
        writeBytes(file, data);
        QVERIFY(WriteTag(file, u"a"_s, u"t"_s, QString(), QString(), QString(), 2));
        const QByteArray bytes = ReadWholeFile(file);
        QCOMPARE(bytes.size(), data.size() + 128);
        QCOMPARE(bytes.left(data.size()), data);
    }

    void writeFailsCleanly()
    {
        const QString missing = path(u"missing-dir/none.mp3"_s);
        QVERIFY(!WriteTag(missing, u"a"_s, u"t"_s, QString(), QString(), QString(), 1));
        QVERIFY(!QFileInfo::exists(missing));
        const QString missingHere = path(u"none.mp3"_s);
        // The folder exists this time, so opening for writing could create the file; a failed
        // write must not leave one behind.
        QVERIFY(!WriteTag(missingHere, u"a"_s, u"t"_s, QString(), QString(), QString(), 1));
        QVERIFY(!QFileInfo::exists(missingHere));

        const QString folder = path(u"folder.mp3"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!WriteTag(folder, u"a"_s, u"t"_s, QString(), QString(), QString(), 1));
        TagInfo tag;
        QVERIFY(!ReadTag(folder, tag));
        QCOMPARE(GetTagGenre(folder), std::nullopt);

        const QString readOnly = path(u"readonly.mp3"_s);
        const QByteArray data = QByteArray(300, 'r') + Id3v1("old", 4);
        writeBytes(readOnly, data);
        // Taking away the write permission makes WriteTag fail, and the bytes and the tag must be
        // as before.
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(!WriteTag(readOnly, u"a"_s, u"t"_s, QString(), QString(), QString(), 1));
        QCOMPARE(ReadWholeFile(readOnly), data);
        QVERIFY(ReadTag(readOnly, tag)); // reading still works
        QCOMPARE(tag.Genre, quint8(4));
        QVERIFY(!WriteTag(QString(), u"a"_s, u"t"_s, QString(), QString(), QString(), 1));
    }

    void dotNamesAreOrdinaryFiles()
    {
        // The leading dot hides the file on Unix but must not affect reading or writing.
        const QString file = path(u".hidden.mp3"_s);
        writeBytes(file, QuietFrames(2));
        QVERIFY(WriteTag(file, u"a"_s, u"t"_s, QString(), QString(), QString(), 9));
        QCOMPARE(GetTagGenre(file), std::optional<quint8>(9));
    }

    void latin1Conversion()
    {
        QCOMPARE(TextToLatin1(u"\u00e9\u00ff"_s), QByteArray("\xE9\xFF"));
        QCOMPARE(TextToLatin1(u"a\U0001F3B5b"_s), QByteArray("a?b"));
        // The euro sign sits in Windows-1252 but not in Latin-1, so it is replaced.
        QCOMPARE(TextToLatin1(u"\u20ac"_s), QByteArray("?"));
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        // All 256 bytes, zero among them, come back unchanged, so a field can be read and written
        // again without loss.
        QCOMPARE(TextToLatin1(Latin1ToText(all)), all);
        QVERIFY(IsLatin1Text(u"Caf\u00e9"_s));
        QVERIFY(!IsLatin1Text(u"\u20ac"_s));
    }

    void commentTrackHelpers()
    {
        // 28 characters of text, a zero and the track make 30. Longer text is cut to 28 to leave
        // room.
        QCOMPARE(CommentWithTrack(u"abc"_s, 12).size(), 30);
        QCOMPARE(CommentTrack(CommentWithTrack(u"abc"_s, 12)), std::optional<quint8>(12));
        QCOMPARE(CommentWithTrack(QString(40, u'x'), 3).left(28), QString(28, u'x'));
        // Position 28 has to be zero; blanks there mean plain text. A zero followed by track 0
        // counts as no track.
        QCOMPARE(CommentTrack(QString(30, u' ')), std::nullopt);
        QCOMPARE(CommentTrack(QString(28, u' ') + QChar(u'\0') + QChar(u'\0')), std::nullopt);
    }

    // --- The tag editor's rules ---------------------------------------

    void tagFieldTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addRow("spaces around") << u"  Song   "_s << u"Song"_s;
        QTest::addRow("zero bytes after") << u"Song"_s + QString(26, QChar(u'\0')) << u"Song"_s;
        QTest::addRow("spaces then zeros") << u"Song  "_s + QString(3, QChar(u'\0')) << u"Song"_s;
        // The first zero ends the text. The _s literal keeps its full length of 3, so B is really
        // in the field.
        QTest::addRow("text after a zero") << u"A\0B"_s << u"A"_s;
        QTest::addRow("inner spaces stay") << u" A  B "_s << u"A  B"_s;
        // The track stands behind a zero, so the same rule keeps it out of the shown text.
        QTest::addRow("v1.1 comment") << CommentWithTrack(u"Nice"_s, 7) << u"Nice"_s;
        QTest::addRow("empty") << QString(30, u' ') << QString();
    }

    void tagFieldTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QCOMPARE(TagFieldText(field), shown);
    }

    void genreWrittenBySave()
    {
        // The chosen genre comes first, then the one already in the file, then 255 for none.
        QCOMPARE(GenreToWrite(17, std::optional<quint8>(200)), quint8(17));
        QCOMPARE(GenreToWrite(0, std::nullopt), quint8(0)); // "Blues" when chosen
        // 200 has no name, so a save without a choice must keep the byte rather than lose it.
        QCOMPARE(GenreToWrite(std::nullopt, std::optional<quint8>(200)), quint8(200));
        QCOMPARE(GenreToWrite(std::nullopt, std::optional<quint8>(0)), quint8(0));
        QCOMPARE(GenreToWrite(std::nullopt, std::nullopt), quint8(255)); // no tag: no genre
    }

    void commentWrittenBySave()
    {
        // No track: as typed.
        QCOMPARE(CommentToWrite(u"Hello"_s, std::nullopt), u"Hello"_s);
        // A track and room for it: kept.
        const QString kept = CommentToWrite(u"Hello"_s, 9);
        // The kept track is seen through CommentTrack, while TagFieldText still gives the typed
        // text alone.
        QCOMPARE(CommentTrack(kept), std::optional<quint8>(9));
        QCOMPARE(TagFieldText(kept), u"Hello"_s);
        // 28 is the longest comment that leaves room for the zero and the track; the next check
        // uses 29.
        QCOMPARE(CommentTrack(CommentToWrite(QString(28, u'c'), 9)), std::optional<quint8>(9));
        // A comment that takes the room: the track goes.
        QCOMPARE(CommentToWrite(QString(29, u'c'), 9), QString(29, u'c'));
        // A character without a Latin-1 form counts as the one byte it becomes.
        const QString emoji = QString(26, u'e') + u"\U0001F600"_s; // 28 units, 27 bytes
        QCOMPARE(CommentTrack(CommentToWrite(emoji, 4)), std::optional<quint8>(4));
    }
};

QTEST_GUILESS_MAIN(tst_mp3)
#include "tst_mp3.moc"
