/*
 * Tests the core functions without a window: settings flags, the INI store, loading and saving of
 * settings, file and text helpers, sorting, paths kept as bytes and playlist lines. A typical test
 * writes a file of known bytes, calls a function and compares the value or the bytes left on disk.
 * Table-driven tests take their rows from the slot of the same name with "_data". Simple files go
 * into one temporary folder that lasts for the whole run, so a test must use a name of its own or
 * write the file anew; tests that load settings make a folder of their own.
 */
#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/inifile.h"
#include "core/largeblocks.h"
#include "core/pathbytes.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "core/settings.h"
#include "core/settingsflags.h"
#include "core/startup.h"
#include "core/utilities.h"
#include "support/fakeseams.h"
#include "support/sortcases.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>

namespace {
// Does not ask ReadWholeFile whether the read succeeded, so a failure shows only as bytes that
// differ. wholeFilesAreRead checks that function itself.
QByteArray readBytes(const QString& path)
{
    return ReadWholeFile(path);
}
/** A byte array of a literal, NUL bytes included. */
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    // N counts the NUL that ends the literal, hence N - 1: for "\0z" N is 3 and the array holds 2
    // bytes. Built from the pointer alone, it would stop at the first NUL and be empty.
    return QByteArray(text, N - 1);
}
} // namespace

using namespace Qt::StringLiterals;

class tst_core : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so files of one test are still there for the next. Tests
    // that need a file to be absent, such as those using missing.ini and create.ini, depend on no
    // other test using that name.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // --- typed settings flags ---
    void settingsFlags_data()
    {
        // The functions accept exact spellings only. WalksSubFolders wants "Yes",
        // WalksWholeComputer and AutoPlaysResults want "True", OptionOn wants "1". The other three
        // are on unless told otherwise: TrackInfoTicked is off only for "0",
        // WholeComputerTickedOnCancel only for "False", and ShowsAutoPlayOn for "False" and for
        // empty text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yes");      // WalksSubFolders
        QTest::addColumn<bool>("whole");    // WalksWholeComputer
        QTest::addColumn<bool>("option");   // OptionOn
        QTest::addColumn<bool>("ticked");   // TrackInfoTicked
        QTest::addColumn<bool>("plays");    // AutoPlaysResults
        QTest::addColumn<bool>("shownOn");  // ShowsAutoPlayOn
        QTest::addColumn<bool>("cancelTicked"); // WholeComputerTickedOnCancel
        QTest::newRow("empty") << QString() << false << false << false << true << false << false << true;
        QTest::newRow("Yes") << u"Yes"_s << true << false << false << true << false << true << true;
        QTest::newRow("yes") << u"yes"_s << false << false << false << true << false << true << true;
        QTest::newRow("No") << u"No"_s << false << false << false << true << false << true << true;
        QTest::newRow("True") << u"True"_s << false << true << false << true << true << true << true;
        QTest::newRow("true") << u"true"_s << false << false << false << true << false << true << true;
        QTest::newRow("False") << u"False"_s << false << false << false << true << false << false << false;
        QTest::newRow("1") << u"1"_s << false << false << true << true << false << true << true;
        QTest::newRow("0") << u"0"_s << false << false << false << false << false << true << true;
        // Blanks are not trimmed: " 1" is not "1", so OptionOn is false.
        QTest::newRow("blank 1") << u" 1"_s << false << false << false << true << false << true << true;
    }
    void settingsFlags()
    {
        QFETCH(QString, text);
        QFETCH(bool, yes);
        QFETCH(bool, whole);
        QFETCH(bool, option);
        QFETCH(bool, ticked);
        QFETCH(bool, plays);
        QFETCH(bool, shownOn);
        QFETCH(bool, cancelTicked);
        QCOMPARE(WalksSubFolders(text), yes);
        QCOMPARE(WalksWholeComputer(text), whole);
        QCOMPARE(OptionOn(text), option);
        QCOMPARE(TrackInfoTicked(text), ticked);
        QCOMPARE(AutoPlaysResults(text), plays);
        QCOMPARE(ShowsAutoPlayOn(text), shownOn);
        QCOMPARE(WholeComputerTickedOnCancel(text), cancelTicked);

        // One text goes into all the fields, so the flags below show which of the rules tested
        // above ReadSettingsFlags applies to each field.
        AppState state;
        state.IncludeSubFolders = state.WholePCSearch = state.TrackInfoOption = text;
        state.RandomFavOption = state.RememberLastOption = state.StretchBGOption = text;
        state.AutoPlayAllFlag = text;
        const SettingsFlags flags = ReadSettingsFlags(state);
        QCOMPARE(flags.subFolders, yes);
        QCOMPARE(flags.wholeComputer, whole);
        // Follows OptionOn and not TrackInfoTicked. The two differ for empty text: the flag is off
        // while the box is shown ticked.
        QCOMPARE(flags.trackInfo, option);
        QCOMPARE(flags.randomFav, option);
        QCOMPARE(flags.rememberLast, option);
        QCOMPARE(flags.stretchBG, option);
        QCOMPARE(flags.autoPlayResults, plays);
        QCOMPARE(flags.autoPlayShownOn, shownOn);
    }

    // --- INI store ---
    void readGivesDefaultWhenMissing()
    {
        const QString ini = path(u"missing.ini"_s);
        QCOMPARE(ReadIniValue(ini, u"S"_s, u"K"_s), QString());
        QCOMPARE(ReadIniValue(ini, u"S"_s, u"K"_s, u"d"_s), u"d"_s);
        // From here the file exists: first the section is missing, then the key. Both give the
        // caller's default, just as the missing file did.
        writeBytes(ini, "[S]\r\nK=v\r\n");
        QCOMPARE(ReadIniValue(ini, u"T"_s, u"K"_s, u"d"_s), u"d"_s);
        QCOMPARE(ReadIniValue(ini, u"S"_s, u"X"_s, u"d"_s), u"d"_s);
        // Section and key names match whatever their case.
        QCOMPARE(ReadIniValue(ini, u"s"_s, u"k"_s), u"v"_s);
    }

    void duplicatesFirstWins()
    {
        const QString ini = path(u"dup.ini"_s);
        writeBytes(ini, "[A]\nk=first\nK=second\n[a]\nk=third\nonly=later\n");
        // Names ignore case, so "k", "K" and the one under "[a]" all compete for this key, and the
        // topmost is taken.
        QCOMPARE(ReadIniValue(ini, u"a"_s, u"K"_s), u"first"_s);
        // Only the first of two sections with one name is searched.
        QCOMPARE(ReadIniValue(ini, u"A"_s, u"only"_s), QString());
        // A write must change the very line a read would choose; changing a later one would leave
        // the old value in force. The other lines and the LF line ends stay as they were.
        QVERIFY(WriteIniValue(ini, u"A"_s, u"k"_s, u"new"_s));
        QCOMPARE(readBytes(ini), QByteArray("[A]\nk=new\nK=second\n[a]\nk=third\nonly=later\n"));
    }

    void valuesAreReadWhole()
    {
        // A long folder list cut after 254 characters would end in a parent
        // folder, or in one that does not exist.
        const QString ini = path(u"long.ini"_s);
        // Ten paths of 39 characters, two of 40 and eleven separators make 481 characters, well
        // beyond the 254 named above.
        QStringList folders;
        for (int i = 0; i < 12; ++i)
            folders.append(u"/media/music/collection/artist number %1"_s.arg(i));
        const QString longValue = folders.join(u'*');
        QVERIFY(longValue.size() > 400);
        QVERIFY(WriteIniValue(ini, u"S"_s, u"K"_s, longValue));
        QCOMPARE(ReadIniValue(ini, u"S"_s, u"K"_s), longValue);
        const QString huge(100000, u'x');
        QVERIFY(WriteIniValue(ini, u"S"_s, u"K"_s, huge));
        QCOMPARE(ReadIniValue(ini, u"S"_s, u"K"_s), huge);

        QTemporaryDir data;
        AppState state;
        // DataFolder ends in a slash, the form that DefaultDataFolder also returns.
        state.DataFolder = data.path() + u'/';
        QVERIFY(WriteIniValue(state.SettingsFile(), u"MusicSearch"_s, u"SearchFolder"_s, longValue));
        // The same long list must also survive the way the program takes it at start, from
        // SearchFolder into FolderList.
        LoadSettingsAtStartUp(state);
        QCOMPARE(state.FolderList, longValue);
    }

    void lineBreaksInValueBecomeSpaces()
    {
        const QString ini = path(u"crlf.ini"_s);
        // Not const, because WriteIniValue also changes the caller's text to what was stored. CR
        // and LF become one space each, so the pair leaves two; written as it was, "b" would have
        // become a line of its own.
        QString value = u"a\r\nb"_s;
        QVERIFY(WriteIniValue(ini, u"S"_s, u"K"_s, value));
        QCOMPARE(value, u"a  b"_s);
        QCOMPARE(ReadIniValue(ini, u"S"_s, u"K"_s), u"a  b"_s);
        QCOMPARE(readBytes(ini), QByteArray("[S]\r\nK=a  b\r\n"));
    }

    void writeCreatesWhatIsMissing()
    {
        const QString ini = path(u"create.ini"_s);
        // Neither file nor section exists yet; both are made, with CRLF line ends. An empty value
        // still writes its key.
        QVERIFY(WriteIniValue(ini, u"MusicSearch"_s, u"AutoPlayAll"_s, QString()));
        QCOMPARE(readBytes(ini), QByteArray("[MusicSearch]\r\nAutoPlayAll=\r\n"));
        // The section is found despite its case, so the key joins it. The next call finds no
        // section "Settings" and adds one at the end.
        QVERIFY(WriteIniValue(ini, u"musicsearch"_s, u"TrackInfo"_s, u"1"_s));
        QVERIFY(WriteIniValue(ini, u"Settings"_s, u"StartTray"_s, u"1"_s));
        QCOMPARE(readBytes(ini), QByteArray("[MusicSearch]\r\nAutoPlayAll=\r\nTrackInfo=1\r\n"
                                            "[Settings]\r\nStartTray=1\r\n"));
        // Only the value changes: section and key keep the spelling they have in the file, not the
        // one passed in.
        QVERIFY(WriteIniValue(ini, u"MUSICSEARCH"_s, u"autoplayall"_s, u"True"_s));
        QCOMPARE(readBytes(ini), QByteArray("[MusicSearch]\r\nAutoPlayAll=True\r\nTrackInfo=1\r\n"
                                            "[Settings]\r\nStartTray=1\r\n"));
    }

    void newKeyGoesAfterLastLineOfItsSection()
    {
        const QString ini = path(u"insert.ini"_s);
        // Section A ends in a blank line and the last line of B has no line end. The new key of A
        // goes above the blank line, so the gap before [B] stays; "y=2" must get its line end
        // first, or the result would be "y=2w=4". LF is taken over from the file.
        writeBytes(ini, "; comment\n[A]\nx=1\n\n[B]\ny=2");
        QVERIFY(WriteIniValue(ini, u"A"_s, u"z"_s, u"3"_s));
        QVERIFY(WriteIniValue(ini, u"B"_s, u"w"_s, u"4"_s));
        QCOMPARE(readBytes(ini), QByteArray("; comment\n[A]\nx=1\nz=3\n\n[B]\ny=2\nw=4\n"));
    }

    // Damaged or foreign files: reading never fails, a write changes only its key.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expectedRead");   // value of [Settings] Key before writing
        QTest::addColumn<QByteArray>("afterWrite"); // file after Key=new

        // Bytes before the bracket keep the first line from being a header, so the second
        // "[Settings]" counts. The byte 0x80 is not valid UTF-8 and reads as U+FFFD. The write
        // replaces the value and leaves the other bytes, NULs included, untouched.
        QTest::addRow("binary bytes")
            << raw("\x00\xff\xfe[Settings]\x01\r\n[Settings]\r\nKey=v\x80\r\n\x00tail")
            << QString::fromUtf8("v\xef\xbf\xbd")
            << raw("\x00\xff\xfe[Settings]\x01\r\n[Settings]\r\nKey=new\r\n\x00tail");
        // The last line is first closed with CRLF, or the new key would run on as
        // "Other=1Key=new".
        QTest::addRow("no final line end")
            << QByteArray("[Settings]\r\nOther=1") << QString()
            << QByteArray("[Settings]\r\nOther=1\r\nKey=new\r\n");
        // A lone CR ends a line too, and the rewritten line keeps it.
        QTest::addRow("CR only")
            << QByteArray("[X]\rA=1\r[Settings]\rKey=old\r; note\r") << u"old"_s
            << QByteArray("[X]\rA=1\r[Settings]\rKey=new\r; note\r");
        // Reading trims blanks around key and value. Writing keeps all that stands before the
        // equals sign and replaces all after it, so "  Key = old " becomes "  Key =new".
        QTest::addRow("LF only")
            << QByteArray("\n\n[Settings]\n  Key = old \n\n") << u"old"_s
            << QByteArray("\n\n[Settings]\n  Key =new\n\n");
        // Without the closing bracket the line opens no section, so Key=bad belongs to none. The
        // write leaves both lines alone and adds a proper section at the end.
        QTest::addRow("header without bracket")
            << QByteArray("[Settings\r\nKey=bad\r\n") << QString()
            << QByteArray("[Settings\r\nKey=bad\r\n[Settings]\r\nKey=new\r\n");
        // A line without an equals sign is no key line, even if its text is the key's name; search
        // and write both go on to the next one.
        QTest::addRow("key line without equals")
            << QByteArray("[Settings]\r\nKey\r\nKey=ok\r\n") << u"ok"_s
            << QByteArray("[Settings]\r\nKey\r\nKey=new\r\n");
        // A key above the first header belongs to no section and must be neither read nor
        // overwritten.
        QTest::addRow("keys before any section")
            << QByteArray("Key=outside\r\n[Settings]\r\n") << QString()
            << QByteArray("Key=outside\r\n[Settings]\r\nKey=new\r\n");
        // Found by fuzzing: the new line took the first line's lone CR, and the
        // empty LF-ended line after it then read as part of its line end.
        QTest::addRow("CR first, then a blank LF line")
            << QByteArray("[Settings]\rOther=1\n\n[Next]\r") << QString()
            << QByteArray("[Settings]\rOther=1\nKey=new\r\n\n[Next]\r");
        // A byte-order mark (as some editors save) is kept, and the first
        // section behind it is found rather than written a second time.
        QTest::addRow("byte-order mark, key in first section")
            << QByteArray("\xEF\xBB\xBF[Settings]\r\nKey=old\r\n") << u"old"_s
            << QByteArray("\xEF\xBB\xBF[Settings]\r\nKey=new\r\n");
        // The new key must land before [X], which shows that the section behind the mark is also
        // found when only its end is wanted.
        QTest::addRow("byte-order mark, new key in first section")
            << QByteArray("\xEF\xBB\xBF[Settings]\r\nOther=1\r\n[X]\r\n") << QString()
            << QByteArray("\xEF\xBB\xBF[Settings]\r\nOther=1\r\nKey=new\r\n[X]\r\n");
        // The long line stands between the header and the key, so both reading and writing have to
        // get past it to reach Key.
        const QByteArray big(1024 * 1024, 'q');
        QTest::addRow("1 MB line") << QByteArray("[Settings]\r\n" + big + "\r\nKey=v\r\n")
                                   << u"v"_s
                                   << QByteArray("[Settings]\r\n" + big + "\r\nKey=new\r\n");
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expectedRead);
        QFETCH(QByteArray, afterWrite);
        const QString ini = path(u"damaged.ini"_s);
        writeBytes(ini, content);
        // Reading comes first, while the file is still damaged; after the write the exact bytes
        // are compared, and a last read proves that the new value can be found.
        QCOMPARE(ReadIniValue(ini, u"Settings"_s, u"Key"_s), expectedRead);
        QVERIFY(WriteIniValue(ini, u"Settings"_s, u"Key"_s, u"new"_s));
        QCOMPARE(readBytes(ini), afterWrite);
        QCOMPARE(ReadIniValue(ini, u"Settings"_s, u"Key"_s), u"new"_s);
    }

    void failedWriteLeavesFileAlone()
    {
        // A folder where the file should be: nothing can be written.
        const QString folder = path(u"folder.ini"_s);
        QVERIFY(QDir().mkpath(folder));
        // The write has to report its failure, and the folder must not be replaced by a file.
        QVERIFY(!WriteIniValue(folder, u"S"_s, u"K"_s, u"v"_s));
        QVERIFY(QFileInfo(folder).isDir());
        // A file in a folder that cannot exist.
        writeBytes(path(u"plain"_s), "x");
        QVERIFY(!WriteIniValue(path(u"plain/sub/Settings.ini"_s), u"S"_s, u"K"_s, u"v"_s));
        QCOMPARE(ReadIniValue(path(u"plain/sub/Settings.ini"_s), u"S"_s, u"K"_s), QString());
    }

    void dataFilesThatAreNotPlainFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("named pipe") << u"fifo"_s;
        QTest::addRow("folder") << u"folder"_s;
        QTest::addRow("link to a device") << u"device"_s;
    }
    void dataFilesThatAreNotPlainFiles()
    {
        // Settings.ini that is no plain file is neither waited on (a named
        // pipe would hold the start for ever), read, nor replaced.
        QFETCH(QString, kind);
        QTemporaryDir data;
        AppState state;
        state.DataFolder = data.path() + u'/';
        const QByteArray file = QFile::encodeName(state.SettingsFile());
        // All three kinds exist under the name Settings.ini, so a test for mere existence would
        // accept them.
        if (kind == u"fifo"_s)
            QCOMPARE(::mkfifo(file.constData(), 0600), 0);
        else if (kind == u"folder"_s)
            QVERIFY(QDir().mkdir(state.SettingsFile()));
        else
            QVERIFY(QFile::link(u"/dev/zero"_s, state.SettingsFile()));

        // Runs in a thread of its own so that a read that never returns can be noticed.
        // std::launch::async is needed: a deferred call would not start until get(). The thread
        // holds state by reference, so this function must not touch state before the call has
        // ended.
        auto loading = std::async(std::launch::async, [&state] {
            LoadSettingsAtStartUp(state);
            return ReadIniValue(state.SettingsFile(), u"MusicSearch"_s, u"SearchFolder"_s, u"-"_s);
        });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a reader that waits for a writer go, then fail.
            const int fd = ::open(file.constData(), O_WRONLY | O_NONBLOCK);
            // Opening the writing end without blocking fails if nobody reads the pipe. If it
            // succeeds, the waiting reader has its writer, and closing it at once gives that
            // reader the end of the file.
            if (fd >= 0)
                ::close(fd);
            // The thread still uses state, which ends with this function. The future from
            // std::async would also wait in its destructor, so without the writer above the test
            // would hang instead of failing.
            loading.wait();
            QFAIL("reading the settings waited for the file");
        }
        // The default comes back, so nothing was read from the file.
        QCOMPARE(loading.get(), u"-"_s);
        QVERIFY(state.FolderList.isEmpty());
        QVERIFY(!WriteIniValue(state.SettingsFile(), u"MusicSearch"_s, u"AutoPlayAll"_s, u"True"_s));
        // isFile() follows links and is true for regular files only, so this would fail if the
        // write had put a plain file in the place of the pipe, folder or link.
        QVERIFY(!QFileInfo(state.SettingsFile()).isFile());
        // Nothing else was made beside it (no temporary file left).
        QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                             | QDir::NoDotAndDotDot),
                 QStringList{u"Settings.ini"_s});
    }

    // Found by fuzzing: a line break in a section name wrote a broken section
    // and a key that never read back. Names the format cannot hold are refused.
    void namesTheFileCannotHoldAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fits");
        QTest::addRow("line break in section") << u"settingine\r\nbreak"_s << u"Key"_s << false;
        // Lone CRs count as line ends, so written out this key would become a comment, a section
        // header and a StartTray line.
        QTest::addRow("line break in key") << u"Settings"_s << u"# comment\r[SETTINGS]\rStartTray"_s << false;
        QTest::addRow("bracket in section") << u"Set]tings"_s << u"Key"_s << false;
        // The first equals sign ends the key, so "a=b" would read back as key "a".
        QTest::addRow("equals sign in key") << u"Settings"_s << u"a=b"_s << false;
        // The blank does not help: names are trimmed, and the line would then begin with a
        // semicolon.
        QTest::addRow("key reads as a comment") << u"Settings"_s << u" ;Key"_s << false;
        QTest::addRow("key reads as a section") << u"Settings"_s << u"[Scheme]"_s << false;
        QTest::addRow("dots and blanks are fine") << u"Settings"_s << u"Searching..."_s << true;
        // Only a closing bracket ends a section name, so an opening one may be part of it. In a
        // key a bracket matters at the beginning, where the line would look like a header.
        QTest::addRow("bracket inside a key is fine") << u"[Odd"_s << u"a[1]"_s << true;
    }

    void namesTheFileCannotHoldAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, fits);
        const QString ini = path(u"names.ini"_s);
        const QByteArray before = "[Settings]\r\nStartTray=1\r\n";
        writeBytes(ini, before);
        QCOMPARE(WriteIniValue(ini, section, key, u"v"_s), fits);
        // A refused write leaves the file as it was, byte for byte.
        if (!fits) {
            QCOMPARE(readBytes(ini), before);
            return;
        }
        QCOMPARE(ReadIniValue(ini, section, key), u"v"_s);
        // The write that was accepted must not have disturbed the key already there.
        QCOMPARE(ReadIniValue(ini, u"Settings"_s, u"StartTray"_s), u"1"_s);
    }

    void namesAndValuesReadBackAsWritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("afterWrite");
        // Found by fuzzing: the section's U+FEFF was dropped when the file was
        // read, so the section was never found again and was added once more
        // on every write.
        QTest::addRow("section of a blank and U+FEFF, empty key")
            << QByteArray() << u" \uFEFF"_s << QString() << QString()
            << QByteArray("[ \xEF\xBB\xBF]\r\n=\r\n");
        // These three bytes are a byte-order mark only at the very start of the file; here they
        // follow a header and are the key itself.
        QTest::addRow("key of U+FEFF") << QByteArray("[S]\r\n") << u"S"_s << u"\uFEFF"_s << u"v"_s
                                       << QByteArray("[S]\r\n\xEF\xBB\xBF=v\r\n");
        // The same holds within a line: the character belongs to the value and must be there when
        // it is read back.
        QTest::addRow("value beginning with U+FEFF")
            << QByteArray("[S]\r\nK=old\r\n") << u"S"_s << u"K"_s << u"\uFEFFnew"_s
            << QByteArray("[S]\r\nK=\xEF\xBB\xBFnew\r\n");
        // Blanks that Qt trims but that are not ASCII: the names match trimmed
        // alike on both sides.
        QTest::addRow("no-break space and ideographic space around names")
            << QByteArray("[Settings\xC2\xA0]\r\n Key\xE3\x80\x80=old\r\n") << u"\u00A0Settings"_s
            << u"Key\u3000"_s << u"new"_s
            << QByteArray("[Settings\xC2\xA0]\r\n Key\xE3\x80\x80=new\r\n");
        // Found by fuzzing: a file of only a byte-order mark; the mark stays first.
        QTest::addRow("file of only a byte-order mark")
            << QByteArray("\xEF\xBB\xBF") << u"mus"_s << u"K"_s << u"v"_s
            << QByteArray("\xEF\xBB\xBF[mus]\r\nK=v\r\n");
    }
    void namesAndValuesReadBackAsWritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, afterWrite);
        const QString ini = path(u"names.ini"_s);
        writeBytes(ini, content);
        QVERIFY(WriteIniValue(ini, section, key, value));
        QCOMPARE(readBytes(ini), afterWrite);
        // The default "missing" tells a stored empty value from a key that is not found; the first
        // row stores an empty value.
        QCOMPARE(ReadIniValue(ini, section, key, u"missing"_s), value);
        // The same write again finds the key and changes nothing.
        QVERIFY(WriteIniValue(ini, section, key, value));
        QCOMPARE(readBytes(ini), afterWrite);
    }

    // --- Data folder and settings loading ---
    void dataFileNamesIgnoreCase()
    {
        QTemporaryDir data;
        const QString folder = data.path() + u'/';
        // No such file exists yet, so the path has the spelling asked for, ready for creating it.
        QCOMPARE(DataFilePath(folder, u"Custom.ini"_s), folder + u"Custom.ini"_s);
        writeBytes(folder + u"custom.INI"_s, "x");
        // Now a file of that name exists in another spelling, and its path is returned. On a file
        // system that tells case apart, the asked spelling would open nothing.
        QCOMPARE(DataFilePath(folder, u"Custom.ini"_s), folder + u"custom.INI"_s);
    }

    void dataFolderFollowsSonghoundHome()
    {
        QTemporaryDir data;
        // The variable holds for the whole process. It is removed before the first comparison,
        // because a failing QCOMPARE leaves the function and the setting would reach later tests.
        qputenv("SONGHOUND_HOME", data.filePath(u"home"_s).toUtf8());
        const QString folder = DefaultDataFolder();
        qunsetenv("SONGHOUND_HOME");
        // The closing slash is added even though the variable has none.
        QCOMPARE(folder, data.filePath(u"home/"_s));
        // The folder "home" was never made by the test, so EnsureDataFolder has to create it.
        QVERIFY(EnsureDataFolder(folder));
        QVERIFY(IsFolderWritable(folder));
    }

    void loadingWithoutSettingsFile()
    {
        QTemporaryDir data;
        AppState state;
        state.DataFolder = data.path() + u'/';
        // A value left from before must be cleared by loading, not kept because the file has
        // nothing to say.
        state.FolderList = u"stale"_s;
        const LoadedSettings loaded = LoadSettingsAtStartUp(state);
        QVERIFY(!loaded.fileExisted);
        QVERIFY(state.FolderList.isEmpty());
        // Without a file the options stay empty. They become "0" or "False" only when a file
        // exists but lacks the key, as the next test shows.
        QVERIFY(state.IncludeSubFolders.isEmpty());
        QVERIFY(state.AutoPlayAllFlag.isEmpty());
        QVERIFY(state.TrackInfoOption.isEmpty());
        QVERIFY(state.StretchBGOption.isEmpty());
        // Loading itself writes this file. A second start would therefore find one, and
        // fileExisted would be true.
        QCOMPARE(readBytes(state.SettingsFile()), QByteArray("[MusicSearch]\r\nAutoPlayAll=\r\n"));
    }

    void loadingAppliesDefaultsAndExactValues()
    {
        QTemporaryDir data;
        AppState state;
        state.DataFolder = data.path() + u'/';
        // TrackInfo, AutoPlayAll and StretchBG are left out on purpose, to see their defaults. The
        // "*" in SearchFolder parts two folders and is passed on unchanged.
        writeBytes(state.SettingsFile(),
                   "[MusicSearch]\r\nSearchFolder=/MUSIC*/MP3\r\nIncludeSubFldrs=yes\r\n"
                   "[Settings]\r\nRememberLast=1\r\nRandomFav=1\r\n");
        const LoadedSettings loaded = LoadSettingsAtStartUp(state);
        QVERIFY(loaded.fileExisted);
        QCOMPARE(state.FolderList, u"/MUSIC*/MP3"_s);
        QCOMPARE(state.IncludeSubFolders, u"yes"_s); // not "Yes": sub-folders stay off
        QCOMPARE(state.TrackInfoOption, u"0"_s);
        QCOMPARE(state.AutoPlayAllFlag, u"False"_s);
        QCOMPARE(state.StretchBGOption, u"0"_s);
        QCOMPARE(state.RandomFavOption, u"1"_s);
        QCOMPARE(state.RememberLastOption, u"1"_s);
        QCOMPARE(loaded.searchBoxText, QString()); // RememberLast without LastSearch

        // LastSearch fills the search box only while RememberLast is "1"; the two loads below
        // differ in nothing else.
        WriteIniValue(state.SettingsFile(), u"Settings"_s, u"LastSearch"_s, u"qu+bo"_s);
        QCOMPARE(LoadSettingsAtStartUp(state).searchBoxText, u"qu+bo"_s);
        WriteIniValue(state.SettingsFile(), u"Settings"_s, u"RememberLast"_s, u"0"_s);
        QCOMPARE(LoadSettingsAtStartUp(state).searchBoxText, QString());
    }

    void shutDownWritesAutoPlayOnlyAfterLoading()
    {
        QTemporaryDir data;
        AppState state;
        state.DataFolder = data.path() + u'/';
        writeBytes(state.SettingsFile(), "[MusicSearch]\r\nAutoPlayAll=True\r\n");
        // AutoPlayAllFlag is still empty at this point. Writing it would wipe out the user's
        // "True", so the call must leave the file alone until settings have been loaded.
        ClearRunStateAndSaveAutoPlay(state); // ended before loading (welcome question)
        QCOMPARE(readBytes(state.SettingsFile()), QByteArray("[MusicSearch]\r\nAutoPlayAll=True\r\n"));
        LoadSettingsAtStartUp(state);
        state.AutoPlayAllFlag = u"False"_s;
        ClearRunStateAndSaveAutoPlay(state);
        QCOMPARE(readBytes(state.SettingsFile()), QByteArray("[MusicSearch]\r\nAutoPlayAll=False\r\n"));
    }

    void unwritableDataFolderStillLoads()
    {
        QTemporaryDir data;
        writeBytes(data.filePath(u"file"_s), "not a folder");
        AppState state;
        // A plain file stands where the parent folder should be, so the data folder cannot be made
        // by anyone, whatever the user's rights.
        state.DataFolder = data.filePath(u"file/Songhound/"_s);
        QVERIFY(!EnsureDataFolder(state.DataFolder));
        // Loading must go on with empty settings when it can neither read nor create the file.
        const LoadedSettings loaded = LoadSettingsAtStartUp(state);
        QVERIFY(!loaded.fileExisted);
        QVERIFY(state.FolderList.isEmpty());
    }

    // --- Common utilities ---
    void folderExistsTrimsCallersPath()
    {
        // FolderExists changes the caller's string: the blanks at both ends and then the closing
        // slash go, so " DIR/ " becomes "DIR".
        QString p = u" "_s + m_dir.path() + u"/ "_s;
        QVERIFY(FolderExists(p));
        QCOMPARE(p, m_dir.path());
        QString file = path(u"afile"_s);
        writeBytes(file, "x");
        QVERIFY(!FolderExists(file));
        QString missing = path(u"nope/"_s);
        QVERIFY(!FolderExists(missing));
        // The text is trimmed even when the answer is no.
        QCOMPARE(missing, path(u"nope"_s));
        // One closing slash is taken off and no more: "//" leaves "/", and "/" leaves nothing.
        QCOMPARE(StripTrailingBackslash(u"//"_s), u"/"_s);
        QCOMPARE(StripTrailingBackslash(u"/"_s), QString());
    }

    void fileExistsWithWildcards()
    {
        writeBytes(path(u"song.mp3"_s), "x");
        QVERIFY(FileExists(path(u"song.mp3"_s)));
        QVERIFY(FileExists(path(u"*.mp3"_s)));
        QVERIFY(FileExists(path(u"s?ng.mp3"_s)));
        // The folder is shared, so no test that runs earlier may put a .wav file there.
        QVERIFY(!FileExists(path(u"*.wav"_s)));
        // A folder counts as existing too, unlike in FolderExists, which refuses plain files;
        // empty text never matches.
        QVERIFY(FileExists(m_dir.path()));
        QVERIFY(!FileExists(QString()));
    }

    void driveExists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exists");
        QTest::addRow("root") << u"/"_s << true;
        QTest::addRow("empty text") << QString() << true;
        QTest::addRow("mount point") << u"/media/usb"_s << true;
        QTest::addRow("mount point with separator") << u"/media/usb/"_s << true;
        // The whole text must be a mount point, with or without a closing slash. A parent folder
        // or the first letters of a mount point's name are not enough.
        QTest::addRow("other folder") << u"/media"_s << false;
        QTest::addRow("part of a name") << u"/media/us"_s << false;
    }
    void driveExists()
    {
        QFETCH(QString, text);
        QFETCH(bool, exists);
        // The list of drives is handed in, so the result does not depend on what is mounted on the
        // computer running the test.
        FixedDrives drives;
        drives.roots = {u"/"_s, u"/media/usb"_s};
        QCOMPARE(DriveExists(text, drives), exists);
    }

    void splitList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::addRow("two") << u"C:/MUSIC*D:/MP3"_s << QStringList{u"C:/MUSIC"_s, u"D:/MP3"_s};
        QTest::addRow("one") << u"C:/MUSIC"_s << QStringList{u"C:/MUSIC"_s};
        // A separator at the very end is not split off but stays with the last part. Joining the
        // parts with "*" gives back the text in all of these rows.
        QTest::addRow("final separator stays") << u"A*B*"_s << QStringList{u"A"_s, u"B*"_s};
        QTest::addRow("empty element") << u"A**B"_s << QStringList{u"A"_s, QString(), u"B"_s};
        QTest::addRow("leading") << u"*A"_s << QStringList{QString(), u"A"_s};
        // Being also the last character, the only separator is kept as text: one part "*", not two
        // empty ones.
        QTest::addRow("only separator") << u"*"_s << QStringList{u"*"_s};
    }
    void splitList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(SplitList(text, u'*'), parts);
    }

    // Each search begins again at the start of the text. In "aabb" the "ab" in the middle becomes
    // "b", giving "abb"; that now begins with "ab" and becomes "bb". A single pass would stop at
    // "abb".
    void replaceText()
    {
        QCOMPARE(ReplaceText(u"C:/MUSIC*D:/"_s, u"*"_s, u" and "_s), u"C:/MUSIC and D:/"_s);
        QCOMPARE(ReplaceText(u"a**b"_s, u"*"_s, u" and "_s), u"a and  and b"_s);
        // Looking again from the start after each replacement.
        QCOMPARE(ReplaceText(u"aabb"_s, u"ab"_s, u"b"_s), u"bb"_s);
        // The new text contains the old one, so starting over each time would never finish. Here
        // each x is replaced once: two become four.
        QCOMPARE(ReplaceText(u"xx"_s, u"x"_s, u"xx"_s), u"xxxx"_s); // ends
        // ReplaceText returns a new text and leaves the caller's alone, unlike FolderExists.
        const QString original = u"a*b"_s;
        QCOMPARE(ReplaceText(original, u"*"_s, u" and "_s), u"a and b"_s);
        QCOMPARE(original, u"a*b"_s);
    }

    void sortStrings()
    {
        // Compared by character code, "ABD" would come first, as capitals precede small letters;
        // case must not count here.
        QStringList list{u"ABD"_s, u"abc"_s};
        SortStrings(list);
        QCOMPARE(list, (QStringList{u"abc"_s, u"ABD"_s}));
        list = {u"b"_s, u"a"_s, u"b"_s};
        // The second argument is the last index to sort, with -1 for the whole list; true sorts
        // downwards.
        SortStrings(list, -1, true);
        QCOMPARE(list, (QStringList{u"b"_s, u"b"_s, u"a"_s}));
        // Equal keys keep their order, both ways.
        list = {u"b1"_s, u"A"_s, u"a"_s, u"B1"_s};
        SortStrings(list);
        QCOMPARE(list, (QStringList{u"A"_s, u"a"_s, u"b1"_s, u"B1"_s}));
        // Sorting downwards is not the upward result reversed: that would give b, A, a, while
        // equal keys must stay as a, A.
        list = {u"a"_s, u"A"_s, u"b"_s};
        SortStrings(list, -1, true);
        QCOMPARE(list, (QStringList{u"b"_s, u"a"_s, u"A"_s}));
        // Only up to the given index.
        list = {u"c"_s, u"b"_s, u"a"_s};
        // The index is included: entries 0 and 1 are sorted and "a" at 2 stays, though it belongs
        // first.
        SortStrings(list, 1);
        QCOMPARE(list, (QStringList{u"b"_s, u"c"_s, u"a"_s}));
        QStringList one{u"x"_s};
        SortStrings(one);
        QCOMPARE(one, QStringList{u"x"_s});
    }

    void sortsNumbersByValue_data() { AddSortCases(); }
    void sortsNumbersByValue()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sorted);
        QStringList list = texts;
        SortStrings(list);
        QCOMPARE(list, sorted);
        // Expecting the exact reverse holds only while no case has two equal texts, since those
        // keep their order both ways. A new case with such a pair would fail here.
        SortStrings(list, -1, true);
        std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(list, sorted);
    }

    void sortsNumbersByValueInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addRow("C (English stands in)") << u"C"_s;
        QTest::addRow("English") << u"en_US"_s;
        QTest::addRow("German (dot groups)") << u"de_DE"_s;
        QTest::addRow("French (space groups)") << u"fr_FR"_s;
        QTest::addRow("Swedish") << u"sv_SE"_s;
    }
    void sortsNumbersByValueInEveryLocale()
    {
        QFETCH(QString, locale);
        // Remembers the default locale, which is shared by the whole process. It is put back
        // before the comparison, because a failing QCOMPARE leaves the function at once.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QLocale l;
        // toString() writes 1234 with the group sign of the locale, in German "1.234". Read as a
        // fraction it would sort before 57; it has to count as 1234 and come after 193.
        QStringList list{l.toString(1234) + u" KB"_s, u"Track 10"_s, u"track 9"_s,
                         l.toString(193) + u" KB"_s, l.toString(57) + u" KB"_s};
        SortStrings(list);
        QLocale::setDefault(before);
        QCOMPARE(list, (QStringList{u"57 KB"_s, u"193 KB"_s, l.toString(1234) + u" KB"_s,
                                    u"track 9"_s, u"Track 10"_s}));
    }

    void digitGroupsOnlyBetweenDigits_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        // Joined, "1,000" is 1000 and follows 999. Taken as 1 and a separate 000, it would come
        // first.
        QTest::addRow("a group of three joins") << u"999 KB"_s << u"1,000 KB"_s;
        QTest::addRow("two groups") << u"999,999"_s << u"1,000,000"_s;
        // A group has exactly three digits, so "1,2345" begins with the number 1 and sorts before
        // 1999. Joined to 12345 it would come after.
        QTest::addRow("four digits are no group") << u"1,2345"_s << u"1,999"_s;
        // Here 12 is compared with 999; joined to 1234 the order would turn round.
        QTest::addRow("two digits are no group") << u"12,34"_s << u"999"_s;
        // With no digit before it the comma is ordinary text and sorts before the 5. Skipped as a
        // group sign, it would leave 123, which is more than 5.
        QTest::addRow("no digit before") << u"x,123"_s << u"x5"_s;
    }
    void digitGroupsOnlyBetweenDigits()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        const QLocale before;
        QLocale::setDefault(QLocale::c());
        // Created while the C locale is the default and used after the old one is back, so the
        // object has to keep the group sign it was made with.
        const SortCollation order = SortCollator();
        QLocale::setDefault(before);
        QVERIFY(order.Compare(lower, higher) < 0);
        QVERIFY(order.Compare(higher, lower) > 0);
        // The keys must order texts exactly as Compare does, or sorting by key and comparing
        // directly would disagree.
        QVERIFY(order.Key(lower).compare(order.Key(higher)) < 0);
    }

    void shuffleArray()
    {
        // Lists of one and of no entry have nothing to exchange and must come through unharmed.
        QStringList one{u"only"_s};
        ShuffleArray(one);
        QCOMPARE(one, QStringList{u"only"_s});
        QStringList empty;
        ShuffleArray(empty);
        QVERIFY(empty.isEmpty());

        QStringList list;
        for (int i = 0; i < 50; ++i)
            list.append(QString::number(i));
        QStringList shuffled = list;
        // A fixed seed gives the same draws in each run, so the check that the order has changed
        // cannot fail now and then by chance.
        QRandomGenerator random(42);
        ShuffleArray(shuffled, random);
        QVERIFY(shuffled != list);
        QStringList sorted = shuffled;
        // Sorted by number, because as text "10" would come before "2". Equality with the first
        // list then proves that nothing was lost or doubled.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QCOMPARE(sorted, list);

        // Every position is reachable: the first element lands everywhere over many draws.
        QSet<qsizetype> places;
        // The same generator runs on, so the rounds differ. With four places and 400 rounds, an
        // even shuffle puts "a" in each about 100 times.
        for (int round = 0; round < 400; ++round) {
            QStringList small{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
            ShuffleArray(small, random);
            places.insert(small.indexOf(u"a"_s));
        }
        // The set keeps each place once, so 4 means that 0 to 3 all occurred, including the place
        // where "a" began.
        QCOMPARE(places.size(), 4);
    }

    void linesSplitAtAnyEnd()
    {
        // CR and LF together are one line end, while either alone is one too; otherwise an empty
        // line would appear between a and b.
        QCOMPARE(SplitLinesAnyEnd(u"a\r\nb\rc\nd"_s),
                 (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        // A blank line in the middle is kept, but the line end after b does not start another
        // line.
        QCOMPARE(SplitLinesAnyEnd(u"a\r\n\r\nb\r\n"_s), (QStringList{u"a"_s, QString(), u"b"_s}));
        // Text is written as UTF-8, and the last line gets its CRLF as well.
        QCOMPARE(JoinLinesCrLf({u"x"_s, u"\u00e9"_s}), QByteArray("x\r\n\xc3\xa9\r\n"));
    }

    void wholeFilesAreRead_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addRow("empty") << qsizetype(0);
        QTest::addRow("small") << qsizetype(1000);
        // The sizes lie on both sides of 1048576 bytes, so a way of reading chosen by size is
        // tried below, at and above that mark.
        QTest::addRow("just under a megabyte") << qsizetype((1 << 20) - 1);
        QTest::addRow("a megabyte") << qsizetype(1 << 20);
        QTest::addRow("five megabytes and some") << qsizetype(5 * (1 << 20) + 4093);
    }
    void wholeFilesAreRead()
    {
        // Large files go into one prepared block: every byte arrives, in place.
        QFETCH(qsizetype, size);
        QByteArray data(size, Qt::Uninitialized);
        // The first term repeats every 256 bytes, so by itself it would hide data moved by, say,
        // 4096 bytes. The second grows by one every 4099 bytes and makes such a shift visible.
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char(i * 7 + i / 4099);
        writeBytes(path(u"whole.bin"_s), data);
        bool ok = false;
        const QByteArray read = ReadWholeFile(path(u"whole.bin"_s), &ok);
        // The flag is needed for the empty file, where no bytes are the right result and could
        // equally mean a failed read.
        QVERIFY(ok);
        QCOMPARE(read.size(), size);
        QVERIFY(read == data);
    }

    void preparingABlockKeepsWhatItHolds()
    {
        // The request covers whole pages inside the block; what is written stays.
        QByteArray block(3 * (1 << 20) + 777, Qt::Uninitialized);
        // A period of 251 does not divide a page of 4096 bytes, so exchanged or repeated pages
        // would be noticed.
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i % 251);
        // At first both arrays share their bytes. The call to block.data() below gives block a
        // copy of its own, so the last check compares two separate memories.
        const QByteArray before = block;
        // Neither end lies on a page boundary by design: the range begins 13 bytes in and stops 87
        // bytes before the end, and the bytes around it must stay as well.
        PrepareLargeBlock(block.data() + 13, block.size() - 100);
        PrepareLargeBlock(block.data(), 10);        // too small: nothing
        PrepareLargeBlock(nullptr, block.size());   // nothing either
        QVERIFY(block == before);
    }

    // ---------------------------------------------------------------- paths as bytes

    void pathBytesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // Stands in the shown text once for each byte that is not part of valid UTF-8.
        const QChar bad = QChar::ReplacementCharacter;
        QTest::addRow("ascii") << QByteArray("/music/a b.mp3") << u"/music/a b.mp3"_s;
        QTest::addRow("utf-8") << QByteArray("/m/D\xc3\xa9j\xc3\xa0.mp3") << u"/m/Déjà.mp3"_s;
        QTest::addRow("latin-1") << QByteArray("/m/D\xe9j\xe0 qu bo.mp3")
                                 << u"/m/D"_s + bad + u"j"_s + bad + u" qu bo.mp3"_s;
        QTest::addRow("latin-1 folder") << QByteArray("/m/Caf\xe9/x.mp3") << u"/m/Caf"_s + bad + u"/x.mp3"_s;
        // These bytes would encode U+DC80, half of a surrogate pair, which UTF-8 does not allow.
        // They count as three stray bytes, not as one character.
        QTest::addRow("encoded surrogate") << QByteArray("/\xed\xb2\x80") << u"/"_s + bad + bad + bad;
        // An overlong spelling of "/". Accepted as a slash it would come back as one byte instead
        // of two and would split the name.
        QTest::addRow("overlong") << QByteArray("/\xc0\xaf") << u"/"_s + bad + bad;
        // The first two bytes of a three-byte character: the name ends too early, and both are
        // kept as stray bytes.
        QTest::addRow("cut sequence") << QByteArray("/a\xe2\x82") << u"/a"_s + bad + bad;
        QTest::addRow("four bytes") << QByteArray("/\xf0\x9f\x8e\xb5.mp3") << u"/🎵.mp3"_s;
        // Found by fuzzing: a character whose second half lies among the
        // stand-ins for bytes (U+1F480 is U+D83D U+DC80) was written as a byte.
        QTest::addRow("four bytes ending in U+DC80") << QByteArray("/m/\xf0\x9f\x92\x80.mp3")
                                                     << u"/m/\U0001F480.mp3"_s;
        // The first and last B3 are stray. The four bytes between them are U+33CF3, whose second
        // half is U+DCF3, so it must not be mistaken for the stray byte F3.
        QTest::addRow("such a character beside a stray byte")
            << QByteArray("\xb3\xf0\xb3\xb3\xb3\xb3") << bad + u"\U00033CF3"_s + bad;
        QTest::addRow("mixed") << QByteArray("\xff\xc3\xa9\xfe") << bad + u"é"_s + bad;
        // Line breaks are shown as the signs U+240D and U+240A, so a path takes one line on screen
        // while its bytes stay as they are.
        QTest::addRow("line breaks") << QByteArray("/a\r\nb") << u"/a\u240D\u240Ab"_s;
        // Found by fuzzing: a name beginning with the bytes of U+FEFF lost them.
        QTest::addRow("U+FEFF first") << QByteArray("\xef\xbb\xbf/~m\xc3\xad.mp3") << u"\uFEFF/~mí.mp3"_s;
        QTest::addRow("U+FEFF twice first") << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx") << u"\uFEFF\uFEFFx"_s;
    }
    void pathBytesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString path = PathFromBytes(bytes);
        // The path text has to give back the exact bytes, since these are what opens the file;
        // ShownPath is for reading only.
        QCOMPARE(PathToBytes(path), bytes);
        QCOMPARE(ShownPath(path), shown);
        // A name that decodes to U+FFFD itself is a different name.
        if (shown.contains(QChar::ReplacementCharacter))
            QVERIFY(PathToBytes(ShownPath(path)) != bytes);
    }

    void filesAreReachedByTheirBytes()
    {
        QTemporaryDir tmp;
        const QByteArray folder = QFile::encodeName(tmp.path()) + "/Caf\xe9";
        // The folder is made by a system call because its name is not valid UTF-8 and has to reach
        // the disk byte for byte.
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QByteArray file = folder + "/D\xe9j\xe0.mp3";
        {
            // The block closes the file, and AutoCloseHandle closes the handle from fopen() with
            // it. The five bytes must be on disk before PathInfoOf asks for the size.
            QFile f;
            QVERIFY(f.open(::fopen(file.constData(), "wb"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            f.write("12345");
        }
        const QString path = PathFromBytes(file);
        const PathInfo info = PathInfoOf(path);
        QVERIFY(info.isFile);
        QCOMPARE(info.size, 5);
        QVERIFY(IsFolder(PathFromBytes(folder)));
        QVERIFY(!IsPlainFile(PathFromBytes(folder)));
        QVERIFY(!IsPlainFile(ShownPath(path))); // the shown text names no file
        QFile opened;
        QVERIFY(OpenPathFile(opened, path, QIODevice::ReadOnly));
        QCOMPARE(opened.readAll(), QByteArray("12345"));
        // The result holds bare names without the folder, in the same form PathFromBytes gives, so
        // they can be used to build further paths.
        QCOMPARE(FolderEntryNames(PathFromBytes(folder), EntryKind::Files), QStringList{PathFromBytes("D\xe9j\xe0.mp3")});
        QVERIFY(FolderEntryNames(PathFromBytes(folder), EntryKind::Folders).isEmpty());
        // The folder and the missing file drop out without an error.
        QCOMPARE(PlainFilesOf({path, PathFromBytes(folder), u"/no/such.mp3"_s}), QStringList{path});
        QFile folderAsFile;
        // Linux lets a folder be opened for reading, so the refusal cannot be left to the open
        // call.
        QVERIFY(!OpenPathFile(folderAsFile, PathFromBytes(folder), QIODevice::ReadOnly));
    }

    void playlistLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("plain") << QByteArray("/m/a b.mp3") << QByteArray("/m/a b.mp3");
        QTest::addRow("utf-8") << QByteArray("/m/Bj\xc3\xb6rk.mp3") << QByteArray("/m/Bj\xc3\xb6rk.mp3");
        // A blank or a question mark alone does not call for a URL; the path stays a plain line.
        QTest::addRow("question mark, leading space") << QByteArray("/m/ why?.mp3") << QByteArray("/m/ why?.mp3");
        // What VLC misreads as a plain line: a byte that is not UTF-8, "#", "%XX".
        QTest::addRow("latin-1") << QByteArray("/m/D\xe9j\xe0.mp3") << QByteArray("file:///m/D%E9j%E0.mp3");
        QTest::addRow("hash inside") << QByteArray("/m/a#1.mp3") << QByteArray("file:///m/a%231.mp3");
        QTest::addRow("hash first") << QByteArray("/m/#1.mp3") << QByteArray("file:///m/%231.mp3");
        // Read as an escape, %41 would be the letter A and the name "100A.mp3". The percent sign
        // itself is therefore written as %25, which gives "100%2541".
        QTest::addRow("escape-like") << QByteArray("/m/100%41.mp3") << QByteArray("file:///m/100%2541.mp3");
        // Once a line has to be a URL, blanks and question marks are escaped too, although they
        // would be fine in a plain line.
        QTest::addRow("percent and hash") << QByteArray("/m/ #1 100%?.mp3")
                                          << QByteArray("file:///m/%20%231%20100%25%3F.mp3");
        QTest::addRow("LF") << QByteArray("/m/new\nline.mp3") << QByteArray("file:///m/new%0Aline.mp3");
        // Slashes stay as they are, since they part the folders; the line break next to one is
        // escaped.
        QTest::addRow("CR in folder") << QByteArray("/m/a\r/\nx\xe9.mp3")
                                      << QByteArray("file:///m/a%0D/%0Ax%E9.mp3");
        QTest::addRow("crafted folder") << QByteArray("/m/x\n/etc/passwd\n/y.mp3")
                                        << QByteArray("file:///m/x%0A/etc/passwd%0A/y.mp3");
    }
    void playlistLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, line);
        const QString path = PathFromBytes(bytes);
        QCOMPARE(PlaylistLineOf(path), line);
        // A path has to take exactly one line of the playlist, or the rest of its name would be
        // read as another entry.
        QVERIFY(!line.contains('\n') && !line.contains('\r'));
        // The way back must give the same bytes from either form of line, and the same path from
        // the QUrl.
        QCOMPARE(PathToBytes(PathOfPlaylistLine(line)), bytes);
        QCOMPARE(PathOfFileUrl(FileUrlOf(path)), path);
        // The URL is built in two ways, as a QUrl and directly as bytes; both must come out alike.
        QCOMPARE(FileUrlOf(path).toEncoded(), FileUrlBytes(path));
    }

    void playlistUrlsRead_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("bytes");
        // Hex digits in small letters are accepted, although PlaylistLineOf writes capitals.
        QTest::addRow("escapes") << QByteArray("file:///m/%20%20x%E9%3f.mp3") << QByteArray("/m/  x\xe9?.mp3");
        // The host "localhost" means this computer and is dropped like the empty one.
        QTest::addRow("localhost") << QByteArray("file://localhost/m/a%23b.mp3") << QByteArray("/m/a#b.mp3");
        // Written by hand or by other programs: kept as part of the name.
        QTest::addRow("literal ? and #") << QByteArray("file:///m/a?b#c.mp3") << QByteArray("/m/a?b#c.mp3");
        // The percent sign is followed by ".m", not by two hex digits, so it is a plain character.
        QTest::addRow("percent without escape") << QByteArray("file:///m/100%.mp3") << QByteArray("/m/100%.mp3");
        // The line ends after one digit; the reader must not look beyond it for the second.
        QTest::addRow("percent and one digit") << QByteArray("file:///m/x%4") << QByteArray("/m/x%4");
        QTest::addRow("literal space") << QByteArray("file:///m/a b.mp3") << QByteArray("/m/a b.mp3");
        // Another computer's file has no local path, so the line is kept whole as a name, as is
        // the one with no path below.
        QTest::addRow("other host") << QByteArray("file://host/m/a.mp3") << QByteArray("file://host/m/a.mp3");
        QTest::addRow("no path") << QByteArray("file://") << QByteArray("file://");
    }
    void playlistUrlsRead()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, bytes);
        QCOMPARE(PathToBytes(PathOfPlaylistLine(line)), bytes);
    }

    void playerSafeLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("safe");
        QTest::addRow("plain") << QByteArray("/m/a.mp3") << QByteArray("/m/a.mp3");
        QTest::addRow("hash") << QByteArray("/m/a#b.mp3") << QByteArray("file:///m/a%23b.mp3");
        QTest::addRow("latin-1") << QByteArray("/m/Bj\xf6rk.mp3") << QByteArray("file:///m/Bj%F6rk.mp3");
        // A line that is already a URL is not escaped again, which would turn %23 into %2523 and
        // name another file.
        QTest::addRow("url") << QByteArray("file:///m/a%23b.mp3") << QByteArray("file:///m/a%23b.mp3");
        QTest::addRow("relative") << QByteArray("a#b.mp3") << QByteArray("a#b.mp3");
        // Directives keep their "#" and "%"; as a URL the line would no longer be a directive.
        QTest::addRow("directive") << QByteArray("#EXTINF:1,a%b") << QByteArray("#EXTINF:1,a%b");
    }
    void playerSafeLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, safe);
        QCOMPARE(PlayerSafeLine(line), safe);
        // The question whether players misread a line must agree with what PlayerSafeLine does:
        // yes exactly when the line is changed.
        QCOMPARE(PlayersMisreadLine(line), safe != line);
        // The rewritten line has to lead to the same file as the original.
        QCOMPARE(PathToBytes(PathOfPlaylistLine(safe)), PathToBytes(PathOfPlaylistLine(line)));
    }

    void relativeNamesKeepTheirBytes()
    {
        // A URL names a full path: a relative name is written as it is.
        // (Nor is a name beginning with ":", which Qt takes for one of its resources.)
        for (const QByteArray& bytes : {QByteArray("%z7mp3\x01"), QByteArray("a#b.mp3"), QByteArray("Bj\xf6rk.mp3"),
                                        QByteArray(":\xc8\xc8#c.mp3"), QByteArray("\xef\xbb\xbft.mp3")}) {
            // Names with a stray byte, "#" or "%" would become URLs if they began with a slash.
            // Without one they pass through writing, reading and PlayerSafeLine unchanged.
            QCOMPARE(PlaylistLineOf(PathFromBytes(bytes)), bytes);
            QCOMPARE(PathToBytes(PathOfPlaylistLine(bytes)), bytes);
            QCOMPARE(PlayerSafeLine(bytes), bytes);
        }
    }

    void playlistDirectives()
    {
        QVERIFY(IsPlaylistDirective("#EXTM3U"));
        QVERIFY(IsPlaylistDirective("#EXTINF:123,Artist - Title"));
        // Only a "#" at the start of the line makes a directive; inside a path it is part of the
        // name.
        QVERIFY(!IsPlaylistDirective("/m/#1.mp3"));
    }
};

QTEST_GUILESS_MAIN(tst_core)
#include "tst_core.moc"
