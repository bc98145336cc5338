/*
 * Tests the making of song lists, from single rules up to whole runs. The early tests check
 * titles, folder walks, sorting and the two document writers directly, in memory or on temporary
 * folders. The later ones go through MakeListFile by way of Run, which joins settings, fake seams,
 * recorded progress and a stop flag, and then look at the outcome, the messages shown, the
 * progress steps and the files left on a temporary desktop. Stops are made repeatable by the
 * recording progress, which sets the flag at a chosen pump or caption. The order that the run
 * tests expect is name check, folder check, walk, sort, write.
 */
#include "core/appstate.h"
#include "core/cancelflag.h"
#include "core/utilities.h"
#include "lists/listdocuments.h"
#include "lists/listmaker.h"
#include "lists/listprogress.h"
#include "lists/listsession.h"
#include "lists/listwalkers.h"
#include "search/searchdriver.h"
#include "support/fakeseams.h"
#include "support/sortcases.h"
#include "support/testfiles.h"

#include "buildinfo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so a test that needs
// the difference must also check that the file exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** The lines of a document written with CR LF (a final CR LF ends the last line). */
QStringList crLfLines(const QByteArray& document)
{
    // Splitting leaves an empty last element when the text ends with CR LF. Only that one is
    // removed, so a real blank line before it survives: "a\r\n\r\n" splits into "a", "", "" and
    // comes back as "a", "".
    QStringList lines = QString::fromUtf8(document).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Writes into memory instead of a file. A refused write gives the word "failed" rather than the
// bytes written so far, so a comparison with the expected document cannot pass by accident on
// partial output.
QByteArray textDocument(qint64 count, const QString& folders, const QStringList& entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const CancelFlag cancel;
    ListProgress progress;
    return WriteTextList(buffer, count, folders, entries, cancel, progress) ? buffer.data()
                                                                           : QByteArray("failed");
}

// The HTML counterpart of textDocument. The number after the last "*" of each entry refers to the
// given folders object, so the caller must have taken the numbers from that same object.
QByteArray htmlDocument(qint64 count, const QString& foldersText, const QStringList& entries,
                        const HtmlListFolders& folders)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const CancelFlag cancel;
    ListProgress progress;
    return WriteHtmlList(buffer, count, foldersText, entries, folders, cancel, progress)
               ? buffer.data()
               : QByteArray("failed");
}

/** Undoes the character references of an HTML text. */
QString htmlUnescaped(QString text)
{
    // Decimal references only; a hexadecimal one would stay in the text and make the comparison in
    // the test fail.
    static const QRegularExpression numeric(u"&#(\\d+);"_s);
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Copies the plain text between the previous reference and this one; the text after the
        // last reference is added once the loop is done.
        out += text.mid(last, m.capturedStart() - last);
        // The number is a whole code point, so fromUcs4 can turn one beyond 16 bits into the two
        // UTF-16 units a QString needs.
        const char32_t point = m.captured(1).toUInt();
        out += QString::fromUcs4(&point, 1);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    out.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
    // The ampersand must come last. "&amp;lt;" stands for the text "&lt;"; undoing "&amp;" first
    // would create a new "&lt;" that the other replacements then turn into "<".
    return out.replace(u"&amp;"_s, u"&"_s);
}

/**
 * Records the steps of a run and shows each missing folder; can stop it at a
 * given point by setting its stop flag.
 */
struct RecordingProgress final : MissingFolderReporter<ListProgress> {
    using MissingFolderReporter::MissingFolderReporter;
    // Not owned. It must point to the flag handed to the code under test before a stop point is
    // set, as Cancel is called through it unchecked; Run's constructor sees to that.
    CancelFlag* cancel = nullptr;
    QStringList steps;
    int pumps = 0;
    // The count starts at 1 with the first pump, so the default of -1 is not reached and the run
    // goes on to its end.
    int stopAfterPumps = -1;      // stop at this many per-entry pumps
    QString stopAtCaption;        // stop when this caption is shown
    std::function<void()> onBegin;

    void Starting() override { steps.append(u"Starting"_s); }
    void Begin(const QString& caption) override
    {
        steps.append(u"Begin:"_s + caption);
        if (onBegin)
            onBegin();
    }
    void SetCaption(const QString& caption) override
    {
        steps.append(u"Caption:"_s + caption);
        if (caption == stopAtCaption)
            cancel->Cancel();
    }
    // Pumps are counted but not added to steps, so the expected step lists do not depend on how
    // many songs a test creates. The test is for equality, so the flag is set once, during the
    // pump with that number.
    void Pump() override
    {
        if (++pumps == stopAfterPumps)
            cancel->Cancel();
    }
    void End() override { steps.append(u"End"_s); }
};

/**
 * One list run's surroundings: the settings, fake seams with a desktop
 * folder, progress, the stop request and what the run found.
 */
struct Run {
    QTemporaryDir desktopDir;
    AppState state;
    FakeSeams fakes;
    // Declared after fakes because members are built in the order of declaration and this one
    // takes fakes.messages. Missing folder reports therefore land in the same message list as
    // those of the run itself.
    RecordingProgress progress{fakes.messages};
    CancelFlag cancel;
    ListSessionOutcome found;
    Run()
    {
        // Points the fake desktop at the temporary folder. A test that needs a bad desktop
        // overwrites this after construction.
        fakes.desktop.folder = desktopDir.path();
        progress.cancel = &cancel;
        state.IncludeSubFolders = u"Yes"_s;
    }
    // The request is built from state on each call, so a test can change settings between two
    // calls on one Run. Messages, steps and the stop flag are not reset: messages pile up, and a
    // Run that was stopped stays stopped.
    ListResult make(ListKind kind, const QString& name = u"MP3 List"_s)
    {
        return MakeListFile(ListServices{fakes.messages, fakes.drives, fakes.desktop, progress},
                            ListRequestFromSettings(state, kind, name), cancel, &found);
    }
    QString desktopFile(const QString& name) const { return desktopDir.path() + u'/' + name; }
    QStringList desktopFiles() const
    {
        // Hidden files are included so that a leftover temporary file with a leading dot would
        // show up too. Folders are not listed.
        return QDir(desktopDir.path()).entryList(QDir::Files | QDir::Hidden);
    }
};

/** What one list walk collected, and whether it went to its end. */
struct Collected {
    QStringList entries;
    qint64 count = 0;
    bool whole = false;
};

/** CollectTextList (folders: CollectHtmlList) of folder, with progress and cancel. */
Collected collect(const QString& folder, const WalkOptions& options, ListProgress& progress,
                  const CancelFlag& cancel, HtmlListFolders* folders = nullptr)
{
    Collected c;
    // The collector fills the fields of c while the walk runs, so c has to outlive it. After a
    // stop the entries gathered so far are still in c, with whole left false.
    const ListCollector collector{c.entries, c.count, progress, cancel};
    // The pointer chooses the kind of walk: null collects finished text lines, otherwise entries
    // of name, "*" and folder number are collected and the folders are registered in the given
    // object.
    c.whole = folders ? CollectHtmlList(folder, options, collector, *folders)
                      : CollectTextList(folder, options, collector);
    return c;
}

/** collect without progress or a stop. */
Collected collect(const QString& folder, const WalkOptions& options = {},
                  HtmlListFolders* folders = nullptr)
{
    ListProgress quiet;
    const CancelFlag cancel;
    return collect(folder, options, quiet, cancel, folders);
}

/** The song lines of a text list (between the heading and the final empty line). */
QStringList textSongs(const QByteArray& document)
{
    const QStringList lines = crLfLines(document);
    // Seven lines come before the songs: title, contact, blank, count, folders, dashes, blank. One
    // blank line follows them, so 7 + 1 = 8 lines are no songs; a document of 13 lines has 5
    // songs, at index 7 to 11.
    return lines.mid(7, lines.size() - 8);
}

/** The link lines of an HTML list. */
QStringList htmlLinks(const QByteArray& document)
{
    const QStringList lines = crLfLines(document);
    // Five lines come before the links and the closing tags take one after them, so 5 + 1 = 6
    // lines are no links. A heading with more or fewer lines would shift these numbers.
    return lines.mid(5, lines.size() - 6);
}

// The part of the missing folder message after the path. The test puts the trimmed path in front,
// so the two leading spaces belong to the expected text.
const QString kFolderErrorTail =
    u"  does not appear to exist\r\n\r\nPossible causes...\r\nYou may have typed the Path incorrectly, or\r\n"
    u"The CD, Jazz or other removable device may be missing (if that is the drive letter)\r\n\r\n"
    u"Please correct this next time you run Songhound."_s;

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data runs first and fills the rows for
// the slot without that ending, which is then called once per row. The tests share no fixture:
// each builds its own temporary folders and Run, so none relies on the order.
class tst_lists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void songTitles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addRow("short song") << u"a.mp3"_s << u"a"_s;
        QTest::addRow("capital extension") << u"Song.MP3"_s << u"Song"_s;
        QTest::addRow("three characters") << u"mp3"_s << QString();
        QTest::addRow("four characters") << u"xmp3"_s << QString();
        QTest::addRow("only extension") << u".mp3"_s << QString();
        QTest::addRow("other extension") << u"Song.mp3.txt"_s << QString();
        // The ending "mp3" decides, not the dot, and four characters are cut whatever the fourth
        // one is: "Mysongmp3" loses "gmp3" and leaves "Myson". A name of four characters or fewer
        // has nothing left and gives no title.
        QTest::addRow("no dot") << u"Mysongmp3"_s << u"Myson"_s;
        QTest::addRow("mixed case mp3") << u"x.mP3"_s << u"x"_s;
        QTest::addRow("capital 3 is no 3") << u"x.mpE"_s << QString();
        // The emoji takes two UTF-16 units, so this name is five units long but only four
        // characters. Cutting four units would leave half of a surrogate pair as a title; the
        // expected result is no title.
        QTest::addRow("emoji is one character") << u"\U0001F600mp3"_s << QString();
        QTest::addRow("emoji title") << u"\U0001F600.mp3"_s << u"\U0001F600"_s;
    }
    void songTitles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        // QString compares null and empty as equal, so the rows without a title accept either.
        QCOMPARE(ListSongTitle(name).toString(), title);
    }

    void textWalkListsEverySongName()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        // Mixes songs with names that must be left out: those too short for a title, a wrong
        // ending, and a song inside a hidden folder. "Old mp3" is a folder whose own name ends in
        // "mp3", so it yields the title "Old" besides the song inside it.
        for (const QString& name : {u"a.mp3"_s, u"Song.MP3"_s, u"mp3"_s, u"xmp3"_s, u".mp3"_s,
                                    u"Song.mp3.txt"_s, u"Old mp3/in.mp3"_s, u"sub/deep/d.mp3"_s,
                                    u".hidden/h.mp3"_s, u"notes.txt"_s})
            touchPath(root + u'/' + name);
        QVERIFY(QDir(root).mkdir(u"Folder.mp3"_s));

        const Collected state = collect(root);
        QVERIFY(state.whole);
        QStringList entries = state.entries;
        // The order in which a folder is read is not fixed, so the entries are sorted before
        // comparing. This plain sort puts capitals before small letters, hence "Song" before "a".
        entries.sort();
        // A folder named like a song is listed, and walked.
        QCOMPARE(entries, (QStringList{u"Folder\r\n"_s, u"Old\r\n"_s, u"Song\r\n"_s, u"a\r\n"_s,
                                       u"d\r\n"_s, u"in\r\n"_s}));
        QCOMPARE(state.count, 6);

        // With both options off the walk stays in the top folder: "d" and "in" are gone. "Folder"
        // and "Old" remain, because their names are found in the top folder itself.
        Collected flat = collect(root, WalkOptions{false, false});
        QVERIFY(flat.whole);
        flat.entries.sort();
        QCOMPARE(flat.entries,
                 (QStringList{u"Folder\r\n"_s, u"Old\r\n"_s, u"Song\r\n"_s, u"a\r\n"_s}));
    }

    void htmlEntryHasSortKeyAndFolder()
    {
        QTemporaryDir tmp;
        touchPath(tmp.path() + u"/Music/Song.mp3"_s);
        touchPath(tmp.path() + u"/Music/sub/a*b.mp3"_s);
        HtmlListFolders folders;
        const Collected state = collect(tmp.path() + u"/Music"_s, {}, &folders);
        QVERIFY(state.whole);
        QStringList entries = state.entries;
        entries.sort();
        // The walk has already numbered this folder, so asking again returns the same number and
        // adds nothing, which the Count of 2 below confirms.
        const qsizetype music = folders.Number(tmp.path() + u"/Music"_s);
        const qsizetype sub = folders.Number(tmp.path() + u"/Music/sub"_s);
        QCOMPARE(folders.Count(), 2);
        // The folder number follows the last "*". A name may contain a star itself, as in
        // "a*b.mp3", but a number cannot, so searching from the end splits the entry correctly.
        QCOMPARE(entries, (QStringList{u"Song.mp3*%1"_s.arg(music), u"a*b.mp3*%1"_s.arg(sub)}));
        QCOMPARE(folders.UrlStart(sub), u"file://"_s + tmp.path() + u"/Music/sub/"_s);
        // The link line: the key goes (up to the last "*"), the link is made.
        QCOMPARE(ExtractSongName(entries.at(0), folders),
                 u"<a href=\"file://"_s + tmp.path() + u"/Music/Song.mp3\">Song</a><br>\r\n"_s);
        // The star in the name is escaped in two ways, as %2A in the address and as &#42; in the
        // visible title.
        QCOMPARE(ExtractSongName(entries.at(1), folders),
                 u"<a href=\"file://"_s + tmp.path() + u"/Music/sub/a%2Ab.mp3\">a&#42;b</a><br>\r\n"_s);
    }

    void htmlLinkKeepsTheBytesOfNamesThatAreNotUtf8()
    {
        QTemporaryDir tmp;
        // The bytes E9 and FF are not valid UTF-8 here, so decoding the name to a QString would
        // replace them and lose the real name.
        const QByteArray raw = QFile::encodeName(tmp.path()) + "/caf\xe9 \xff.mp3"; // Latin-1 bytes
        // The file is created by its raw bytes through the system call, since a path passed as
        // QString could not carry them. A file system that refuses such names fails the check
        // below.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Declared after tmp, so it runs before tmp's destructor and deletes the odd name by its
        // bytes. It also runs when a check below ends the test early.
        const auto removeRaw = qScopeGuard([&] { removeTreeByBytes(QFile::encodeName(tmp.path())); });
        HtmlListFolders folders;
        const Collected state = collect(tmp.path(), {}, &folders);
        QVERIFY(state.whole);
        QCOMPARE(state.entries.size(), 1);
        const QString link = ExtractSongName(state.entries.first(), folders);
        // Field 1 between double quotes is the address, as a quote inside it would have been
        // escaped.
        const QString href = link.section(u'"', 1, 1);
        QVERIFY2(href.endsWith(u"/caf%E9%20%FF.mp3"_s), qPrintable(href));
        // Takes the path with its escapes intact and decodes it to bytes, not to text. Going
        // through decoded text would lose E9 and FF, and the round trip to the original name would
        // prove nothing.
        QCOMPARE(QByteArray::fromPercentEncoding(QUrl(href).path(QUrl::FullyEncoded).toLatin1()), raw);
    }

    void walkStopsWhenStopped()
    {
        QTemporaryDir tmp;
        for (int i = 0; i < 30; ++i)
            touchPath(tmp.path() + u"/s%1.mp3"_s.arg(i));
        Run run;
        // There is one pump per entry, so the flag is set at the fifth song and the walk must end
        // before it takes a sixth of the 30.
        run.progress.stopAfterPumps = 5;
        const Collected stopped = collect(tmp.path(), {}, run.progress, run.cancel);
        QVERIFY(!stopped.whole);
        QCOMPARE(stopped.entries.size(), 5);
    }

    void htmlSortKeepsTheOrderOfWholeEntries()
    {
        // Names and folders without accents or escapes: ordering by key, then
        // by folder, must give what sorting the whole entries gives.
        QTemporaryDir tmp;
        const QStringList folders{u"x"_s, u"Y"_s, u"xa"_s, u"b/c"_s, u"B"_s};
        // The names are close to each other on purpose: they differ in case only, or one is the
        // beginning of another, or a space, hyphen or ".mp3" sits in the middle. These are the
        // places where sorting by key could part from sorting whole entries.
        const QStringList names{u"ab.mp3"_s, u"Ab.mp3"_s, u"ab.mp3 (2).mp3"_s, u"b.mp3"_s,
                                u"a b.mp3"_s, u"a-b.mp3"_s, u"B.MP3"_s, u"ab.mp3x.mp3"_s};
        for (const QString& folder : folders)
            for (const QString& name : names)
                touchPath(tmp.path() + u'/' + folder + u'/' + name);
        HtmlListFolders songFolders;
        const Collected state = collect(tmp.path(), {}, &songFolders);
        QVERIFY(state.whole);
        // The whole entries of the page: sort key and link line.
        QStringList whole;
        // Keeps the key with the star after it and puts the link line in place of the folder
        // number. "b.mp3*2", for instance, becomes "b.mp3*" followed by its link to the folder
        // with number 2.
        for (const QString& entry : std::as_const(state.entries))
            whole.append(entry.left(ListSortKeyEnd(entry) + 1) + ExtractSongName(entry, songFolders));
        // The reference order, from the general string sort over the full text.
        SortStrings(whole);
        QStringList fast = state.entries;
        SortHtmlListEntries(fast, songFolders);
        // The short entries are expanded only after sorting, in the same way as above, so that a
        // difference between the lists can come only from their order.
        for (QString& entry : fast)
            entry = entry.left(ListSortKeyEnd(entry) + 1) + ExtractSongName(entry, songFolders);
        QCOMPARE(fast, whole);
        // Equal names come in the order of their folders, letter case ignored.
        const QStringList bs = fast.filter(u"\">b</a>"_s, Qt::CaseInsensitive);
        // "b.mp3" and "B.MP3" both have the title b when case is ignored, and each lies in 5
        // folders, so 10 links match. "a b" does not, as the filter wants the title to start right
        // after the tag.
        QCOMPARE(bs.size(), 10);
        // Each folder holds two of the ten links, so its pair starts at an even index: B at 0, b/c
        // at 2, x at 4, xa at 6 and Y at 8.
        QVERIFY(bs.at(0).contains(u"/B/b.mp3"_s, Qt::CaseInsensitive));
        QVERIFY(bs.at(2).contains(u"/b/c/"_s));
        QVERIFY(bs.at(4).contains(u"/x/"_s));
        QVERIFY(bs.at(8).contains(u"/Y/"_s));
    }

    void textDocumentLineByLine()
    {
        // ListFoldersText turns the stored form, with "*" between folders, into words:
        // "C:\\Music*D:\\Songs" is shown with " and " between the two paths.
        const QByteArray doc = textDocument(
            3, ListFoldersText(u"C:\\Music*D:\\Songs"_s, false), {u"a\r\n"_s, u"b\r\n"_s, u"b\r\n"_s});
        const QByteArray expected =
            "Songhound - List Maker\r\n"
            "Contact " + QByteArray(BuildInfo::kSupportEmail) + " or go to "
            + QByteArray(BuildInfo::kHomePage) + "\r\n"
            "\r\n"
            "There were 3 songs found in... \r\n"
            "C:\\Music and D:\\Songs\r\n"
            + QByteArray(65, '-') + "\r\n"
            "\r\n"
            "a\r\nb\r\nb\r\n"
            "\r\n";
        QCOMPARE(doc, expected);
        // With the flag set, the folders given do not appear in the text at all.
        QCOMPARE(ListFoldersText(u"/music"_s, true),
                 u"a search through all drives of your computer."_s);
    }

    void htmlDocumentLineByLine()
    {
        const QByteArray home(BuildInfo::kHomePage);
        HtmlListFolders folders;
        // The folder has to be numbered before the entries are written, since the number is part
        // of each entry. The same folders object then goes to the writer to turn it back into an
        // address.
        const QString m = QString::number(folders.Number(u"/m"_s));
        const QByteArray doc =
            htmlDocument(2, u"/m & <n>"_s, {u"A.mp3*"_s + m, u"b.mp3*"_s + m}, folders);
        const QByteArray expected =
            "<html><body>\r\n"
            "<b><H2 align='center'>Songhound</H2><H3 align='center'>Wexmoor Software - <a href='"
            + home + "'>" + home + "</a></H3></b></center>\r\n"
            "<b><p align='center'>There were 2 songs found in /m &amp; &lt;n&gt;</b></p></center>\r\n"
            "<p align='center'>" + QByteArray(54, '*') + "</p></center>\r\n"
            "<align='left'>\r\n"
            "<a href=\"file:///m/A.mp3\">A</a><br>\r\n"
            "<a href=\"file:///m/b.mp3\">b</a><br>\r\n"
            "</body></html>\r\n";
        QCOMPARE(doc, expected);
    }

    void countsBeyond32767()
    {
        // Over a megabyte, some lines not ASCII: every line arrives, in order, as UTF-8.
        QStringList entries;
        // Every seventh line, from 0 on, has characters that take several bytes in UTF-8. At about
        // 39 bytes a line, 40000 lines come to some 1.5 million bytes, above the 1048576 checked
        // below.
        for (int i = 0; i < 40000; ++i)
            entries.append(u"song number %1 with a longer title%2\r\n"_s.arg(i).arg(i % 7 ? u""_s : u" café ♫"_s));
        const QByteArray doc = textDocument(40000, u"/m"_s, entries);
        QVERIFY(doc.size() > (1 << 20));
        const QStringList lines = crLfLines(doc);
        QCOMPARE(lines.at(3), u"There were 40000 songs found in... "_s);
        // The eight lines around the songs are those that textSongs leaves out.
        QCOMPARE(lines.size() - 8, 40000);
        QCOMPARE(lines.at(7), u"song number 0 with a longer title café ♫"_s);
        // 39999 leaves 1 when divided by 7, so the last line is a plain one. Together with the
        // first line this shows that neither end was cut off.
        QCOMPARE(lines.at(7 + 39999), u"song number 39999 with a longer title"_s);

        CancelFlag cancel;
        ListProgress progress;
        // This call must come before the flag is set, otherwise the stop and not the device could
        // be the reason for the false result.
        QBuffer full; // a device that refuses writes
        full.open(QIODevice::ReadOnly);
        QVERIFY(!WriteTextList(full, 1, u"/m"_s, {u"a\r\n"_s}, cancel, progress));
        QBuffer buffer; // a stop while writing
        buffer.open(QIODevice::WriteOnly);
        cancel.Cancel();
        QVERIFY(!WriteTextList(buffer, 1, u"/m"_s, {u"a\r\n"_s}, cancel, progress));
    }

    void listNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::addRow("plain") << u"MP3 List"_s << true;
        // Dots are refused only when they are the whole name, as in the rows "." and ".." below.
        QTest::addRow("dots inside") << u"My..List v1.2"_s << true;
        QTest::addRow("unicode") << u"Müsik ♫"_s << true;
        QTest::addRow("slash") << u"a/b"_s << false;
        QTest::addRow("climbing out") << u"../../etc/x"_s << false;
        QTest::addRow("absolute") << u"/tmp/x"_s << false;
        QTest::addRow("backslash") << u"a\\b"_s << false;
        QTest::addRow("dot") << u"."_s << false;
        QTest::addRow("dot dot") << u".."_s << false;
        QTest::addRow("line break") << u"a\r\nb"_s << false;
        // 252 characters and the five of ".html" make 257, more than the 255 that common file
        // systems allow for a name. The ending therefore has to be counted with the name.
        QTest::addRow("too long") << QString(252, u'x') << false;
    }
    void listNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        // ListNameProblem returns the reason as text, so an empty result means the name can be
        // used.
        QCOMPARE(ListNameProblem(name, u".html"_s).isEmpty(), usable);
    }

    // ---- whole runs ----

    void emptyNameAsksForOne()
    {
        Run run;
        // A folder is set so that the missing name is the only thing to refuse.
        run.state.FolderList = run.desktopDir.path();
        const ListResult r = run.make(ListKind::Text, QString());
        QCOMPARE(r.outcome, ListOutcome::NameRefused);
        QCOMPARE(run.fakes.messages.shown.size(), 1);
        const ShownMessage& m = run.fakes.messages.shown.first();
        QCOMPARE(m.title, u"Name required"_s);
        QCOMPARE(m.text, u"Please enter a file name"_s);
        QCOMPARE(m.icon, MsgIcon::None);
        QVERIFY(run.progress.steps.isEmpty()); // the dialog stays open
    }

    void unusableNameIsRefusedAndNothingWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("separator") << u"sub/list"_s;
        QTest::addRow("climbing out") << u"../escaped"_s;
        QTest::addRow("dot dot") << u".."_s;
        QTest::addRow("control character") << u"a\tb"_s;
    }
    void unusableNameIsRefusedAndNothingWritten()
    {
        QFETCH(QString, name);
        QTemporaryDir music;
        touchPath(music.path() + u"/a.mp3"_s);
        Run run;
        run.state.FolderList = music.path();
        for (ListKind kind : {ListKind::Text, ListKind::Html}) {
            // One Run serves both kinds and messages accumulate, so the list is emptied to make
            // the count of 1 hold for each kind.
            run.fakes.messages.shown.clear();
            QCOMPARE(run.make(kind, name).outcome, ListOutcome::NameRefused);
            QCOMPARE(run.fakes.messages.shown.size(), 1);
            QCOMPARE(run.fakes.messages.shown.first().title, u"Songhound - List"_s);
            QVERIFY(run.fakes.messages.shown.first().text.startsWith(u"The list name '"_s + name
                                                                     + u"' cannot be used."_s));
        }
        QVERIFY(run.progress.steps.isEmpty());
        QVERIFY(run.desktopFiles().isEmpty());
        // desktopFiles sees only the inside of the desktop folder. A list written through
        // "../escaped" would land beside it and needs its own check.
        QVERIFY(!QFileInfo::exists(run.desktopDir.path() + u"/../escaped.txt"_s));
        QCOMPARE(QDir(music.path()).entryList(QDir::Files), QStringList{u"a.mp3"_s});
    }

    void emptyFolderListIsRefused()
    {
        Run run;
        run.state.WholePCSearch = u"True"_s; // the whole computer needs a folder list too
        const ListResult r = run.make(ListKind::Html);
        QCOMPARE(r.outcome, ListOutcome::NoFolders);
        QCOMPARE(run.fakes.messages.shown.size(), 1);
        const ShownMessage& m = run.fakes.messages.shown.first();
        QCOMPARE(m.title, u"Songhound - Operation Cancelled"_s);
        QCOMPARE(m.text, u"You have not entered a Folder path to search.\r\nThis search has been Cancelled !"_s);
        QCOMPARE(m.icon, MsgIcon::Information);
        // The folder check comes after Starting but before Begin, unlike the name check, which
        // comes before both.
        QCOMPARE(run.progress.steps, QStringList{u"Starting"_s});
        QVERIFY(run.desktopFiles().isEmpty());
    }

    void writesTheTextListAndReplacesAnOldOne()
    {
        QTemporaryDir music;
        for (const QString& name : {u"b.mp3"_s, u"A.mp3"_s, u"c.MP3"_s, u"x/A.mp3"_s, u"y/a.mp3"_s})
            touchPath(music.path() + u'/' + name);
        Run run;
        // The second folder lies inside the first, so x/A.mp3 can be reached in two ways.
        run.state.FolderList = music.path() + u"*"_s + music.path() + u"/x"_s;
        writeBytes(run.desktopFile(u"MP3 List.txt"_s), "old list");

        const ListResult r = run.make(ListKind::Text);
        QCOMPARE(r.outcome, ListOutcome::Written);
        QCOMPARE(r.path, run.desktopFile(u"MP3 List.txt"_s));
        const QByteArray doc = readAll(r.path);
        const QStringList lines = crLfLines(doc);
        // x/A.mp3 lies under both listed folders and is listed once; case is ignored.
        const QStringList songs = textSongs(doc);
        // Five files give five lines: A, x/A and y/a are different files and stay apart although
        // their titles match. The order among equal titles is not tested, hence the lower case.
        QCOMPARE(songs.join(u',').toLower(), u"a,a,a,b,c"_s);
        // The two are A.mp3 and x/A.mp3. A count of 3 would mean that the nested folder was listed
        // twice.
        QCOMPARE(songs.count(u"A"_s), 2);
        QCOMPARE(lines.at(3), u"There were %1 songs found in... "_s.arg(songs.size()));
        QCOMPARE(lines.at(4), music.path() + u" and "_s + music.path() + u"/x"_s);
        QVERIFY(doc.endsWith("\r\n\r\n"));
        QCOMPARE(run.found.count, 5);

        // Asked before the old list was replaced (Yes), then told it is made.
        QCOMPARE(run.fakes.messages.shown.size(), 2);
        QCOMPARE(run.fakes.messages.shown.first().buttons, MsgButtons::YesNo);
        const ShownMessage& m = run.fakes.messages.shown.last();
        QCOMPARE(m.title, u"Songhound - List"_s);
        QCOMPARE(m.text, u"The file 'MP3 List.txt' has been created and placed on your desktop"_s);
        QCOMPARE(m.icon, MsgIcon::None);
        // The captions of a text run have no dots after "Results", those of an HTML run have four.
        // Tests that stop at a caption depend on the exact text.
        QCOMPARE(run.progress.steps,
                 (QStringList{u"Starting"_s, u"Begin:Searching...."_s, u"Caption:Sorting Results"_s,
                              u"Caption:Preparing Results"_s, u"End"_s}));
        QCOMPARE(run.desktopFiles(), QStringList{u"MP3 List.txt"_s}); // no temporary left
    }

    void writesTheHtmlList()
    {
        QTemporaryDir music;
        for (const QString& name : {u"b.mp3"_s, u"A.mp3"_s, u"sub/Song.mp3"_s})
            touchPath(music.path() + u'/' + name);
        Run run;
        run.state.FolderList = music.path() + u"/"_s; // a trailing separator is dropped
        const ListResult r = run.make(ListKind::Html, u"Songs"_s);
        QCOMPARE(r.outcome, ListOutcome::Written);
        QCOMPARE(r.path, run.desktopFile(u"Songs.html"_s));
        const QByteArray doc = readAll(r.path);
        const QString m = music.path();
        QCOMPARE(htmlLinks(doc), (QStringList{
                                     u"<a href=\"file://"_s + m + u"/A.mp3\">A</a><br>"_s,
                                     u"<a href=\"file://"_s + m + u"/b.mp3\">b</a><br>"_s,
                                     u"<a href=\"file://"_s + m + u"/sub/Song.mp3\">Song</a><br>"_s}));
        // The heading shows the folder as it was entered, with its trailing separator, while the
        // links above have a single one.
        QCOMPARE(crLfLines(doc).at(2),
                 u"<b><p align='center'>There were 3 songs found in "_s + m
                     + u"/</b></p></center>"_s);
        QCOMPARE(run.fakes.messages.shown.first().text,
                 u"The file 'Songs.html' has been created and placed on your desktop"_s);
        QCOMPARE(run.progress.steps,
                 (QStringList{u"Starting"_s, u"Begin:Searching...."_s,
                              u"Caption:Sorting Results...."_s, u"Caption:Preparing Results...."_s,
                              u"End"_s}));
    }

    // The rows come from shared sort cases, with the columns texts and sorted. Each text becomes a
    // file name here, so a new case must be valid as one.
    void bothListsSortNumbersByValue_data() { AddSortCases(); }
    void bothListsSortNumbersByValue()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sorted);
        QTemporaryDir music;
        for (const QString& title : texts)
            touchPath(music.path() + u'/' + title + u".mp3"_s);
        Run run;
        run.state.FolderList = music.path();
        // Both runs use the same name, but the endings .txt and .html keep the files apart.
        const ListResult text = run.make(ListKind::Text);
        QCOMPARE(text.outcome, ListOutcome::Written);
        QCOMPARE(textSongs(readAll(text.path)), sorted);
        const ListResult html = run.make(ListKind::Html);
        QCOMPARE(html.outcome, ListOutcome::Written);
        QStringList titles;
        // Takes what follows the first ">" up to the next "<": a link ending in "\">Song</a><br>"
        // gives "Song". The title stays in its escaped form.
        for (const QString& link : htmlLinks(readAll(html.path)))
            titles.append(link.section(u'>', 1).section(u'<', 0, 0));
        QCOMPARE(titles, sorted);
    }

    void htmlLinksAreEscapedAndPointAtTheFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("markup") << u"<b>&\"x\".mp3"_s;
        QTest::addRow("star") << u"a*b.mp3"_s;
        QTest::addRow("quote and hash") << u"it's #1?.mp3"_s;
        QTest::addRow("percent and spaces") << u"100% pure  love.mp3"_s;
        QTest::addRow("accents") << u"Café Müller.mp3"_s;
        QTest::addRow("entity look-alike") << u"a&copy;b.mp3"_s;
        // The second tag has no slash because a file name cannot contain one.
        QTest::addRow("script") << u"<script>alert(1)<script>.mp3"_s;
    }
    void htmlLinksAreEscapedAndPointAtTheFiles()
    {
        QFETCH(QString, name);
        QTemporaryDir music;
        // The folder name has markup characters as well, so the folder part of the address is
        // tested along with the name.
        const QString folder = music.path() + u"/R&B <live>"_s;
        const QString path = folder + u'/' + name;
        touchPath(path);
        Run run;
        run.state.FolderList = music.path();
        QCOMPARE(run.make(ListKind::Html).outcome, ListOutcome::Written);
        const QByteArray doc = readAll(run.desktopFile(u"MP3 List.html"_s));
        const QStringList links = htmlLinks(doc);
        QCOMPARE(links.size(), 1);
        // The address may hold no quote, angle bracket, ampersand or space, so all of these must
        // be percent-encoded. The title may hold "&", since character references begin with it.
        static const QRegularExpression link(u"^<a href=\"([^\"<>&' ]*)\">([^\"<>']*)</a><br>$"_s);
        const auto m = link.match(links.first());
        QVERIFY2(m.hasMatch(), qPrintable(links.first()));
        // Strict mode rejects a badly formed address instead of repairing it, which would hide an
        // escaping mistake.
        const QUrl url(m.captured(1), QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), u"file"_s);
        QCOMPARE(url.toLocalFile(), path);
        // Undoing the escapes must give the file name without its last four characters, the
        // ".mp3".
        QCOMPARE(htmlUnescaped(m.captured(2)), name.chopped(4));
        // The page is plain ASCII; line 3 names the folder escaped.
        for (char c : doc)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }

    void missingFolderIsReportedAndTheOthersListed()
    {
        QTemporaryDir music;
        touchPath(music.path() + u"/a.mp3"_s);
        Run run;
        // Spaces around the path and the separator at its end are there to be trimmed: the message
        // below names "/no/such/folder". Being first, the missing folder also shows that the run
        // goes on to the next one.
        run.state.FolderList = u" /no/such/folder/ *"_s + music.path();
        const ListResult r = run.make(ListKind::Text);
        QCOMPARE(r.outcome, ListOutcome::Written);
        QCOMPARE(r.missingFolders, 1);
        // First the missing folder, then the notice that the list was made.
        QCOMPARE(run.fakes.messages.shown.size(), 2);
        const ShownMessage& m = run.fakes.messages.shown.first();
        QCOMPARE(m.title, u"Folder/Drive Error"_s);
        QCOMPARE(m.text, u"/no/such/folder"_s + kFolderErrorTail); // trimmed
        QCOMPARE(m.icon, MsgIcon::Warning);
        QCOMPARE(textSongs(readAll(r.path)), QStringList{u"a"_s});
    }

    void noSongsWritesNothing()
    {
        QTemporaryDir music;
        touchPath(music.path() + u"/notes.txt"_s);
        Run run;
        run.state.FolderList = music.path();
        QCOMPARE(run.make(ListKind::Html).outcome, ListOutcome::NoSongs);
        QCOMPARE(run.fakes.messages.shown.size(), 1);
        const ShownMessage& m = run.fakes.messages.shown.first();
        QCOMPARE(m.title, u"Songhound - List"_s);
        QCOMPARE(m.text, u"Sorry - There was no songs found in the folders specified"_s);
        QCOMPARE(m.icon, MsgIcon::None);
        // End is reached even without songs, so the progress display is closed on this path too.
        QCOMPARE(run.progress.steps.last(), u"End"_s);
        QVERIFY(run.desktopFiles().isEmpty());
    }

    void wholeComputerWalksEveryDrive()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        touchPath(root + u"/d1/one.mp3"_s);
        touchPath(root + u"/d2/deep/two.mp3"_s);
        Run run;
        run.state.FolderList = u"/not/used"_s; // must not be empty, is not walked
        run.state.WholePCSearch = u"True"_s;
        // One root has a trailing separator and one has not; the links below must have a single
        // separator for both.
        run.fakes.drives.roots = {root + u"/d1"_s, root + u"/d2/"_s};
        const ListResult r = run.make(ListKind::Html);
        QCOMPARE(r.outcome, ListOutcome::Written);
        QCOMPARE(run.fakes.messages.shown.size(), 1); // no Folder/Drive Error for /not/used
        const QByteArray doc = readAll(r.path);
        QCOMPARE(htmlLinks(doc),
                 (QStringList{u"<a href=\"file://"_s + root + u"/d1/one.mp3\">one</a><br>"_s,
                              u"<a href=\"file://"_s + root + u"/d2/deep/two.mp3\">two</a><br>"_s}));
        QVERIFY(crLfLines(doc).at(2).contains(
            u"songs found in a search through all drives of your computer.</b>"_s));
    }

    void stopWhileWalkingWritesNothing()
    {
        QTemporaryDir music;
        for (int i = 0; i < 50; ++i)
            touchPath(music.path() + u"/d%1/s.mp3"_s.arg(i % 5) + QString::number(i));
        for (int i = 0; i < 50; ++i)
            touchPath(music.path() + u"/song %1.mp3"_s.arg(i));
        Run run;
        run.state.FolderList = music.path() + u'*' + music.path();
        // Ten is fewer than the 50 songs, so the stop comes during the walk, before any sorting.
        run.progress.stopAfterPumps = 10;
        QCOMPARE(run.make(ListKind::Text).outcome, ListOutcome::Stopped);
        // A stop is silent: the outcome tells the caller, and no message is shown.
        QVERIFY(run.fakes.messages.shown.isEmpty());
        // No caption for sorting was set, which shows that the run left from the walk, yet End
        // still closes the progress.
        QCOMPARE(run.progress.steps, (QStringList{u"Starting"_s, u"Begin:Searching...."_s, u"End"_s}));
        QVERIFY(run.desktopFiles().isEmpty());
    }

    void stopBetweenPhasesWritesNothing_data()
    {
        QTest::addColumn<ListKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addRow("text, sorting") << ListKind::Text << u"Sorting Results"_s;
        QTest::addRow("text, preparing") << ListKind::Text << u"Preparing Results"_s;
        QTest::addRow("html, sorting") << ListKind::Html << u"Sorting Results...."_s;
        QTest::addRow("html, preparing") << ListKind::Html << u"Preparing Results...."_s;
    }
    void stopBetweenPhasesWritesNothing()
    {
        QFETCH(ListKind, kind);
        QFETCH(QString, caption);
        QTemporaryDir music;
        touchPath(music.path() + u"/a.mp3"_s);
        Run run;
        run.state.FolderList = music.path();
        // The flag is set while the caption is being shown, so the phase it announces starts with
        // a stop already requested. The caption must match exactly; otherwise nothing stops and
        // the outcome is Written.
        run.progress.stopAtCaption = caption;
        QCOMPARE(run.make(kind).outcome, ListOutcome::Stopped);
        QVERIFY(run.fakes.messages.shown.isEmpty());
        QCOMPARE(run.progress.steps.last(), u"End"_s);
        QVERIFY(run.desktopFiles().isEmpty());
    }

    void stopWhileWritingKeepsTheOldFile_data()
    {
        QTest::addColumn<ListKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::addRow("text") << ListKind::Text << u"MP3 List.txt"_s;
        QTest::addRow("html") << ListKind::Html << u"MP3 List.html"_s;
    }
    void stopWhileWritingKeepsTheOldFile()
    {
        QFETCH(ListKind, kind);
        QFETCH(QString, file);
        QTemporaryDir music;
        touchPath(music.path() + u"/a.mp3"_s);
        Run run;
        run.state.FolderList = music.path();
        writeBytes(run.desktopFile(file), "old list");
        run.progress.stopAfterPumps = 2; // one pump for the walk's one entry, the next while writing
        QCOMPARE(run.make(kind).outcome, ListOutcome::Stopped);
        QCOMPARE(run.fakes.messages.shown.size(), 1); // only the question before replacing (Yes)
        QCOMPARE(run.fakes.messages.shown[0].buttons, MsgButtons::YesNo);
        // The old list survives although the user agreed to replace it and writing had begun, so
        // the new content may take its place only once it is complete.
        QCOMPARE(readAll(run.desktopFile(file)), QByteArray("old list"));
        QCOMPARE(run.desktopFiles(), QStringList{file}); // no temporary left
    }

    void failedWriteIsReported()
    {
        QTemporaryDir music;
        touchPath(music.path() + u"/a.mp3"_s);
        Run run;
        run.state.FolderList = music.path();
        // Replaces the desktop set by the constructor with a path whose parents do not exist, so
        // the file cannot be created.
        run.fakes.desktop.folder = music.path() + u"/no/such/desktop"_s;
        const ListResult r = run.make(ListKind::Text);
        QCOMPARE(r.outcome, ListOutcome::WriteFailed);
        QCOMPARE(run.fakes.messages.shown.size(), 1);
        const ShownMessage& m = run.fakes.messages.shown.first();
        QCOMPARE(m.title, u"Songhound - List"_s);
        QVERIFY(m.text.startsWith(u"The file 'MP3 List.txt' could not be written to "_s
                                  + run.fakes.desktop.folder + u".\r\n"_s));
        QCOMPARE(m.icon, MsgIcon::Critical);

        // A folder in the way of the file: the old one stays as it was.
        Run blocked;
        blocked.state.FolderList = music.path();
        // A folder with the exact name of the list makes replacing impossible, whatever the answer
        // to a question would be.
        QVERIFY(QDir(blocked.desktopDir.path()).mkdir(u"MP3 List.html"_s));
        QCOMPARE(blocked.make(ListKind::Html).outcome, ListOutcome::WriteFailed);
        QVERIFY(QFileInfo(blocked.desktopFile(u"MP3 List.html"_s)).isDir());

        Run noDesktop;
        noDesktop.state.FolderList = music.path();
        // Without a desktop folder the run must fail with a message rather than write to some
        // other place.
        noDesktop.fakes.desktop.folder.clear();
        QCOMPARE(noDesktop.make(ListKind::Text).outcome, ListOutcome::WriteFailed);
        QCOMPARE(noDesktop.fakes.messages.shown.first().icon, MsgIcon::Critical);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_lists)
#include "tst_lists.moc"
