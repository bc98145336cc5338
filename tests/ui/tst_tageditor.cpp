/*
 * Drives the tag editor window through its own widgets on song files in a temporary folder and
 * checks both what it shows and the bytes it leaves on disk. A typical test builds a file from
 * real audio plus hand-made ID3v1 or ID3v2 tags, opens the editor on it, types or picks values,
 * and clicks Save. A successful save closes the window, so the tests wait for context.tag to
 * become empty before they read the file back. Messages go to a fake that records them: an answer
 * has to be queued before the action that asks, and a failed save is recognised by its message and
 * the window still being open.
 */
#include "core/savefile.h"
#include "core/utilities.h"
#include "mp3/fileinfo.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "mp3/tagedit.h"
#include "results/resultrows.h"
#include "support/fixtures.h"
#include "support/id3v2builder.h"
#include "support/mpegbuilder.h"
#include "support/testfiles.h"
#include "ui/frmresults.h"
#include "ui/frmtag.h"
#include "support/uirun.h"
#include "support/uitests.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

/** The audio of a small real MP3 without a tag. */
QByteArray audio()
{
    return fixtureBytes(u"m1-l3-cbr-joint.mp3"_s);
}

/** A raw 128-byte tag: fields given as bytes, each filled to its width with fill. */
QByteArray rawTag(const QByteArray& title, quint8 genre, const QByteArray& comment = {},
                  char fill = ' ')
{
    // Artist, album and year are the same in every block, so a test that cares about them can
    // compare with these literals.
    return mpegtest::Id3v1Block(genre, fill, title, "Artist", "Album", "1999", comment);
}

} // namespace

// Holds one set of folders and at most one program run per test function or data row. QtTest calls
// init before and cleanup after each of them, so no file, window or recorded message carries over
// to the next.
class tst_frmTag : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_music;
    // Declared after the two folders, and so destroyed before them: members go in reverse order,
    // and the run works with files inside those folders.
    std::unique_ptr<Run> m_run;

    // Builds a path in the music folder without creating anything, so the name of a missing file
    // is fine too.
    QString song(const QString& name) const { return m_music->filePath(name); }

    // Starts the program on first need. The null check lets a test call open more than once, or
    // prepare the run's state beforehand, without a second start that would throw that state away.
    void ensureRun()
    {
        if (m_run)
            return;
        m_run = welcomedRun(*m_data);
        m_run->start();
    }
    // Returns whichever editor the context holds after the request. That is an already open one if
    // there is one, still on its earlier song, as oneEditorStaysOnItsSong checks. The song file
    // must be written before this call, because the fields are filled from it on opening.
    frmTag* open(const QString& path)
    {
        ensureRun();
        m_run->context.OpenTagEditor(path);
        return m_run->context.tag;
    }
    /** The tag block now at the end of the file. */
    QByteArray tailOf(const QString& path) const { return ReadWholeFile(path).right(128); }

private Q_SLOTS:
    void init()
    {
        // Assigning a new folder deletes the previous one with its files. By then cleanup has
        // ended the run that used it.
        m_data = std::make_unique<QTemporaryDir>();
        m_music = std::make_unique<QTemporaryDir>();
    }
    // Runs after a failed test as well, so windows left open by an early return from a QVERIFY go
    // away with the run.
    void cleanup() { m_run.reset(); }

    void controls()
    {
        writeBytes(song(u"a.mp3"_s), audio());
        frmTag* t = open(song(u"a.mp3"_s));
        QVERIFY(t);
        QCOMPARE(t->objectName(), u"frmTag"_s);
        QCOMPARE(t->windowTitle(), u"ID3 Tag Editor and File Info"_s);
        QVERIFY(!t->isModal());
        QVERIFY(!(t->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QList<QPair<QLabel*, QString>> labels = {
            {t->Label4, u"Tag Info"_s}, {t->Label1, u"Title"_s},   {t->Label2, u"Artist"_s},
            {t->Label3, u"Genre"_s},    {t->Label6, u"Year"_s},    {t->Label5, u"Album"_s},
            {t->Label7, u"Comment"_s},  {t->Label8, u"File Info"_s},
            {t->lblNote, u"Note:  The ID3v1 standard for MP3 tags limits the number of characters to 30"_s},
            {t->lblCaution, u"Caution:  Do not attempt to save changes to a song if it is currently playing."_s}};
        for (const auto& [label, text] : labels)
            QCOMPARE(label->text(), text);
        QCOMPARE(t->cmdSave->text(), u"&Save Changes"_s);
        QCOMPARE(t->cmdCancel->text(), u"&Close"_s);
        QVERIFY(t->cmdCancel->isDefault());
        QVERIFY(t->txtFileName->isReadOnly());
        QVERIFY(t->txtfileDetails->isReadOnly());
        QCOMPARE(t->txtFileName->toPlainText(), QDir::toNativeSeparators(song(u"a.mp3"_s)));
        // The expected text comes from the same function that describes files elsewhere, so this
        // line checks the display; the fixed size checked below guards the content.
        QString info = FileInfoText(song(u"a.mp3"_s));
        info.replace(u"\r\n"_s, u"\n"_s); // the box shows lines; it keeps no CR
        QCOMPARE(t->txtfileDetails->toPlainText(), info);
        QVERIFY(t->txtfileDetails->toPlainText().startsWith(u"Filesize:  12,121 bytes"_s));

        // The genres: an empty entry first, then the 126 names in alphabetical order,
        // each carrying its own number.
        QCOMPARE(t->cboGenre->count(), 127);
        QVERIFY(t->cboGenre->itemText(0).isEmpty());
        QVERIFY(!t->cboGenre->itemData(0).isValid());
        QStringList names;
        // Starts at 1 to pass over the empty entry, which has no number to look up.
        for (int i = 1; i < t->cboGenre->count(); ++i) {
            names.append(t->cboGenre->itemText(i));
            // The list is sorted by name, so a position says nothing about the genre number. The
            // number travels in the item data, and looking it up in Genres must give back the name
            // shown.
            QCOMPARE(Genres().at(t->cboGenre->itemData(i).toInt()), t->cboGenre->itemText(i));
        }
        QStringList sorted = names;
        // Sorts in place, hence the copy: names has to keep the order of the combo box for the
        // comparison.
        SortStrings(sorted);
        QCOMPARE(names, sorted);
        QCOMPARE(names.first(), u"A capella"_s);
        QVERIFY(names.indexOf(u"Alternative"_s) < names.indexOf(u"AlternRock"_s)); // case ignored
    }

    void aSongWithoutATag()
    {
        writeBytes(song(u"a.mp3"_s), audio());
        frmTag* t = open(song(u"a.mp3"_s));
        for (QLineEdit* box : {t->txtSongTitle, t->txtArtist, t->txtYear, t->txtAlbum, t->txtComment})
            QVERIFY(box->text().isEmpty());
        // Without a tag nothing is selected at all (-1). That differs from a tag whose genre byte
        // has no name, which selects the empty entry at index 0.
        QCOMPARE(t->cboGenre->currentIndex(), -1);
        t->txtSongTitle->setText(u"New"_s);
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        // Closing finishes through the event loop, so this keeps events running until the pointer
        // is cleared. Reading the file only after that also confirms that the save went through,
        // since a failed one leaves the window open.
        QTRY_VERIFY(!m_run->context.tag);
        const QByteArray file = ReadWholeFile(song(u"a.mp3"_s));
        QCOMPARE(file.size(), audio().size() + 128); // appended
        TagInfo tag;
        QVERIFY(ReadTag(song(u"a.mp3"_s), tag));
        // ReadTag returns the field at its full width: 3 letters and 27 spaces make the 30
        // characters of an ID3v1 title.
        QCOMPARE(tag.Title, u"New"_s + QString(27, u' '));
        QCOMPARE(tag.Genre, quint8(255)); // no genre chosen: none written, not "Blues"
    }

    void fieldsAndGenreAsShown_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("genre");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownGenre");
        QTest::addRow("rock") << QByteArray("Song") << 17 << u"Song"_s << u"Rock"_s;
        QTest::addRow("blues") << QByteArray("Song") << 0 << u"Song"_s << u"Blues"_s;
        QTest::addRow("genre 200") << QByteArray("Song") << 200 << u"Song"_s << QString();
        QTest::addRow("genre 255") << QByteArray("Song") << 255 << u"Song"_s << QString();
        QTest::addRow("spaces around") << QByteArray("  Song   ") << 17 << u"Song"_s << u"Rock"_s;
        // The explicit length of 7 is needed: built from the literal alone, the byte array would
        // end at the first zero and the row would test a plain "Song".
        QTest::addRow("zero bytes after") << QByteArray("Song\0\0\0", 7) << 17 << u"Song"_s
                                          << u"Rock"_s;
        // The byte E9 is é in Latin-1 and is not valid UTF-8 by itself, so this row fails if the
        // field is decoded as UTF-8.
        QTest::addRow("latin-1") << QByteArray("Caf\xe9") << 17 << u"Café"_s << u"Rock"_s;
    }

    void fieldsAndGenreAsShown()
    {
        QFETCH(QByteArray, title);
        QFETCH(int, genre);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownGenre);
        // Filled with zero bytes rather than spaces, so the spaces in a title come from the data
        // row. "  Song   " has 9 bytes and is followed by 21 zeros; both the zeros and the spaces
        // must go for "Song" to be shown.
        writeBytes(song(u"a.mp3"_s), audio() + rawTag(title, quint8(genre), "Nice", '\0'));
        frmTag* t = open(song(u"a.mp3"_s));
        QCOMPARE(t->txtSongTitle->text(), shownTitle);
        QCOMPARE(t->txtArtist->text(), u"Artist"_s);
        QCOMPARE(t->txtAlbum->text(), u"Album"_s);
        QCOMPARE(t->txtYear->text(), u"1999"_s);
        QCOMPARE(t->txtComment->text(), u"Nice"_s);
        QCOMPARE(t->cboGenre->currentText(), shownGenre);
        // An empty currentText alone would also fit a box with nothing selected. For genres 200
        // and 255 this makes sure that the empty entry itself is selected.
        QVERIFY(t->cboGenre->currentIndex() >= 0);
    }

    void typingIsLimited()
    {
        writeBytes(song(u"a.mp3"_s), audio());
        frmTag* t = open(song(u"a.mp3"_s));
        for (QLineEdit* box : {t->txtSongTitle, t->txtArtist, t->txtAlbum, t->txtComment}) {
            // Sent as key presses to go through the limit a user meets: 35 are typed and the last
            // 5 are refused. A longer text loaded from an ID3v2 tag is still shown whole, see
            // fieldsComeFromId3v2First.
            QTest::keyClicks(box, QString(35, u'x'));
            QCOMPARE(box->text().size(), 30);
        }
        QTest::keyClicks(t->txtYear, u"199999"_s);
        QCOMPARE(t->txtYear->text(), u"1999"_s);
    }

    void enterClosesWithoutSavingWhenNothingChanged()
    {
        const QByteArray before = audio() + rawTag("Song", 17);
        writeBytes(song(u"a.mp3"_s), before);
        frmTag* t = open(song(u"a.mp3"_s));
        // Focus and key presses need a window that is really on the screen, so this has to come
        // before setFocus.
        QVERIFY(QTest::qWaitForWindowExposed(t));
        t->txtSongTitle->setFocus();
        // The key goes to the text box, not to a button; the dialog passes Enter on to its default
        // button, which is Close.
        QTest::keyClick(t->txtSongTitle, Qt::Key_Return);
        QTRY_VERIFY(!m_run->context.tag);
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
        QCOMPARE(ReadWholeFile(song(u"a.mp3"_s)), before);
    }

    // A change is never dropped silently: Close, Enter (Close is the default
    // button), Escape and the close box ask whether to save it.
    void closingWithChangesAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        // Four ways of closing times three answers give 12 rows, so no way of closing can skip the
        // question unnoticed.
        for (const QString& how : {u"enter"_s, u"escape"_s, u"close button"_s, u"close box"_s}) {
            QTest::addRow("%s, yes saves", qPrintable(how)) << how << int(MsgAnswer::Yes);
            QTest::addRow("%s, no drops", qPrintable(how)) << how << int(MsgAnswer::No);
            QTest::addRow("%s, cancel stays", qPrintable(how)) << how << int(MsgAnswer::Cancel);
        }
    }

    void closingWithChangesAsks()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        const QByteArray before = audio() + rawTag("Song", 17);
        writeBytes(song(u"a.mp3"_s), before);
        frmTag* t = open(song(u"a.mp3"_s));
        QVERIFY(QTest::qWaitForWindowExposed(t));
        t->txtSongTitle->setFocus();
        // Moves the cursor behind the existing text, so that typing "Other" gives "SongOther"
        // whatever was selected or wherever the cursor stood on focus.
        QTest::keyClick(t->txtSongTitle, Qt::Key_End);
        QTest::keyClicks(t->txtSongTitle, u"Other"_s);
        // Queued before the window is closed because the question is asked and answered during the
        // closing call itself; the checks below look at it without waiting.
        m_run->fakes.messages.answers.enqueue(MsgAnswer(answer));
        if (how == u"enter")
            QTest::keyClick(t->txtSongTitle, Qt::Key_Return);
        else if (how == u"escape")
            QTest::keyClick(t->txtSongTitle, Qt::Key_Escape);
        else if (how == u"close button")
            QTest::mouseClick(t->cmdCancel, Qt::LeftButton);
        else
            t->close();
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(m_run->fakes.messages.shown[0].text, u"Save the changes to the tag of this song?"_s);
        QCOMPARE(m_run->fakes.messages.shown[0].buttons, MsgButtons::YesNoCancel);
        if (MsgAnswer(answer) == MsgAnswer::Cancel) {
            QCOMPARE(m_run->context.tag.data(), t);
            QVERIFY(t->isVisible());
            QCOMPARE(t->txtSongTitle->text(), u"SongOther"_s);
            QCOMPARE(ReadWholeFile(song(u"a.mp3"_s)), before);
            t->txtSongTitle->setText(u"Song"_s); // nothing left to ask about
            return;
        }
        QTRY_VERIFY(!m_run->context.tag);
        TagInfo tag;
        QVERIFY(ReadTag(song(u"a.mp3"_s), tag));
        // The raw title is padded to its field width, so TagFieldText has to trim it before the
        // comparison. "Song" after No shows that the change was dropped from the file too.
        QCOMPARE(TagFieldText(tag.Title), MsgAnswer(answer) == MsgAnswer::Yes ? u"SongOther"_s : u"Song"_s);
    }

    // --- With an ID3v2 tag ------------------------------------------------

    void fieldsComeFromId3v2First_data()
    {
        QTest::addColumn<bool>("withV1");
        QTest::addRow("ID3v2 only") << false;
        QTest::addRow("both tags differ") << true;
    }

    // Checks the order of the two tags when reading and their separate treatment when saving.
    // Where both exist and differ, the window shows the ID3v2 value, but saving must not copy that
    // value over an ID3v1 field the user never touched.
    void fieldsComeFromId3v2First()
    {
        QFETCH(bool, withV1);
        const QString longTitle = u"A title of more than thirty characters, whole"_s;
        // The title is longer than an ID3v1 field can hold, the genre is given as the number 9 in
        // brackets, and the large picture frame makes the tag big. The 512 bytes of padding leave
        // room for the album frame added later, so the tag need not grow.
        const QByteArray v2 = id3test::Tag(
            3, id3test::TextFrame(3, "TIT2", id3test::Utf16Bom(longTitle), 1) + id3test::TextFrame(3, "TCON", "(9)")
                   + id3test::TextFrame(3, "TDRC", "2021-03-04") + id3test::Frame(3, "APIC", QByteArray(5000, 'p')),
            512);
        const QByteArray before = v2 + audio() + (withV1 ? rawTag("Old v1 title", 17) : QByteArray());
        const QString path = song(u"v2.mp3"_s);
        writeBytes(path, before);
        frmTag* t = open(path);
        QCOMPARE(t->txtSongTitle->text(), longTitle);     // whole, not cut to 30
        QCOMPARE(t->txtSongTitle->cursorPosition(), 0);    // showing its start
        // The year box must have room for a full date of 10 characters, not just for the 4 digits
        // of an ID3v1 year.
        QVERIFY(t->txtYear->width() >= t->txtYear->fontMetrics().horizontalAdvance(u"2021-03-04"_s));
        QCOMPARE(t->txtYear->text(), u"2021-03-04"_s);     // the whole date
        QCOMPARE(t->cboGenre->currentText(), u"Metal"_s);  // ID3v2 first
        QCOMPARE(t->txtArtist->text(), withV1 ? u"Artist"_s : QString()); // ID3v1 where ID3v2 has none
        // Save a change of the album only: the long title stays whole, every other byte too.
        t->txtAlbum->setText(u"New album"_s);
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        const QByteArray after = ReadWholeFile(path);
        const std::optional<Id3v2Tag> tag = ReadId3v2Tag(after);
        QVERIFY(tag);
        QCOMPARE(tag->title, longTitle);
        QCOMPARE(tag->album, u"New album"_s);
        QCOMPARE(tag->year, u"2021-03-04"_s);
        QCOMPARE(tag->size, qint64(v2.size())); // within the padding
        // Looking for the audio at the old tag size is valid because the line before has shown
        // that the size did not change.
        QCOMPARE(after.mid(v2.size(), audio().size()), audio());
        TagInfo v1;
        QVERIFY(ReadTag(path, v1));
        QCOMPARE(TagFieldText(v1.Album), u"New album"_s);
        // The ID3v1 fields left alone keep their bytes; a new ID3v1 tag takes what was shown.
        QCOMPARE(TagFieldText(v1.Title), withV1 ? u"Old v1 title"_s : longTitle.left(30));
        // With an old ID3v1 tag the byte stays 17 although the window showed Metal, since the
        // genre was not edited. Without one, a new tag is made from what was shown, which gives 9.
        QCOMPARE(v1.Genre, quint8(withV1 ? 17 : 9));
    }

    void anUnknownGenreIsShownAndKept()
    {
        // The two tags are each unknown in their own way: a genre name outside the list here, and
        // a number without a name in the ID3v1 block below. Saving another field must preserve
        // both.
        const QByteArray v2 = id3test::Tag(4, id3test::TextFrame(4, "TCON", "Synthwave"), 100);
        const QString path = song(u"g.mp3"_s);
        writeBytes(path, v2 + audio() + rawTag("Song", 200));
        frmTag* t = open(path);
        QCOMPARE(t->cboGenre->currentText(), u"Synthwave"_s);
        t->txtSongTitle->setText(u"Changed"_s);
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        QCOMPARE(ReadId3v2Tag(ReadWholeFile(path))->genre, u"Synthwave"_s);
        // The genre is the last byte of the 128-byte block, hence index 127.
        QCOMPARE(quint8(tailOf(path).at(127)), quint8(200)); // the ID3v1 byte as it was
        // Another genre chosen replaces it in both tags.
        t = open(path);
        t->cboGenre->setCurrentIndex(t->cboGenre->findText(u"Jazz"_s));
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        QCOMPARE(ReadId3v2Tag(ReadWholeFile(path))->genre, u"Jazz"_s);
        QCOMPARE(quint8(tailOf(path).at(127)), quint8(8));
    }

    // Refusing matters because a tag appended to such a file would alter something that is not a
    // song. The refusal must leave the file's bytes and the editor as they were.
    void aFileWithoutMpegAudioIsRefused()
    {
        const QString path = song(u"text.mp3"_s);
        const QByteArray before = "just some text, not audio\n";
        writeBytes(path, before);
        frmTag* t = open(path);
        t->txtSongTitle->setText(u"Title"_s);
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        // No wait is needed: the failure is reported within the click, before mouseClick returns.
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QVERIFY(m_run->fakes.messages.shown[0].text.startsWith(u"The tag could not be saved to the file:\r\n"_s));
        QVERIFY(m_run->fakes.messages.shown[0].text.contains(u"not an MP3 file"_s));
        QCOMPARE(ReadWholeFile(path), before);
        QCOMPARE(m_run->context.tag.data(), t);
        // Puts the box back to the empty text it was opened with, so that ending the run does not
        // meet an unsaved change and ask about it.
        t->txtSongTitle->clear();
    }

    void saveWritesTheFields()
    {
        writeBytes(song(u"a.mp3"_s), audio() + rawTag("Song", 17));
        frmTag* t = open(song(u"a.mp3"_s));
        t->txtSongTitle->setText(u"Title"_s);
        t->txtArtist->setText(u"Band"_s);
        t->txtAlbum->setText(u"Record"_s);
        t->txtYear->setText(u"20"_s);
        t->txtComment->setText(u"Fine"_s);
        t->cboGenre->setCurrentIndex(t->cboGenre->findText(u"Jazz"_s));
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        const QByteArray file = ReadWholeFile(song(u"a.mp3"_s));
        QCOMPARE(file.size(), audio().size() + 128); // replaced in place
        // Compares the whole block, padding included, so a stray byte in any field fails. TagBlock
        // takes the artist before the title, the other way round from rawTag.
        QCOMPARE(file.right(128),
                 TagBlock(u"Band"_s, u"Title"_s, u"Record"_s, u"Fine"_s, u"20"_s, 8));
    }

    // The columns are the genre byte in the file, whether the user picks the empty entry, and the
    // byte expected after saving. The empty entry stands for two things, "no name for this byte"
    // and "no genre", and the rows keep them apart.
    void theEmptyGenre_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("chooseEmpty");
        QTest::addColumn<int>("written");
        // A byte without a name shows the empty entry; left so, the byte stays.
        QTest::addRow("unnamed byte, left") << 200 << false << 200;
        // The empty entry is already selected here, so choosing it again changes nothing and must
        // not turn 200 into 255.
        QTest::addRow("unnamed byte, empty chosen again") << 200 << true << 200;
        // The user's choice of the empty entry removes a named genre.
        QTest::addRow("Rock, empty chosen") << 17 << true << 255;
        // Zero is a real genre, Blues, so it cannot serve as the value for "none"; removing a
        // genre writes 255.
        QTest::addRow("Blues, empty chosen") << 0 << true << 255;
        QTest::addRow("Rock, left") << 17 << false << 17;
    }

    void theEmptyGenre()
    {
        QFETCH(int, read);
        QFETCH(bool, chooseEmpty);
        QFETCH(int, written);
        writeBytes(song(u"a.mp3"_s), audio() + rawTag("Song", quint8(read)));
        frmTag* t = open(song(u"a.mp3"_s));
        // Gives the save something to write in the rows that leave the genre alone.
        t->txtSongTitle->setText(u"Changed"_s);
        if (chooseEmpty)
            t->cboGenre->setCurrentIndex(0);
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        QCOMPARE(quint8(tailOf(song(u"a.mp3"_s)).at(127)), quint8(written));
    }

    void aTrackNumberSurvives_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("kept");
        QTest::addRow("short comment") << u"Changed"_s << true;
        QTest::addRow("28 characters") << QString(28, u'c') << true;
        // An ID3v1.1 tag keeps the track in the last of the 30 comment bytes, with a zero byte
        // before it. That leaves 28 for text: 28 + 1 + 1 = 30. A 29th character overwrites the
        // zero, and without it the last byte no longer counts as a track.
        QTest::addRow("29 characters take the room") << QString(29, u'c') << false;
    }

    void aTrackNumberSurvives()
    {
        QFETCH(QString, comment);
        QFETCH(bool, kept);
        const QString path = song(u"v11.mp3"_s);
        QVERIFY(QFile::copy(fixture(u"id3v2-big-v11.mp3"_s), path));
        // QFile::copy takes over the permissions of the source. If the fixture is read-only, the
        // copy would be too, and the save would be refused.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        TagInfo before;
        QVERIFY(ReadTag(path, before));
        // Makes sure that the fixture has a track to lose; otherwise the rows expecting it to be
        // gone would pass for nothing.
        QCOMPARE(CommentTrack(before.Comment), std::optional<quint8>(7));
        frmTag* t = open(path);
        QCOMPARE(t->cboGenre->currentText(), u"Rock"_s);
        t->txtComment->setText(comment);
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        TagInfo after;
        QVERIFY(ReadTag(path, after));
        QCOMPARE(CommentTrack(after.Comment), kept ? std::optional<quint8>(7) : std::nullopt);
        // Only the start is compared, because padding or the zero byte and the track number follow
        // the text.
        QVERIFY(after.Comment.startsWith(comment));
        QCOMPARE(after.Genre, quint8(17));
    }

    void aFailedWriteIsReportedAndTheEditorStays_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("read-only file") << u"read-only"_s;
        QTest::addRow("deleted meanwhile") << u"deleted"_s;
        QTest::addRow("turned into a folder") << u"folder"_s;
    }

    void aFailedWriteIsReportedAndTheEditorStays()
    {
        // The read-only case holds for root too: the tag writer leaves alone a
        // file that has no write permission for anyone.
        QFETCH(QString, how);
        const QString path = song(u"a.mp3"_s);
        const QByteArray before = audio() + rawTag("Song", 17);
        writeBytes(path, before);
        frmTag* t = open(path);
        t->txtSongTitle->setText(u"Changed"_s);
        if (how == u"read-only") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else {
            // Both remaining cases remove the song while the editor is open; the folder case then
            // puts a directory under the same name, so the path exists but cannot be written as a
            // file.
            QVERIFY(QFile::remove(path));
            if (how == u"folder")
                QVERIFY(QDir(m_music->path()).mkdir(u"a.mp3"_s));
        }
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QCOMPARE(m_run->fakes.messages.shown.size(), 1);
        QCOMPARE(m_run->fakes.messages.shown[0].title, u"Songhound - Tag Editor"_s);
        QVERIFY(m_run->fakes.messages.shown[0].text.startsWith(
            u"The tag could not be saved to the file:\r\n"_s + QDir::toNativeSeparators(path)));
        QCOMPARE(m_run->context.tag.data(), t); // still open, with the user's text
        QCOMPARE(t->txtSongTitle->text(), u"Changed"_s);
        if (how == u"read-only") {
            QCOMPARE(ReadWholeFile(path), before);
            // Makes the file writable again so that the temporary folder can be deleted on systems
            // that refuse to remove read-only files.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            // Asks for a regular file rather than for existence, since in the folder case the path
            // does exist.
            QVERIFY(!QFileInfo(path).isFile()); // nothing created
        }
    }

    void saveRefreshesTheResultsRowLastClicked()
    {
        const QString path = song(u"a.mp3"_s);
        writeBytes(path, audio() + rawTag("Song", 17));
        ensureRun();
        // Fills in the result of a search by hand, so that the Results window has a single known
        // row without a search being run.
        m_run->state.ResultPaths = {path};
        m_run->state.ResultCount = 1;
        auto* results = new frmResults(m_run->context);
        results->show();
        QVERIFY(QTest::qWaitForWindowExposed(results));
        QTreeWidgetItem* row = results->ListView1->topLevelItem(0);
        // Clicks go to the viewport because visualItemRect gives its coordinates relative to that,
        // not to the list with its header.
        QTest::mouseClick(results->ListView1->viewport(), Qt::LeftButton, {},
                          results->ListView1->visualItemRect(row).center());
        // The click is what records the song as selected, and the editor then has to be opened on
        // this same path for the row to be refreshed.
        QCOMPARE(m_run->state.SelectedSongPath, path);
        // The row starts without a genre although the file says Rock, so the Jazz seen later must
        // come from the refresh after saving.
        QVERIFY(row->text(ResultColumns::Genre).isEmpty());

        frmTag* t = open(path);
        t->cboGenre->setCurrentIndex(t->cboGenre->findText(u"Jazz"_s));
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        QCOMPARE(row->text(ResultColumns::Genre), u"Jazz"_s);
        QCOMPARE(row->text(ResultColumns::Length), u"00:00:03"_s);
        QVERIFY(!row->text(ResultColumns::Size).isEmpty());
    }

    void openedOnAFileThatIsGone()
    {
        // The song is never written, so opening has to cope with a missing file: the window
        // appears with empty boxes and without a message.
        frmTag* t = open(song(u"gone.mp3"_s));
        QVERIFY(t);
        QVERIFY(t->txtSongTitle->text().isEmpty());
        QCOMPARE(t->cboGenre->currentIndex(), -1);
        QVERIFY(t->txtfileDetails->toPlainText().isEmpty());
        QVERIFY(m_run->fakes.messages.shown.isEmpty());
    }

    void oneEditorStaysOnItsSong()
    {
        writeBytes(song(u"first.mp3"_s), audio() + rawTag("First", 17));
        writeBytes(song(u"second.mp3"_s), audio() + rawTag("Second", 17));
        frmTag* t = open(song(u"first.mp3"_s));
        // The second request must give back the same window instead of loading the other song into
        // it, which would put the user's unsaved text at risk.
        QCOMPARE(open(song(u"second.mp3"_s)), t);
        QCOMPARE(t->FilePath(), song(u"first.mp3"_s));
        QCOMPARE(t->txtSongTitle->text(), u"First"_s);
        // Equal pointers would not reveal an extra editor that the context has lost track of, so
        // the windows are counted as well.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget* w) { return w->objectName() == u"frmTag"; }),
                 1);
        // Saving writes the song it was opened with.
        QTest::mouseClick(t->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(!m_run->context.tag);
        // The second song must still hold its own block, which shows that the later request did
        // not redirect the save.
        QCOMPARE(ReadWholeFile(song(u"second.mp3"_s)).right(128), rawTag("Second", 17));
    }
};

SH_UI_TEST(tst_frmTag)
#include "tst_tageditor.moc"
