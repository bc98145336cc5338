/*
 * Qt Test cases that check the search from the bottom up: the folder walk, name matching,
 * FindSongs, the WindowSearch driver and the handling of the stored folder list. Most walks run
 * over real temporary trees and report through a visitor or observer that records what it is told
 * or cancels part-way, and the test then compares the record. The driver tests put typed strings
 * into an AppState, read the results back from it, and replace message boxes and drives with
 * fakes. The class has no fields, so every test builds its own tree and state and none depends on
 * another having run.
 */
#include "core/appstate.h"
#include "core/cancelflag.h"
#include "core/settingsflags.h"
#include "search/findsongs.h"
#include "search/folderwalker.h"
#include "search/foldersettings.h"
#include "search/namematcher.h"
#include "search/searchdriver.h"
#include "support/everycharacter.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "support/windowsearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {


/** Records every entry as "folder|name" and every folder started. */
struct Recorder : WalkVisitor {
    QStringList entries;
    QStringList folders;
    // Should end equal to the number of entries, since the walk pumps once per entry.
    int pumps = 0;
    // A negative value means never cancel. Otherwise Cancelled() turns true once this many entries
    // are recorded.
    int cancelAfter = -1;
    void FolderStarted(const QString& folder) override { folders.append(folder); }
    void Entry(const QString& folder, const DirEntry& e) override
    {
        // Builds for example "/tmp/t|a/" for a folder a and "/tmp/t|x.mp3" for a file. The length
        // is passed explicitly. Bytes that are not UTF-8 would become replacement characters, so
        // compare only names that are valid UTF-8.
        entries.append(folder + u'|' + QString::fromUtf8(e.name, qsizetype(e.length))
                       + (e.isFolder ? u"/"_s : QString()));
    }
    void Pump() override { ++pumps; }
    bool Cancelled() override { return cancelAfter >= 0 && entries.size() >= cancelAfter; }
};

/** What one FindSongs walk found. */
struct Found {
    QStringList paths;
    qint64 count = 0;
};

/** FindSongs of first (and second) under folder, live. */
Found findSongs(const QString& folder, const QString& first, bool subFolders,
                SearchObserver& observer, const CancelFlag& cancel, const QString& second = {})
{
    Found found;
    // SongMatches is given the two fields of found, so the matches and their count arrive there
    // while the walk runs. They remain readable after a cancelled walk, which
    // findSongsReportsProgressAndStops relies on.
    FindSongs(folder, SearchTerms{first, second}, subFolders, false, observer, cancel,
              SongMatches{found.paths, found.count});
    return found;
}

// Shorthand for tests that need neither progress nor cancelling: a plain SearchObserver and a flag
// that is not set. Sub-folders are walked unless the caller says otherwise.
Found findSongs(const QString& folder, const QString& first, bool subFolders = true,
                const QString& second = {})
{
    SearchObserver quiet;
    const CancelFlag cancel;
    return findSongs(folder, first, subFolders, quiet, cancel, second);
}

} // namespace

// Qt Test calls each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending, so the two must be renamed together.
class tst_search : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walksDepthFirstSkippingHiddenFolders()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(QDir(root).mkpath(u"a/b"_s));
        QVERIFY(QDir(root).mkpath(u".hidden"_s));
        touch(root + u"/a/b/deep.mp3"_s);
        touch(root + u"/.hidden/secret.mp3"_s);
        touch(root + u"/.dotfile.mp3"_s);

        Recorder r;
        // Default options enter sub-folders but not hidden ones. A true result means the walk ran
        // to its end.
        QVERIFY(WalkFolder(root, {}, r));
        QVERIFY(r.entries.contains(root + u"/a/b|deep.mp3"_s));
        QVERIFY(r.entries.contains(root + u"|.hidden/"_s));   // listed ...
        QVERIFY(!r.folders.contains(root + u"/.hidden"_s));  // ... never entered
        QVERIFY(r.entries.contains(root + u"|.dotfile.mp3"_s));
        QCOMPARE(r.pumps, r.entries.size());
        // Depth first: the contents of a come right after the entry a.
        const qsizetype a = r.entries.indexOf(root + u"|a/"_s);
        // The file system decides the order of siblings, so a's own position is unknown. Only the
        // offsets from a are fixed, because b is the only thing in a and deep.mp3 the only thing
        // in b.
        QCOMPARE(r.entries.at(a + 1), root + u"/a|b/"_s);
        QCOMPARE(r.entries.at(a + 2), root + u"/a/b|deep.mp3"_s);

        Recorder flat;
        QVERIFY(WalkFolder(root, WalkOptions{false, false}, flat));
        // With these options the root is the only folder started, so nothing below it can be
        // recorded.
        QCOMPARE(flat.folders, QStringList{root});
        QVERIFY(!flat.entries.contains(root + u"/a/b|deep.mp3"_s));
    }

    void stopsAtOnceWhenCancelled()
    {
        QTemporaryDir tmp;
        // Makes 20 folders with one folder inside each, 40 entries in all, so a walk that ignored
        // the cancel would go far past three.
        for (int i = 0; i < 20; ++i)
            QVERIFY(QDir(tmp.path()).mkpath(u"d%1/e"_s.arg(i)));
        Recorder r;
        r.cancelAfter = 3;
        // False tells a cancelled walk from a finished one. The exact size of 3 shows that
        // cancelling is checked between one entry and the next, not just once per folder.
        QVERIFY(!WalkFolder(tmp.path(), {}, r));
        QCOMPARE(r.entries.size(), 3);
    }

    void neverFollowsFolderLinks()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(QDir(root).mkpath(u"music"_s));
        touch(root + u"/music/song.mp3"_s);
        // The link points back to the root, so a walk that followed it would list song.mp3 again
        // under music/loop.
        QVERIFY(QFile::link(root, root + u"/music/loop"_s));
        Recorder r;
        QVERIFY(WalkFolder(root, {}, r));
        QVERIFY(r.entries.contains(root + u"/music|loop"_s)); // an entry, not a folder
        QCOMPARE(r.entries.filter(u"song.mp3"_s).size(), 1);
    }

    void survivesVeryDeepTrees()
    {
        QTemporaryDir tmp;
        QString path = tmp.path();
        QDir dir(path);
        // Each level adds the two characters "/d", so the deepest path is about 4000 characters
        // plus the temporary folder's own path. Linux limits a path to 4096 bytes, so raising the
        // count much further would make mkdir fail before the walk is tested.
        for (int i = 0; i < 2000; ++i) {
            QVERIFY(dir.mkdir(u"d"_s));
            QVERIFY(dir.cd(u"d"_s));
        }
        touch(dir.filePath(u"bottom.mp3"_s));
        Recorder r;
        QVERIFY(WalkFolder(tmp.path(), {}, r));
        // 2000 folder entries and one file. Each folder holds a single entry, so the file at the
        // bottom must come last.
        QCOMPARE(r.entries.size(), 2001);
        QVERIFY(r.entries.last().endsWith(u"|bottom.mp3"_s));
    }

    void missingFolderIsPassedOver()
    {
        Recorder r;
        // A folder that cannot be found counts as an empty one: the walk still returns true,
        // because false is kept for cancelling.
        QVERIFY(WalkFolder(u"/no/such/folder"_s, {}, r));
        QVERIFY(r.entries.isEmpty());
    }

    void joinsWithoutDoubledSeparator()
    {
        QCOMPARE(JoinFolder(u"/"_s, u"x"_s), u"/x"_s);
        // An empty folder string stands for the root, just as "/" does. emptyElementIsTheRoot
        // relies on the same meaning.
        QCOMPARE(JoinFolder(QString(), u"x"_s), u"/x"_s);
        QCOMPARE(JoinFolder(u"/m"_s, u"x"_s), u"/m/x"_s);
    }

    // --- name matching ---
    void matchesNames_data()
    {
        // Each row gives the text as typed, a file name, and whether they match. The text is split
        // at its first plus into two terms; both must occur in the name, and the name must end in
        // mp3, in any letter case.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("match");
        QTest::addRow("both terms, any case") << u"qu+bo"_s << u"Queen - Bohemian Rhapsody.MP3"_s << true;
        QTest::addRow("terms in either order") << u"qu+bo"_s << u"Bohemian (queen live).mp3"_s << true;
        QTest::addRow("second term missing") << u"qu+bo"_s << u"Queen.mp3"_s << false;
        // The terms are looked for independently: "que" covers letters 1 to 3 of Queen and "ueen"
        // letters 2 to 5, and sharing letters is allowed.
        QTest::addRow("terms may overlap") << u"que+ueen"_s << u"Queen.mp3"_s << true;
        // An empty term is found in any name, so only "live" and the mp3 ending decide here.
        QTest::addRow("empty first piece") << u"+live"_s << u"Alive.mp3"_s << true;
        QTest::addRow("empty first piece, not a song") << u"+live"_s << u"Alive.wav"_s << false;
        // Splits into "a" and "b+c", so the name must contain a real plus sign between b and c.
        QTest::addRow("second plus belongs to second piece") << u"a+b+c"_s << u"a b+c.mp3"_s << true;
        QTest::addRow("second plus is a character") << u"a+b+c"_s << u"abc.mp3"_s << false;
        QTest::addRow("only a plus: every song") << u"+"_s << u"x.mp3"_s << true;
        QTest::addRow("extension must end the name") << u"song"_s << u"Song.mp3.txt"_s << false;
        QTest::addRow("no dot needed") << u"song"_s << u"Mysongmp3"_s << true;
        // The terms are searched in the whole name, extension included, so "m" is found in "mp3"
        // itself. The dot in the next row is found in the same way.
        QTest::addRow("m is a wild card") << u"m"_s << u"x.mp3"_s << true;
        QTest::addRow("dot is a wild card") << u"."_s << u"x.Mp3"_s << true;
        QTest::addRow("spaces count") << u"a b"_s << u"ab.mp3"_s << false;
        QTest::addRow("star is literal") << u"*"_s << u"ab.mp3"_s << false;
        QTest::addRow("star found") << u"a*b"_s << u"a*b.mp3"_s << true;
        QTest::addRow("question mark is literal") << u"?"_s << u"a.mp3"_s << false;
        QTest::addRow("bracket is literal") << u"[a]"_s << u"[A] song.mp3"_s << true;
        QTest::addRow("backslash and quotes") << u"\\\"'"_s << u"x\\\"'.mp3"_s << true;
        QTest::addRow("accented capital matches small") << u"é"_s << u"ÉCOLE.MP3"_s << true;
        QTest::addRow("accented small matches capital") << u"École"_s << u"école.mp3"_s << true;
        QTest::addRow("non-ASCII name, ASCII terms") << u"qu+bo"_s << u"Ünïcode Quboo.mp3"_s << true;
        QTest::addRow("non-ASCII name without the terms") << u"qu+bo"_s << u"Ünïcode.mp3"_s << false;
        QTest::addRow("Greek") << u"ΣΟΦ"_s << u"σοφία.mp3"_s << true;
        QTest::addRow("ASCII name, non-ASCII term") << u"é"_s << u"ecole.mp3"_s << false;
        // Accents are significant in both directions: é does not find e, and e does not find é.
        QTest::addRow("plain letter does not find the accented one") << u"ecole"_s << u"école.mp3"_s << false;
        QTest::addRow("composed term, decomposed name") << u"école"_s << u"E\u0301cole.mp3"_s << true;
        QTest::addRow("decomposed term, composed name") << u"e\u0301cole"_s << u"ÉCOLE.mp3"_s << true;
        // The bytes of "cafe" do occur in this name, but the combining accent after them turns the
        // last letter into é. A plain byte search would wrongly report a match.
        QTest::addRow("decomposed name: plain letter stays apart") << u"cafe"_s << u"Cafe\u0301.mp3"_s << false;
        QTest::addRow("decomposed name, ASCII terms") << u"qu+bo"_s << u"Que\u0301 bo.mp3"_s << true;
        QTest::addRow("decomposed Hangul") << u"한국"_s << u"\u1112\u1161\u11ab\u1100\u116e\u11a8.mp3"_s << true;
        // Full case folding turns İ into i followed by a combining dot above (U+0307), which would
        // hide "istanbul" unless that dot is dropped after the i. The row with Ż shows that the
        // dot still counts after other letters.
        QTest::addRow("capital dotted I") << u"istanbul"_s << u"İstanbul.mp3"_s << true;
        QTest::addRow("capital dotted I, decomposed") << u"istanbul"_s << u"I\u0307stanbul.mp3"_s << true;
        QTest::addRow("capital dotted I in the term") << u"İSTANBUL"_s << u"istanbul.MP3"_s << true;
        QTest::addRow("dotless i stays apart") << u"istanbul"_s << u"ıstanbul.mp3"_s << false;
        QTest::addRow("dot above on other letters counts") << u"zolw"_s << u"Żolw.mp3"_s << false;
        // Lower-case sigma is written ς at the end of a word and σ elsewhere. Both forms must
        // compare equal, or a capital name would fail on its last letter.
        QTest::addRow("final sigma") << u"σίσυφος"_s << u"ΣΊΣΥΦΟΣ.mp3"_s << true;
        QTest::addRow("final sigma, capital term") << u"ΣΊΣΥΦΟΣ"_s << u"σίσυφος.mp3"_s << true;
        QTest::addRow("final sigma, decomposed tonos") << u"σίσυφος"_s << u"ΣΙ\u0301ΣΥΦΟΣ.mp3"_s << true;
        // Folding may change the length: one ß becomes two letters. Term and name must both be
        // folded before they are compared.
        QTest::addRow("sharp s folds to ss") << u"strasse"_s << u"Straße.mp3"_s << true;
        QTest::addRow("sharp s in the term") << u"straße"_s << u"STRASSE.mp3"_s << true;
        QTest::addRow("capital sharp s") << u"strasse"_s << u"STRAẞE.mp3"_s << true;
        QTest::addRow("ligature folds") << u"fish"_s << u"ﬁsh.mp3"_s << true;
        // U+212A is outside ASCII but folds to the ASCII letter k, so a name cannot be searched
        // for ASCII terms by simply skipping its non-ASCII bytes.
        QTest::addRow("Kelvin sign") << u"kelvin"_s << u"\u212Aelvin.mp3"_s << true;
        // The name contains the term but is shorter than the three letters of the required ending.
        QTest::addRow("too short") << u"p3"_s << u"p3"_s << false;
        // The term is far longer than the name, so the search has to cope with a term that cannot
        // fit.
        QTest::addRow("very long text") << QString(10000, u'x') << u"xx.mp3"_s << false;
        QTest::addRow("long name") << u"tail"_s << QString(300, u'n') + u"tail.mp3"_s << true;
    }
    void matchesNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, match);
        // Goes through the same split as typed text, so the matcher receives terms that are
        // already separated and in lower case.
        const SearchTerms terms = SplitSearchTerms(text);
        QCOMPARE(NameMatcher(terms.FirstTerm, terms.SecondTerm).Matches(name), match);
    }

    void fastPathSeesWhatTheKeySees()
    {
        // For ASCII terms a name is searched in AsciiTermBytes instead of its
        // MatchKey. That holds when, for every single character, both give the
        // same ASCII characters between the same other ones, and no character
        // outside U+0300 to U+036F joins an ASCII letter before it.
        const auto skeleton = [](const QByteArray& bytes) {
            // Shrinks each run of non-ASCII bytes to a single 0x80 and keeps every ASCII byte.
            // "a", C3, A9, "b" becomes "a", 80, "b", so two encodings compare equal when their
            // ASCII letters and the gaps between them agree.
            QByteArray s;
            for (char c : bytes)
                if (!(static_cast<unsigned char>(c) & 0x80) || s.isEmpty() || !(s.back() & 0x80))
                    s.append(static_cast<unsigned char>(c) & 0x80 ? '\x80' : c);
            return s;
        };
        std::string out;
        // Failures are collected and compared after the loop, because a QCOMPARE inside the lambda
        // would return only from the lambda.
        QList<char32_t> wrong;
        ForEveryCharacter([&](char32_t c, const QString& text, const QByteArray& utf8) {
            if (AsciiTermBytes(utf8.constData(), std::size_t(utf8.size()), out)) {
                // When AsciiTermBytes accepts the character, its output must have the same
                // skeleton as the full key.
                if (skeleton(QByteArray::fromStdString(out)) != skeleton(MatchKey(text).toUtf8()))
                    wrong.append(c);
            } else if (c < 0x300 || c > 0x36f) {
                // AsciiTermBytes may decline only combining marks from U+0300 to U+036F. Refusing
                // any other character is recorded as wrong.
                wrong.append(c);
            }
            // Looks for composed characters made of an ASCII letter and a second part outside the
            // mark range. é is e plus U+0301 and passes. A pair with another second part would
            // merge in the key, while the fast path still saw the bare letter.
            if (QChar::decompositionTag(c) == QChar::Canonical) {
                const QString parts = QChar::decomposition(c);
                if (parts.size() == 2 && parts.at(0).unicode() < 0x80
                    && (parts.at(1).unicode() < 0x300 || parts.at(1).unicode() > 0x36f))
                    wrong.append(c);
            }
        });
        QCOMPARE(wrong, QList<char32_t>());
    }

    void fastPathAgreesWithMatchKeys()
    {
        // The names mix plain ASCII, characters that fold to ASCII, combining marks and other
        // scripts. Every one is tried with every text, 12 names by 16 texts.
        const QStringList names = {u"Queen - Bohemian.mp3"_s, u"ÉCOLE de Quibo.MP3"_s,
                                   u"\u212Aelvin qubo.mp3"_s, u"İstanbul qu bo.mp3"_s,
                                   u"日本 QUBO.mP3"_s, u"straße.mp3"_s, u"ÜBER quBO.mp3"_s,
                                   u"x.mp3"_s, u"Σοφία.mp3"_s, u"mixed Ωmega qu.Mp3"_s,
                                   u"E\u0301cole qu\u0301bo.mp3"_s, u"ﬁne ﬆep.mp3"_s};
        const QStringList texts = {u"qu+bo"_s, u"é"_s, u"k"_s, u"i"_s, u"ü"_s, u"ß"_s,
                                   u"ω"_s, u"σοφ"_s, u"日本"_s, u"+"_s, u"kelvin"_s, u"e"_s,
                                   u"ss"_s, u"fine+st"_s, u"ecole"_s, u"qú"_s};
        for (const QString& text : texts) {
            const SearchTerms t = SplitSearchTerms(text);
            const NameMatcher m(t.FirstTerm, t.SecondTerm);
            for (const QString& name : names) {
                const QString key = MatchKey(name);
                // The rule spelled out on full keys: ending first, then both terms, each turned
                // into a key as well. For "+" both terms are empty and contains() is true, so only
                // the ending decides.
                const bool expected = key.endsWith(u"mp3"_s) && key.contains(MatchKey(t.FirstTerm))
                                      && key.contains(MatchKey(t.SecondTerm));
                // The message names the text and the file name, since the loops would otherwise
                // not show which pair failed.
                QVERIFY2(m.Matches(name) == expected, qPrintable(text + u" / "_s + name));
            }
        }
    }

    void splitsTermsAtFirstPlus()
    {
        // Splitting also lowers the letter case, and just the first plus separates. Without a plus
        // the second term is empty, which matches any name.
        SearchTerms t = SplitSearchTerms(u"Qu+Bo"_s);
        QCOMPARE(t.FirstTerm, u"qu"_s);
        QCOMPARE(t.SecondTerm, u"bo"_s);
        t = SplitSearchTerms(u"a+B+c"_s);
        QCOMPARE(t.FirstTerm, u"a"_s);
        QCOMPARE(t.SecondTerm, u"b+c"_s);
        t = SplitSearchTerms(u"ABC"_s);
        QCOMPARE(t.FirstTerm, u"abc"_s);
        QCOMPARE(t.SecondTerm, QString());
    }

    void matchesRawBytesThatAreNotUtf8()
    {
        const NameMatcher m(u"qu"_s, u"bo"_s);
        // 0xff and 0xfe never occur in valid UTF-8. A hex escape takes in every hex digit that
        // follows it, so the character after \xfe must not be a digit or a letter from a to f.
        const char name[] = "\xff\xfequ bo.MP3";
        // The size is reduced by one to leave out the terminating zero; with it the name would no
        // longer end in mp3.
        QVERIFY(m.Matches(name, sizeof name - 1));
        const char other[] = "\xff\xfe.mp3";
        QVERIFY(!m.Matches(other, sizeof other - 1));
    }

    // --- FindSongs ---
    void findSongsCollectsMatchesInWalkOrder()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(QDir(root).mkpath(u"Queen/Live"_s));
        QVERIFY(QDir(root).mkpath(u"Rock mp3/inner"_s));
        QVERIFY(QDir(root).mkpath(u".hidden"_s));
        touch(root + u"/Queen/Bohemian Rhapsody.MP3"_s);
        touch(root + u"/Queen/Live/Rock it.mp3"_s);
        touch(root + u"/Rock mp3/inner/rock deep.mp3"_s);
        touch(root + u"/.hidden/rock hidden.mp3"_s);
        touch(root + u"/rock.wav"_s);
        QVERIFY(QFile::link(root, root + u"/Queen/loop"_s)); // a loop back to the top

        // Three entries match. The folder "Rock mp3" is one of them, because a folder's name is
        // tested like a file's and this one ends in mp3. rock.wav has the wrong ending, and the
        // song in .hidden is never reached.
        const Found found = findSongs(root, u"rock"_s);
        QStringList expected = {root + u"/Queen/Live/Rock it.mp3"_s, root + u"/Rock mp3"_s,
                                root + u"/Rock mp3/inner/rock deep.mp3"_s};
        QStringList got = found.paths;
        QCOMPARE(found.count, got.size());
        // The folder "Rock mp3" comes right before its own contents.
        QCOMPARE(got.indexOf(root + u"/Rock mp3/inner/rock deep.mp3"_s),
                 got.indexOf(root + u"/Rock mp3"_s) + 1);
        // Sorting comes after the check of neighbours above, which needs the walk order. The order
        // of siblings depends on the file system, so the full lists can be compared only when
        // sorted.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);

        // Sub-folders only when IncludeSubFolders is exactly "Yes".
        QVERIFY(WalksSubFolders(u"Yes"_s));
        // "yes" in lower case turns sub-folders off, leaving the top level, where the folder "Rock
        // mp3" is the one match.
        QCOMPARE(findSongs(root, u"rock"_s, WalksSubFolders(u"yes"_s)).paths,
                 QStringList{root + u"/Rock mp3"_s});
    }

    void findSongsReportsProgressAndStops()
    {
        QTemporaryDir tmp;
        for (int i = 0; i < 30; ++i) {
            QVERIFY(QDir(tmp.path()).mkpath(u"d%1"_s.arg(i)));
            // arg() applies to the literal before the path is added and replaces both %1 marks, so
            // for 7 the file is d7/song 7.mp3.
            touch(tmp.path() + u"/d%1/song %1.mp3"_s.arg(i));
        }
        struct Progress : SearchObserver {
            QStringList folders;
            QList<qint64> counts;
            int pumps = 0;
            // Held in the observer so that Pump() can set the flag while FindSongs is reading it.
            CancelFlag cancel;
            void ReadingFolder(const QString& f) override { folders.append(f); }
            void MatchCount(qint64 c) override { counts.append(c); }
            void Pump() override
            {
                if (++pumps == 20)
                    cancel.Cancel();
            }
        } progress;
        const Found found = findSongs(tmp.path(), u"song"_s, true, progress, progress.cancel);
        QCOMPARE(progress.pumps, 20); // returned at the entry during which Stop came
        // Depth first, 20 entries are about 10 folders and 10 songs, so some songs are found but
        // not all 30.
        QVERIFY(found.count > 0 && found.count < 30);
        // The observer hears of the count once per match, and the last value it hears is the final
        // total.
        QCOMPARE(progress.counts.size(), int(found.count));
        QCOMPARE(progress.counts.last(), found.count);
        QCOMPARE(progress.folders.first(), tmp.path());
    }

    void findSongsSurvivesOddNamesAndVanishingFolders()
    {
        QTemporaryDir tmp;
        const QByteArray root = QFile::encodeName(tmp.path());
        // The files are made with the system call from raw bytes, because the second name is not
        // valid UTF-8 and a QString could not carry it unchanged.
        for (const QByteArray& name : {QByteArray("new\nline.mp3"), QByteArray("bad\xff\xfe.mp3")}) {
            const int fd = ::open((root + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        for (int i = 0; i < 5; ++i)
            QVERIFY(QDir(tmp.path()).mkpath(u"gone%1/sub"_s.arg(i)));
        struct Vanishing : SearchObserver {
            QString top;
            void Pump() override // the folders disappear while the walk is under way
            {
                // Runs at every pump. Calls after the first find nothing left to remove, so
                // repeating it does no harm.
                for (int i = 0; i < 5; ++i)
                    QDir(top + u"/gone%1"_s.arg(i)).removeRecursively();
            }
        } vanishing;
        vanishing.top = tmp.path();
        const CancelFlag cancel;
        const Found found = findSongs(tmp.path(), QString(), true, vanishing, cancel);
        // The empty term matches every song, so both odd names count and the vanished folders add
        // nothing. Only the first is checked by path, since the other has no exact QString form.
        QCOMPARE(found.count, 2);
        QVERIFY(found.paths.contains(tmp.path() + u"/new\nline.mp3"_s));
        ::unlink((root + "/bad\xff\xfe.mp3").constData()); // QDir cannot name it
    }

    void findSongsEntersFoldersWithNamesThatAreNotUtf8()
    {
        QTemporaryDir tmp;
        const QByteArray folder = QFile::encodeName(tmp.path()) + "/Caf\xe9 \xff";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        const int fd = ::open((folder + "/queen bohemian.mp3").constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const Found found = findSongs(tmp.path(), u"qu"_s, true, u"bo"_s);
        // Finding the song shows that the folder was opened by its original bytes; a name
        // converted to QString and back would lead to no folder.
        QCOMPARE(found.count, 1);
        QVERIFY(found.paths.first().endsWith(u"/queen bohemian.mp3"_s));
        ::unlink((folder + "/queen bohemian.mp3").constData());
        ::rmdir(folder.constData());
    }

    // --- search driver ---
    void refusesEmptyFolderListAndText()
    {
        FakeSeams fakes;
        AppState state;
        state.SearchText = u"abc"_s;
        // An empty folder list ends the search before any walk, and the user is told through
        // exactly one message.
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives), SearchEnd::NoFolders);
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Songhound - Operation Cancelled"_s);
        QCOMPARE(fakes.messages.shown[0].text,
                 u"You have not entered a Folder path to search.\r\nThis search has been Cancelled !"_s);
        QCOMPARE(fakes.messages.shown[0].icon, MsgIcon::Information);

        state.FolderList = u"/tmp"_s;
        state.SearchText.clear();
        // The fake keeps earlier messages, so the newest one is read with last().
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives), SearchEnd::NoText);
        QCOMPARE(fakes.messages.shown.last().text,
                 u"No text was entered\r\nPlease enter text to search for."_s);

        // Whole-computer search needs a folder list too.
        state.FolderList.clear();
        state.SearchText = u"x"_s;
        state.WholePCSearch = u"True"_s;
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives), SearchEnd::NoFolders);
    }

    void missingElementsAreReportedAndTheOthersSearched()
    {
        QTemporaryDir a, b;
        touch(a.path() + u"/one.mp3"_s);
        touch(b.path() + u"/two.mp3"_s);
        touch(b.path() + u"/file.mp3"_s);
        FakeSeams fakes;
        AppState state;
        state.SearchText = u"O"_s;
        state.IncludeSubFolders = u"Yes"_s;
        // Splits at the stars into five elements: a with a trailing slash and space, the missing
        // folder with spaces around it, file.mp3 inside b, b itself, and b followed by a star. Two
        // can be searched and three are reported.
        state.FolderList = a.path() + u"/ * /no/such/folder/ *"_s + b.path() + u"/file.mp3*"_s
                           + b.path() + u"*"_s + b.path() + u"*"_s;
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives), SearchEnd::Found);
        // Results follow the order of the list, and the slash and space after a do not show up in
        // its path.
        QCOMPARE(state.ResultPaths, (QStringList{a.path() + u"/one.mp3"_s, b.path() + u"/two.mp3"_s}));
        QCOMPARE(state.FirstTerm, u"o"_s);
        QCOMPARE(fakes.messages.shown.size(), 3);
        QCOMPARE(fakes.messages.shown[0].title, u"Folder/Drive Error"_s);
        QCOMPARE(fakes.messages.shown[0].icon, MsgIcon::Warning);
        // The path in the message has lost its surrounding spaces and its final slash.
        QCOMPARE(fakes.messages.shown[0].text, FolderDriveErrorText(u"/no/such/folder"_s));
        QVERIFY(fakes.messages.shown[0].text.startsWith(
            u"/no/such/folder  does not appear to exist\r\n\r\nPossible causes...\r\n"_s));
        QVERIFY(fakes.messages.shown[0].text.endsWith(
            u"\r\n\r\nPlease correct this next time you run Songhound."_s));
        // A file is no folder; a final "*" stays part of the last element.
        QCOMPARE(fakes.messages.shown[1].text, FolderDriveErrorText(b.path() + u"/file.mp3"_s));
        QCOMPARE(fakes.messages.shown[2].text, FolderDriveErrorText(b.path() + u"*"_s));
    }

    void noMatchAndManyElements()
    {
        QTemporaryDir a;
        touch(a.path() + u"/one.mp3"_s);
        FakeSeams fakes;
        AppState state;
        state.SearchText = u"zzz"_s;
        state.FolderList = a.path();
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives), SearchEnd::NoMatch);
        // WindowSearch only returns NoMatch. Showing the message is a separate call, made here by
        // hand.
        QVERIFY(fakes.messages.shown.isEmpty());
        ShowNoMatchMessage(fakes.messages, u"zzz"_s);
        QCOMPARE(fakes.messages.shown[0].title, u"Songhound - Search"_s);
        QCOMPARE(fakes.messages.shown[0].text,
                 u"Sorry - There was no matches to zzz\r\n\r\nPlease try again with different text."_s);
        QCOMPARE(fakes.messages.shown[0].icon, MsgIcon::None);

        // 300 elements naming one folder: walked once, its song listed once.
        state.SearchText = u"one"_s;
        state.FolderList = QStringList(300, a.path()).join(u'*');
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives), SearchEnd::Found);
        QCOMPARE(state.ResultCount, 1);
    }

    void emptyElementIsTheRoot()
    {
        FakeSeams fakes;
        AppState state;
        state.SearchText = u"x"_s;
        // Splits into "A", an empty element and "B". The empty one means the root of the file
        // system.
        state.FolderList = u"A**B"_s;
        struct Progress : ShowingObserver {
            using ShowingObserver::ShowingObserver;
            QStringList folders;
            CancelFlag cancel;
            void ReadingFolder(const QString& f) override { folders.append(f); }
            // Cancels at the first pump. Without this the test would go on through the machine's
            // real root folder.
            void Pump() override { cancel.Cancel(); }
        } progress(fakes.messages);
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives, progress, progress.cancel),
                 SearchEnd::Stopped);
        QCOMPARE(fakes.messages.shown.size(), 1); // "A" does not exist; "B" is never reached
        QCOMPARE(progress.folders.value(0), QString()); // the root, walked as a drive
    }

    void wholeComputerWalksEveryDrive()
    {
        QTemporaryDir a, b;
        touch(a.path() + u"/one.mp3"_s);
        touch(b.path() + u"/two.mp3"_s);
        FakeSeams fakes;
        // One drive root ends in a slash and the other does not; both must give paths with a
        // single separator.
        fakes.drives.roots = {a.path() + u'/', b.path()};
        AppState state;
        state.SearchText = u"mp3"_s;
        // The list must not be empty, or the search would end with NoFolders. Its missing folder
        // brings up no message, which shows that the list is not walked in this mode.
        state.FolderList = u"/not/looked/at"_s;
        state.WholePCSearch = u"True"_s;
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives), SearchEnd::Found);
        QCOMPARE(state.ResultPaths, (QStringList{a.path() + u"/one.mp3"_s, b.path() + u"/two.mp3"_s}));
        QVERIFY(fakes.messages.shown.isEmpty());
    }

    // --- folder settings ---
    void normalisesTheFolderList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // At most one star is removed from each end; those between elements remain as separators.
        QTest::addRow("one star each end") << u"*/music*"_s << u"/music"_s;
        QTest::addRow("only one leading star") << u"**/music"_s << u"*/music"_s;
        QTest::addRow("only one trailing star") << u"/a**"_s << u"/a*"_s;
        QTest::addRow("elements untouched") << u" /a/ ** /b"_s << u" /a/ ** /b"_s;
        QTest::addRow("letter case kept") << u"/Music*/MP3"_s << u"/Music*/MP3"_s;
        QTest::addRow("empty") << QString() << QString();
        // The single star is removed once and leaves an empty list.
        QTest::addRow("a lone star") << u"*"_s << QString();
    }
    void normalisesTheFolderList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(NormaliseFolderList(typed), stored);
    }

    void browsedFoldersGoToTheFront()
    {
        QString list = AddBrowsedFolder(QString(), u"/d/Pop"_s);
        list = AddBrowsedFolder(list, u"/e/Rock"_s);
        // The newest folder goes first, and the star is added only when there is already something
        // in the list, so the first call gave just "/d/Pop".
        QCOMPARE(list, u"/e/Rock*/d/Pop"_s);
        // An empty choice leaves the list as it was, adding no empty element that would mean the
        // root.
        QCOMPARE(AddBrowsedFolder(list, QString()), list);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_search)
#include "tst_search.moc"
