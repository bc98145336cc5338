/*
 * Tests the editing of ID3v2 and ID3v1 tags in MP3 files, at three levels: edits made in memory,
 * saves to files on disk, and runs of the command-line program. The helpers at the top build a tag
 * of a chosen version around the fixture's audio, and most tests then edit it, read it back and
 * check that the audio and the untouched frames kept their bytes. The save tests add trouble from
 * outside: full disks, read-only files, hard links and kills in the middle of an edit. The last
 * tests compare results with ffprobe, mutagen and TagLib, and skip when too few of them answer.
 */
#include "core/pathbytes.h"
#include "core/savefile.h"
#include "core/writefault.h"
#include "mp3/id3v2tag.h"
#include "mp3/id3v2write.h"
#include "mp3/moduletag.h"
#include "mp3/songtags.h"
#include "mp3/tagedit.h"
#include "mp3/tagsave.h"
#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/id3v2builder.h"
#include "support/mpegbuilder.h"
#include "support/testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace id3test;

namespace {

QByteArray Audio()
{
    return fixtureBytes(u"m1-l3-cbr-joint.mp3"_s);
}

/** Picture data without 0xFF bytes, so that unsynchronisation leaves its frame as it is. */
QByteArray Picture(int size)
{
    // The values run from 0 to 250 and start over, so byte 250 is 0xFA and byte 251 is 0 again.
    // Searches for these frames as they were built hold even in unsynchronised tags because of
    // this.
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i % 251);
    return data;
}

// Gives cover art in the layout of the tag version. v2.2 has three-letter frame ids and a
// three-letter image format, later versions a MIME type ended by a zero byte. The explicit lengths
// (6 and 14) keep the zero bytes inside the literals, where a plain C string would end at the
// first one.
QByteArray ApicFrame(int major, int size)
{
    if (major == 2)
        return Frame(2, "PIC", QByteArray("\0JPG\x03\0", 6) + Picture(size));
    return Frame(major, "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + Picture(size));
}

/** A tag as taggers write it: title, artist, genre, cover art, track, a private frame, padding. */
QByteArray TaggedFile(int major, int padding, quint8 flags = 0, bool appended = false)
{
    // The frames are joined first, then unsynchronised where the flags ask for it, and the
    // extended header goes in front last. The title must stay the first frame, since the v2.4
    // branch below replaces it at position 0.
    QByteArray frames;
    if (major == 2) {
        frames = TextFrame(2, "TT2", "Old title") + TextFrame(2, "TP1", "Old artist") + ApicFrame(2, 3000)
                 + TextFrame(2, "TCO", "(17)") + TextFrame(2, "TRK", "3");
    } else {
        // The title is stored as UTF-16, so its byte order mark 0xFF 0xFE gives unsynchronisation
        // something to change.
        frames = TextFrame(major, "TIT2", Utf16Bom(u"Old title"_s), 1) + TextFrame(major, "TPE1", "Old artist")
                 + ApicFrame(major, 3000) + TextFrame(major, "TCON", "(17)") + TextFrame(major, "TRCK", "3/9")
                 + Frame(major, "PRIV", "owner\0data") + CommFrame(major, "iTunNORM", " 0000");
    }
    if ((flags & 0x80) && major < 4) {
        frames = Unsynchronised(frames); // the whole tag
    } else if (flags & 0x80) {
        // v2.4: each frame on its own, its size counting the bytes as stored.
        const QByteArray title = TextFrame(4, "TIT2", Utf16Bom(u"Old title"_s), 1);
        // mid(10) drops the ten-byte frame header, so that only the data is unsynchronised and a
        // new header counts its longer size. The frame flag 0x0002 marks the frame as
        // unsynchronised in v2.4.
        frames.replace(0, title.size(), Frame(4, "TIT2", Unsynchronised(title.mid(10)), 0x0002));
    }
    QByteArray extended;
    // The versions count the size differently: in v2.3 it leaves out its own four bytes, so 6
    // means 10 bytes in all, while in v2.4 it includes them, so 6 means 4 + 2 bytes.
    if (flags & 0x40)
        extended = major == 3 ? Plain(6) + QByteArray(6, '\0') : Syncsafe(6) + QByteArray("\x01\x00", 2);
    // A tag with a footer may not have padding, so an appended tag gets none whatever the caller
    // passes.
    const QByteArray tag = Tag(major, extended + frames, appended ? 0 : padding, flags, appended);
    if (appended)
        return Audio() + tag + mpegtest::Id3v1Block(17, ' ', "v1");
    return tag + Audio();
}

// Values for one edit, in the order that NewFields() fills them.
struct Fields {
    QString title, artist, album, year, comment, genre;
};

// Sets all six fields of the edit, which is not the same as leaving one unassigned: a null string
// here asks for that frame to be removed, as the clearing tests below show. A test that wants to
// leave fields alone fills an Id3v2Edit itself.
Id3v2Edit EditOf(const Fields& f)
{
    Id3v2Edit edit;
    edit.title = f.title;
    edit.artist = f.artist;
    edit.album = f.album;
    edit.year = f.year;
    edit.comment = f.comment;
    edit.genre = f.genre;
    return edit;
}

// Values chosen to strain the writer: the title has 45 characters, more than the 30 that ID3v1
// holds, and both title and artist have characters outside Latin-1.
Fields NewFields()
{
    return {u"Ünïcode title ✓ longer than thirty characters"_s, u"Bjørk & 日本"_s, u"Album"_s, u"2024-05-06"_s,
            u"A comment"_s, u"Jazz"_s};
}

/** Where the audio (the fixture's bytes) lies in a file, or -1. */
qsizetype AudioAt(const QByteArray& file)
{
    // The search needs the whole fixture in one piece, so a comparison with an expected position
    // also proves that no audio byte was changed, lost or moved apart.
    return file.indexOf(Audio());
}

QString Which(const QString& name)
{
    // Empty when the program is not in the PATH.
    return QStandardPaths::findExecutable(name);
}

/** Runs a program and gives its standard output (UTF-8); empty when it failed. */
QString Output(const QString& program, const QStringList& args)
{
    // A program that can't be started, runs for over a minute or exits with another code than 0
    // gives a null string. Callers take an empty answer as a program that can't be asked.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data, if there is one. All tests share one temporary directory, deleted with the object, so
// a file name used again by the next row refers to what the last row left there.
class tst_tagsave : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Runs before every test and every data row, so a write fault set by one test can't reach the
    // next, even when that test stopped early at a failed check.
    void init() { SetWriteFaultForTests({}); }

    // --- The writer -------------------------------------------------------

    void editRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        // True where the tag has no padding to take the longer values and has to become bigger.
        QTest::addColumn<bool>("grows");
        QTest::addRow("v2.2") << TaggedFile(2, 2048) << false;
        QTest::addRow("v2.3") << TaggedFile(3, 2048) << false;
        QTest::addRow("v2.4") << TaggedFile(4, 2048) << false;
        QTest::addRow("v2.3 without padding") << TaggedFile(3, 0) << true;
        QTest::addRow("v2.3 unsynchronised") << TaggedFile(3, 2048, 0x80) << false;
        QTest::addRow("v2.4 unsynchronised") << TaggedFile(4, 2048, 0x80) << false;
        QTest::addRow("v2.3 extended header") << TaggedFile(3, 2048, 0x40) << false;
        QTest::addRow("v2.4 extended header") << TaggedFile(4, 2048, 0x40) << false;
        QTest::addRow("v2.4 appended with footer") << TaggedFile(4, 0, 0, true) << true;
    }

    // Works in memory only: it cuts the tag out of the file, edits it, puts the result in the same
    // place and reads the whole again. No file is written, so a failure here points to the tag
    // writer and not to saving.
    void editRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, grows);
        const std::optional<Id3v2Tag> before = ReadId3v2Tag(file);
        QVERIFY(before);
        const Fields f = NewFields();
        // The offset is 0 for a tag at the start and the length of the audio for the appended one,
        // so the same cut serves both.
        const QByteArray oldTag = file.mid(before->offset, before->size);
        const QByteArray newTag = EditedId3v2Tag(oldTag, EditOf(f));
        QVERIFY(!newTag.isEmpty());
        // With padding, the new frames must use it up and leave the tag's size exactly as it was.
        // That is what lets the audio stay where it is.
        QCOMPARE(newTag.size() == oldTag.size(), !grows);
        // Four bytes: "ID3" and the major version.
        QCOMPARE(newTag.left(4), oldTag.left(4)); // the version stays
        const QByteArray after = file.left(before->offset) + newTag + file.mid(before->offset + before->size);
        const std::optional<Id3v2Tag> read = ReadId3v2Tag(after);
        QVERIFY(read);
        QCOMPARE(read->major, before->major);
        QCOMPARE(read->appended, before->appended);
        QCOMPARE(read->title, f.title);
        QCOMPARE(read->artist, f.artist);
        QCOMPARE(read->year, f.year);
        // The tag gives the genre frame's text as stored, which may be a number in brackets, so it
        // is turned into a name before comparing.
        QCOMPARE(GenreFromTcon(read->genre), f.genre);
        if (before->major > 2) {
            QCOMPARE(read->album, f.album);
            QCOMPARE(read->comment, f.comment);
        }
        QCOMPARE(read->track, before->track); // untouched fields stay
        // Every other frame keeps its bytes; the audio stays where it was relative to the tag.
        QVERIFY(after.contains(ApicFrame(before->major, 3000)));
        // TaggedFile() puts these two frames only into v2.3 and v2.4 tags.
        if (before->major > 2) {
            QVERIFY(after.contains(Frame(before->major, "PRIV", "owner\0data")));
            QVERIFY(after.contains(CommFrame(before->major, "iTunNORM", " 0000")));
        }
        // An appended tag leaves the audio at the start of the file; otherwise the audio begins
        // right where the new tag ends.
        QCOMPARE(AudioAt(after), before->appended ? 0 : qsizetype(newTag.size()));
        // Editing again with the same values changes nothing.
        QCOMPARE(EditedId3v2Tag(newTag, EditOf(f)), newTag);
    }

    // Sets a single field and compares frame by frame, so that a writer that rebuilds or reorders
    // the others would be caught, even if their values still read the same.
    void anEditOfOneFieldLeavesTheOthersByteForByte()
    {
        const QByteArray file = TaggedFile(3, 1024);
        const std::optional<Id3v2Tag> before = ReadId3v2Tag(file);
        Id3v2Edit edit;
        edit.album = u"Only the album"_s;
        const QByteArray tag = EditedId3v2Tag(file.left(before->size), edit);
        const std::optional<Id3v2Tag> after = ReadId3v2Tag(tag);
        // The old frames must keep their order for the loop below, which pairs them by index.
        QCOMPARE(after->frames.size(), before->frames.size() + 1); // a TALB added at the end
        for (qsizetype i = 0; i < before->frames.size(); ++i)
            QCOMPARE(tag.mid(after->frames[i].offset, after->frames[i].size),
                     file.mid(before->frames[i].offset, before->frames[i].size));
        QCOMPARE(after->album, u"Only the album"_s);
        // A field cleared loses its frame, and the shown value falls back to ID3v1.
        Id3v2Edit clear;
        // Assigning a null string marks the field as one to clear; a field never assigned is left
        // as it is.
        clear.title = QString();
        QVERIFY(ReadId3v2Tag(EditedId3v2Tag(file.left(before->size), clear))->title.isEmpty());
    }

    void anUnsynchronisedTagIsWrittenWithoutIt()
    {
        // Even one without frames (the flag alone): the frames written are plain.
        const QByteArray empty = Tag(3, {}, 0, 0x80);
        Id3v2Edit edit;
        // v2.3 text is Latin-1 or UTF-16, and this character is not in Latin-1, so the frame must
        // hold 0xFF bytes. If the header's flag stayed on while the frames are written plain, a
        // reader would undo an encoding that was never applied.
        edit.artist = u"\uFFFD"_s; // UTF-16, with its 0xFF 0xFE mark
        const QByteArray tag = EditedId3v2Tag(empty, edit);
        // Byte 5 of the tag header holds the flags, and 0x80 is unsynchronisation.
        QCOMPARE(quint8(tag[5]) & 0x80, 0);
        QCOMPARE(ReadId3v2Tag(tag)->artist, u"\uFFFD"_s);
        QCOMPARE(EditedId3v2Tag(tag, edit), tag);
    }

    void aDamagedExtendedHeaderIsDropped()
    {
        // Its size reads as more than the tag holds: the tag is written without it, the frames readable.
        const QByteArray damaged = Tag(4, "TIT2" + Syncsafe(8) + QByteArray(2, '\0') + QByteArray("\0Abc", 4), 0, 0x40 | 0x0E);
        Id3v2Edit edit;
        edit.title = u"New"_s;
        const QByteArray tag = EditedId3v2Tag(damaged, edit);
        // Both the extended header bit and the undefined bits 0x0E must be gone, not just the one
        // that caused the trouble.
        QCOMPARE(quint8(tag[5]), quint8(0));
        QCOMPARE(ReadId3v2Tag(tag)->title, u"New"_s);
        QCOMPARE(EditedId3v2Tag(tag, edit), tag);
        // One whose size points past the tag's end, in an unsynchronised v2.3 tag.
        const QByteArray past = QByteArray("ID3\x03\x00\xC0", 6) + Syncsafe(7) + Plain(0x30) + QByteArray(3, '\0');
        const QByteArray rewritten = EditedId3v2Tag(past, edit);
        QCOMPARE(ReadId3v2Tag(rewritten)->title, u"New"_s);
        // A sound one stays.
        const QByteArray sound = TaggedFile(4, 100, 0x40);
        // The new title is shorter than the old one and there is padding, so nothing forces the
        // writer to touch the header.
        const QByteArray kept = EditedId3v2Tag(sound.left(ReadId3v2Tag(sound)->size), edit);
        QCOMPARE(kept.mid(5, 1), sound.mid(5, 1));
        // The six bytes after the ten-byte tag header are the whole extended header that
        // TaggedFile() builds for v2.4.
        QCOMPARE(kept.mid(10, 6), sound.mid(10, 6));
    }

    void anUnsynchronisedCommentKeepsItsLanguage()
    {
        // v2.4, the frame unsynchronised: the UTF-16 marks are stored as 0xFF 0x00 0xFE.
        const QByteArray data = QByteArray("\x01" "deu", 4) + Utf16Bom(QString()) + QByteArray(2, '\0') + Utf16Bom(u"alt"_s);
        const QByteArray comm = Frame(4, "COMM", Unsynchronised(data), 0x0002);
        QCOMPARE(ReadId3v2Tag(Tag(4, comm, 50))->comment, u"alt"_s);
        Id3v2Edit edit;
        edit.comment = u"neu"_s;
        const QByteArray tag = EditedId3v2Tag(Tag(4, comm, 50), edit);
        QCOMPARE(ReadId3v2Tag(tag)->comment, u"neu"_s);
        // Eight bytes: one for the encoding, three for the language, one zero that ends the empty
        // description, three for the text.
        QVERIFY(tag.contains(QByteArray("\x03" "deu\0neu", 8))); // its language, no description, UTF-8
        QCOMPARE(EditedId3v2Tag(tag, edit), tag);
    }

    void aClearedCommentLeavesNoneToShow()
    {
        // A frame of an unknown text encoding is not the comment; clearing removes every
        // comment without a description, and keeps those with one.
        const QByteArray tag = Tag(3, Frame(3, "COMM", "\x20" "eng\0bad") + CommFrame(3, "", "first")
                                          + CommFrame(3, "", "second") + CommFrame(3, "iTunNORM", " 0000"), 10);
        // The frame with encoding 0x20 comes first in the tag but is passed over, so the first
        // readable comment without a description is shown.
        QCOMPARE(ReadId3v2Tag(tag)->comment, u"first"_s);
        Id3v2Edit edit;
        // Were only the first comment removed, "second" would come up in its place and the field
        // would not look cleared.
        edit.comment = QString();
        const QByteArray cleared = EditedId3v2Tag(tag, edit);
        QCOMPARE(ReadId3v2Tag(cleared)->comment, QString());
        QVERIFY(cleared.contains(CommFrame(3, "iTunNORM", " 0000")));
        QVERIFY(cleared.contains(Frame(3, "COMM", "\x20" "eng\0bad")));
    }

    void textEncodingsWritten_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("text");
        // The encoding byte at the start of a text frame: 0 is Latin-1, 1 is UTF-16 with a byte
        // order mark, 3 is UTF-8, which exists from v2.4 on.
        QTest::addColumn<int>("encoding");
        QTest::addRow("v2.4 UTF-8") << 4 << u"日本"_s << 3;
        QTest::addRow("v2.4 Latin-1 text still UTF-8") << 4 << u"abc"_s << 3;
        QTest::addRow("v2.3 Latin-1") << 3 << u"Café"_s << 0;
        QTest::addRow("v2.3 UTF-16") << 3 << u"日本"_s << 1;
        QTest::addRow("v2.2 UTF-16") << 2 << u"日本"_s << 1;
    }

    void textEncodingsWritten()
    {
        QFETCH(int, major);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        const QByteArray data = Id3v2TextData(major, text);
        QCOMPARE(int(data[0]), encoding);
        // Reading back splits off the encoding byte and must give exactly one value, so a stray
        // terminator that reads as a second, empty value would fail too.
        QCOMPARE(Id3v2TextValues(quint8(data[0]), QByteArrayView(data).sliced(1)), QStringList{text});
    }

    // --- Saving a file ------------------------------------------------------

    void saveChangesOnlyTheTags()
    {
        const QString file = path(u"save.mp3"_s);
        const QByteArray before = TaggedFile(3, 512) + mpegtest::Id3v1Block(17, ' ', "v1 title");
        writeBytes(file, before);
        const TagSaveResult r = SaveSongTags(file, TagBlock(u"A"_s, u"T"_s, u"B"_s, u"C"_s, u"2024"_s, 8), EditOf(NewFields()));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        const QByteArray after = ReadWholeFile(file);
        QCOMPARE(after.size(), before.size()); // within the padding
        // The size taken from the old file also fits the new one, because the check above has
        // shown that the file did not change its length.
        const qint64 tagSize = ReadId3v2Tag(before)->size;
        // Leaves out the ID3v2 tag in front and the 128 bytes of ID3v1 at the end, which are the
        // two parts allowed to change.
        QCOMPARE(after.mid(tagSize, after.size() - tagSize - 128), before.mid(tagSize, before.size() - tagSize - 128));
        QCOMPARE(after.right(128), TagBlock(u"A"_s, u"T"_s, u"B"_s, u"C"_s, u"2024"_s, 8));
        // A file without ID3v2 gets none.
        const QString plain = path(u"plain.mp3"_s);
        writeBytes(plain, Audio());
        QVERIFY(SaveSongTags(plain, TagBlock(u"A"_s, u"T"_s, {}, {}, {}, 1), EditOf(NewFields())).ok());
        // The edit has values for all fields, yet the file grows by the ID3v1 block alone: an
        // ID3v2 tag is edited where there is one, not created.
        QCOMPARE(ReadWholeFile(plain), Audio() + TagBlock(u"A"_s, u"T"_s, {}, {}, {}, 1));
    }

    void notMp3FilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addRow("empty file") << QByteArray();
        QTest::addRow("text") << QByteArray("Dear diary,\nnot a song.\n");
        // No byte of this file is 0xFF, so no MPEG frame header can be found anywhere in it.
        QByteArray wav = "RIFF" + Plain(0, 4) + "WAVEfmt " + QByteArray("\x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0", 20)
                         + "data" + QByteArray("\x40\x1F\0\0", 4) + QByteArray(8000, '\0');
        QTest::addRow("WAV named .mp3") << wav;
        // A valid tag is not enough to pass as an MP3 file; there has to be audio too.
        QTest::addRow("ID3v2 tag without audio") << Tag(3, TextFrame(3, "TIT2", "x"), 100);
    }

    // Tries the three ways to write a tag one after the other on the same file: SaveSongTags(),
    // WriteTag() and the command line. The comparison at the end covers all of them.
    void notMp3FilesAreRefused()
    {
        QFETCH(QByteArray, data);
        const QString file = path(u"not.mp3"_s);
        writeBytes(file, data);
        QCOMPARE(SaveSongTags(file, TagBlock(u"A"_s, u"T"_s, {}, {}, {}, 1), {}).failure, TagSaveFailure::NotMpeg);
        QVERIFY(!WriteTag(file, u"A"_s, u"T"_s, {}, {}, {}, 1));
        const CliRun r = runCli({u"tag"_s, file, u"--title"_s, u"x"_s});
        QCOMPARE(r.code, 2);
        // One line of error output, so the reason is given once and nothing else is printed with
        // it.
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains(u"not an MP3 file"_s), qPrintable(r.err));
        QCOMPARE(ReadWholeFile(file), data);
    }

    void aFullDiskNamesItsReason()
    {
        const QString file = path(u"full.mp3"_s);
        // Without padding the longer values can't be written into the room the old tag has.
        const QByteArray before = TaggedFile(3, 0);
        writeBytes(file, before);
        SetWriteFaultForTests({WriteFaultKind::DiskFull, 1, 100});
        const TagSaveResult r = SaveSongTags(file, TagBlock(u"A"_s, u"T"_s, {}, {}, {}, 1), EditOf(NewFields()));
        QCOMPARE(r.failure, TagSaveFailure::System);
        QCOMPARE(r.reason, u"No space left on device"_s);
        QCOMPARE(ReadWholeFile(file), before);
        // The temporary files have hidden names, so they are listed only with QDir::Hidden. None
        // may stay behind after a failed save.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(u".songhound-"_s), QStringList());
    }

    // A real full disk (a small file system mounted for the test, where the user may mount one).
    void aRealFullDiskNamesItsReason()
    {
        const QString mount = path(u"small"_s);
        QVERIFY(QDir().mkpath(mount));
        QProcess m;
        m.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"tmpfs"_s, mount});
        if (::geteuid() != 0 || !m.waitForFinished() || m.exitCode() != 0)
            QSKIP("no file system of our own to fill (needs mount)");
        // Set up only once the mount has worked, and run on every way out, failed checks included,
        // since those return from the function. The QFile below is declared later and so is
        // destroyed first, which leaves no open file to keep the file system busy.
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {mount}); });
        const QString song = mount + u"/song.mp3"_s;
        // The tag has no padding and over 100,000 bytes of picture, so a longer title makes it
        // grow, and a second copy of the song can't fit in the few KiB left free below.
        const QByteArray before = Tag(3, TextFrame(3, "TIT2", "T") + Frame(3, "APIC", Picture(100000)), 0) + Audio();
        writeBytes(song, before);
        // Fill what is left but a few KiB.
        QFile fill(mount + u"/fill"_s);
        QVERIFY(fill.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // QFile buffers what it is given, so the flush is needed for the full disk to show in the
        // block that hit it.
        while (fill.write(block) == block.size() && fill.flush()) {
        }
        fill.close();
        // Gives back 8 KiB, enough to begin a write but not to finish one. The lower limit of 0
        // covers a fill file smaller than that.
        fill.resize(std::max<qint64>(0, fill.size() - 8192));
        const CliRun r = runCli({u"tag"_s, song, u"--title"_s, u"Full"_s});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(u"No space left on device"_s), qPrintable(r.err));
        QCOMPARE(ReadWholeFile(song), before);
        // A list too big for the room left.
        const QString music = path(u"music"_s);
        // Each file name has at least 95 characters, so 300 of them come to over 28,000 bytes
        // against the 8 KiB free. The folders lie outside the small file system and take none of
        // its room.
        for (int i = 0; i < 300; ++i) {
            const QString folder = music + u"/a folder with a long name "_s + QString::number(i);
            QVERIFY(QDir().mkpath(folder));
            writeBytes(folder + u"/a song with a long name that fills a list quickly "_s + QString(40, u'x') + QString::number(i) + u".mp3"_s, "x");
        }
        for (const char* kind : {"--text", "--html"}) {
            const CliRun list = runCli({u"list"_s, QString::fromLatin1(kind), u"big"_s, u"--out"_s, mount, music});
            QCOMPARE(list.code, 2);
            QVERIFY2(list.err.contains(u"No space left on device"_s), qPrintable(list.err));
        }
    }

    // Root may write to such a file in spite of its mode, so when run as root this passes only if
    // the program looks at the permissions itself.
    void readOnlyFilesAreRefused()
    {
        const QString file = path(u"ro.mp3"_s);
        const QByteArray before = TaggedFile(4, 100);
        writeBytes(file, before);
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        const CliRun r = runCli({u"tag"_s, file, u"--title"_s, u"x"_s});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(u"read-only"_s), qPrintable(r.err));
        QCOMPARE(ReadWholeFile(file), before);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    void modeOwnerAndAttributesAreKept()
    {
        const QString file = path(u"mode.mp3"_s);
        // No padding, so the save has to make the file longer; a new file put in place of the old
        // one would start with a mode, owner and attributes of its own.
        writeBytes(file, TaggedFile(3, 0));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        const bool root = ::geteuid() == 0;
        // Giving a file to another user takes root, so the owner is checked only then.
        if (root)
            QVERIFY(::chown(QFile::encodeName(file).constData(), 1234, 4321) == 0);
        // Not every file system takes user attributes; where setting one fails, the check below is
        // left out.
        const bool xattrs = ::setxattr(QFile::encodeName(file).constData(), "user.songhound", "kept", 4, 0) == 0;
        QVERIFY(SaveSongTags(file, TagBlock(u"A"_s, u"T"_s, {}, {}, {}, 1), EditOf(NewFields())).ok());
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        // The mask drops the file type, which st_mode holds as well, and keeps the permission and
        // set-id bits.
        QCOMPARE(int(st.st_mode & 07777), 0640);
        if (root) {
            QCOMPARE(int(st.st_uid), 1234);
            QCOMPARE(int(st.st_gid), 4321);
        }
        if (xattrs) {
            // Zero-filled, because the attribute is stored as four bytes without a terminator and
            // is read as a C string below.
            char value[16] = {};
            QCOMPARE(::getxattr(QFile::encodeName(file).constData(), "user.songhound", value, sizeof value), ssize_t(4));
            QCOMPARE(QByteArray(value), QByteArray("kept"));
        }
        QCOMPARE(ReadId3v2Tag(file)->title, NewFields().title);
    }

    void hardLinksSeeTheEdit_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addRow("the tag grows") << 0;
        QTest::addRow("within the padding") << 2048;
    }

    void hardLinksSeeTheEdit()
    {
        QFETCH(int, padding);
        const QString file = path(u"linked.mp3"_s);
        const QString other = path(u"other-name.mp3"_s);
        // Both names are left over from the row before, and link() fails when the new name exists.
        QFile::remove(file);
        QFile::remove(other);
        writeBytes(file, TaggedFile(3, padding) + mpegtest::Id3v1Block(17, ' ', "v1"));
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
        const CliRun r = runCli({u"tag"_s, file, u"--title"_s, u"Linked title"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadId3v2Tag(other)->title, u"Linked title"_s);
        QCOMPARE(ReadWholeFile(other), ReadWholeFile(file));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        // Both names must still mean the same file. A save that renamed a new file over the song
        // would leave it with one link and the other name with the old contents.
        QCOMPARE(int(st.st_nlink), 2);
        QCOMPARE(AudioAt(ReadWholeFile(other)), qsizetype(ReadId3v2Tag(other)->size));
        TagInfo v1;
        QVERIFY(ReadTag(other, v1));
        QCOMPARE(TagFieldText(v1.Title), u"Linked title"_s);
        // Tag, audio and ID3v1 block make up the whole length, so no remains of the old contents
        // follow them.
        QCOMPARE(ReadWholeFile(other).size(), ReadId3v2Tag(other)->size + Audio().size() + 128);
    }

    // A kill at any moment of an edit leaves the old file or the new one.
    void killedEditsLeaveOldOrNew()
    {
        const QString file = path(u"killed.mp3"_s);
        // Four MiB of picture in a tag without padding make an edit long enough for kills to land
        // inside it.
        const QByteArray art = Picture(4 << 20);
        const QByteArray original = Tag(3, TextFrame(3, "TIT2", "Title 0") + Frame(3, "APIC", art), 0) + Audio()
                                    + mpegtest::Id3v1Block(17, ' ', "Title 0");
        writeBytes(file, original);
        // How long one edit takes, so that the kills land all over it.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runCli({u"tag"_s, file, u"--title"_s, u"Title 0"_s}).code, 0);
        // In microseconds and at least 1000, so that even a very fast edit leaves a range of waits
        // to choose from.
        qint64 editMicros = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        QString previous = u"Title 0"_s;
        int killed = 0;
        for (int i = 1; i <= 100; ++i) {
            // Adds 0 to 6 letters, so the title's length goes up and down from one edit to the
            // next and the tag's needs change with it.
            const QString title = u"Title "_s + QString::number(i) + QString(i % 7, u'x');
            QProcess p;
            p.start(QStringLiteral(SH_CLI_PATH), {u"tag"_s, file, u"--title"_s, title});
            QVERIFY(p.waitForStarted());
            // A wait in milliseconds from 0 to one and a half times the edit: 20,000 us gives 0 to
            // 30 ms. The part beyond the edit's own time lets some runs finish.
            const int wait = QRandomGenerator::global()->bounded(int(editMicros * 3 / 2000) + 1);
            if (!p.waitForFinished(wait)) {
                ::kill(pid_t(p.processId()), SIGKILL);
                ++killed;
                QVERIFY(p.waitForFinished());
                // Edits slower than the first one (a busy machine) still get
                // kills late in them and runs that finish.
                editMicros += editMicros / 8;
            }
            const QByteArray now = ReadWholeFile(file);
            const std::optional<Id3v2Tag> tag = ReadId3v2Tag(now);
            QVERIFY(tag);
            QVERIFY2(tag->title == previous || tag->title == title, qPrintable(tag->title));
            TagInfo v1;
            QVERIFY(ReadTag(file, v1));
            // ID3v1 pads its title and holds 30 characters of it, hence the trimming and the cut.
            // Equal titles show that no kill came between the two tags.
            QCOMPARE(v1.Title.trimmed(), tag->title.left(30)); // both tags of one write
            QVERIFY(now.contains(art));
            QCOMPARE(AudioAt(now), qsizetype(tag->size));
            // Whichever title survived is the old one for the next edit, so a killed edit that
            // changed nothing doesn't make the next check fail.
            previous = tag->title;
        }
        // Only a mix of killed and finished edits shows anything about both outcomes.
        QVERIFY(killed > 0 && killed < 100);
        // The temporary file has no name while it is written: only a kill while it
        // is named, just before its rename over the song, leaves one (whole), and
        // the next save takes it over.
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(u".songhound-"_s).size() <= 1);
        // An edit left to finish must succeed after all the kills and clear away a temporary file
        // one of them may have left.
        QCOMPARE(runCli({u"tag"_s, file, u"--title"_s, u"Last"_s}).code, 0);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(u".songhound-"_s), QStringList());
        qInfo() << killed << "of 100 edits killed; one edit takes" << editMicros << "us";
    }

    // --- As other programs read the edit ----------------------------------

    void otherProgramsSeeTheEdit_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("title");
        const QString unicode = u"Neue Überschrift ✓ longer than thirty characters"_s;
        QTest::addRow("v2.3") << TaggedFile(3, 1024) << unicode;
        QTest::addRow("v2.4") << TaggedFile(4, 1024) << unicode;
        QTest::addRow("v2.3 grows") << TaggedFile(3, 0) << unicode;
        QTest::addRow("v2.3 unsynchronised") << TaggedFile(3, 1024, 0x80) << unicode;
        QTest::addRow("v2.4 unsynchronised") << TaggedFile(4, 1024, 0x80) << unicode;
        // ffprobe shows ID3v1 bytes as they are: a plain title there.
        QTest::addRow("ID3v1 only") << Audio() + mpegtest::Id3v1Block(17, ' ', "Old") << u"New title"_s;
    }

    void otherProgramsSeeTheEdit()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, title);
        const QString song = path(u"oracle.mp3"_s);
        writeBytes(song, file);
        // The file without ID3v2 gets a plain artist for the same reason as its plain title.
        const QString artist = ReadId3v2Tag(file) ? u"Ärzte"_s : u"Arzte"_s;
        const CliRun r = runCli({u"tag"_s, song, u"--title"_s, title, u"--genre"_s, u"Jazz"_s, u"--artist"_s, artist});
        QCOMPARE(r.code, 0);
        // Counts the programs that answered. Their checks run before the count is looked at, so a
        // wrong value fails the test even when it would be skipped for lack of the others.
        int checked = 0;
        // ffprobe
        if (const QString ffprobe = Which(u"ffprobe"_s); !ffprobe.isEmpty()) {
            const QString out = Output(ffprobe, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format_tags=title,genre,artist"_s,
                                                 u"-of"_s, u"default=nw=1"_s, song});
            QVERIFY2(out.contains(u"TAG:title="_s + title), qPrintable(out));
            QVERIFY2(out.contains(u"TAG:genre=Jazz"_s), qPrintable(out));
            QVERIFY2(out.contains(u"TAG:artist="_s + artist), qPrintable(out));
            ++checked;
        }
        // mutagen
        const QString python = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : Which(u"python3"_s);
        if (const QString out = Output(python, {QStringLiteral(SH_ORACLES_PY), song}); !out.isEmpty()) {
            const QStringList f = out.trimmed().split(u'\t');
            // mutagen reads an ID3v1 tag as its version 1.
            QCOMPARE(f.value(0), QString::number(ReadId3v2Tag(file) ? ReadId3v2Tag(file)->major : 1));
            {
                QCOMPARE(f.value(1), title);
                QCOMPARE(f.value(2), artist);
                QCOMPARE(f.value(6), u"Jazz"_s);
            }
            ++checked;
        }
#ifdef SH_TAGLIBREAD_PATH
        {
            // The reader prints the fields on one line, separated by tabs, and the ID3v2 version
            // on the next, 0 when there is no such tag.
            const QStringList lines = Output(QStringLiteral(SH_TAGLIBREAD_PATH), {song}).split(u'\n');
            const QStringList f = lines.value(0).split(u'\t');
            QCOMPARE(f.value(0), ReadId3v2Tag(file) ? title : title.left(30));
            QCOMPARE(f.value(1), artist);
            QCOMPARE(f.value(5), u"Jazz"_s);
            QCOMPARE(lines.value(1), QString::number(ReadId3v2Tag(file) ? ReadId3v2Tag(file)->major : 0));
            ++checked;
        }
#endif
        if (checked < 3)
            QSKIP("ffprobe, mutagen or TagLib missing (scripts/setup.sh installs them)");
    }

    // The Genre cell and the title agree with what other programs show.
    void readingAgreesWithOtherPrograms_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray a = Audio();
        // Builds a v2 file with the given title and genre around a picture of 100,000 bytes, so
        // the genre frame lies far behind the title.
        const auto tag = [&](int major, const QByteArray& tcon, const QByteArray& titleFrame) {
            return Tag(major, titleFrame + Frame(major, major == 2 ? "PIC" : "APIC", major == 2 ? QByteArray("\0JPG\x03\0", 6) + Picture(100000) : QByteArray("\0image/jpeg\0\x03\0", 14) + Picture(100000))
                                  + TextFrame(major, major == 2 ? "TCO" : "TCON", tcon), 4096) + a;
        };
        for (int major : {3, 4}) {
            const QByteArray id = "TIT2";
            // The first four are different ways to write the same genre, 17 being Rock in the
            // ID3v1 list: in brackets, bare, in brackets with a name after it, and as the name
            // alone.
            for (const char* tcon : {"(17)", "17", "(17)Rock", "Rock", "(9)", "Synthpop", "(131)"}) {
                QTest::addRow("v2.%d TCON %s latin-1", major, tcon) << tag(major, tcon, TextFrame(major, id, "Plain title"));
            }
            QTest::addRow("v2.%d UTF-16 title", major) << tag(major, "(13)", TextFrame(major, id, Utf16Bom(u"Ünï ✓"_s), 1));
        }
        QTest::addRow("v2.4 UTF-8 title") << tag(4, "Jazz", TextFrame(4, "TIT2", "Gr\xC3\xBC\xC3\x9F", 3));
        // Unsynchronisation puts a zero byte between 0xFF and 0xFE, so a reader that ignores the
        // flag shows another title.
        QTest::addRow("v2.3 unsynchronised") << Tag(3, Unsynchronised(TextFrame(3, "TIT2", "\xFF\xFE" "unsync") + TextFrame(3, "TCON", "(17)")), 100, 0x80) + a;
        QTest::addRow("v2.3 extended header") << Tag(3, Plain(6) + QByteArray(6, '\0') + TextFrame(3, "TIT2", "Ext") + TextFrame(3, "TCON", "(8)"), 100, 0x40) + a;
        QTest::addRow("both tags differ") << tag(3, "(8)", TextFrame(3, "TIT2", "v2 title")) + mpegtest::Id3v1Block(17, ' ', "v1 title");
        QTest::addRow("ID3v1 only") << a + mpegtest::Id3v1Block(17, ' ', "v1 title");
        // A number past the 80 genres (0 to 79) of the original ID3v1 list.
        QTest::addRow("ID3v1 extended genre") << a + mpegtest::Id3v1Block(140, ' ', "v1 title");
    }

    // Collects the title and genre each program shows and requires ours to be the answer of more
    // than half of them, since the programs don't have to agree among themselves.
    void readingAgreesWithOtherPrograms()
    {
        QFETCH(QByteArray, file);
        const QString song = path(u"agree.mp3"_s);
        writeBytes(song, file);
        const ShownFields ours = FieldsAsShown(ReadSongTags(song));
        QStringList titles, genres;
        if (const QString ffprobe = Which(u"ffprobe"_s); !ffprobe.isEmpty()) {
            const QString out = Output(ffprobe, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format_tags=title,genre"_s, u"-of"_s,
                                                 u"default=nw=1"_s, song});
            QString title, genre;
            for (const QString& line : out.split(u'\n')) {
                // Both prefixes are ten characters long, hence mid(10). A field that ffprobe
                // doesn't print stays empty and still counts as its answer.
                if (line.startsWith(u"TAG:title="))
                    title = line.mid(10);
                if (line.startsWith(u"TAG:genre="))
                    genre = line.mid(10);
            }
            titles << title;
            genres << genre;
        }
#ifdef SH_TAGLIBREAD_PATH
        {
            const QStringList f = Output(QStringLiteral(SH_TAGLIBREAD_PATH), {song}).split(u'\n').value(0).split(u'\t');
            titles << f.value(0);
            genres << f.value(5);
        }
#endif
        const QString python = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : Which(u"python3"_s);
        if (const QString out = Output(python, {QStringLiteral(SH_ORACLES_PY), song}); !out.isEmpty()) {
            const QStringList f = out.trimmed().split(u'\t');
            {
                titles << f.value(1);
                genres << f.value(6);
            }
        }
        // A single answer would be no majority to speak of, so at least two programs are needed.
        if (titles.size() < 2)
            QSKIP("ffprobe, mutagen or TagLib missing (scripts/setup.sh installs them)");
        const auto majority = [](const QStringList& values, const QString& ours) {
            // Strictly more than half: of three answers two are enough, of two both must match.
            return values.count(ours) * 2 > values.size();
        };
        QVERIFY2(majority(titles, ours.title), qPrintable(ours.title + u" vs "_s + titles.join(u" | "_s)));
        QVERIFY2(majority(genres, ours.genre), qPrintable(ours.genre + u" vs "_s + genres.join(u" | "_s)));
        // The command line's info says the same.
        const CliRun r = runCli({u"info"_s, song});
        QVERIFY(r.out.contains(u"Genre cell:  "_s + ours.genre + u'\n'));
    }
};

// Runs the tests without a graphical application, so no display is needed. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_tagsave)
#include "tst_tagsave.moc"
