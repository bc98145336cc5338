// How a search matches names: accents folded for terms typed without them,
// folder names when asked, and each song listed once however the set folders
// overlap; through the folder cache exactly as by a live walk.

#include "core/cancelflag.h"
#include "core/pathbytes.h"
#include "core/seams.h"
#include "search/foldercache.h"
#include "search/namematcher.h"
#include "search/searchsession.h"
#include "cachetestkit.h"
#include "support/everycharacter.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The drives a search is told the computer has. search() fills roots only for a whole-computer
// request and leaves it empty otherwise, so the result never depends on the disks of the machine
// running the test.
struct FixedDrives final : IDrives {
    QStringList roots;
    QStringList Drives() override { return roots; }
};

// The tests fill this by position, as in {true, folders, whole}, so the order of the fields is
// part of its use. Fields left out keep their defaults: Choices{true} folds accents, ignores
// folder names and is not a whole-computer search.
struct Choices {
    bool fold = true;
    bool folders = false;
    bool whole = false;
};

// Runs one search session to its end and returns its outcome. Without a cache the request asks for
// none, which makes it the live walk the cached searches are compared with.
SearchOutcome search(const QString& text, const QStringList& folders, Choices choices,
                     std::shared_ptr<FolderCache> cache = nullptr, bool subFolders = true)
{
    SearchRequest request;
    request.text = text;
    request.folders = folders;
    request.subFolders = subFolders;
    request.foldAccents = choices.fold;
    request.folderNames = choices.folders;
    request.wholeComputer = choices.whole;
    request.cache = std::move(cache);
    // Asks request.cache, not the parameter: the move above has left cache empty, so testing that
    // would turn the cache off for every search.
    request.noCache = !request.cache;
    FixedDrives drives;
    if (choices.whole)
        drives.roots = folders;
    SearchObserver observer;
    // Nothing ever sets this flag, so a search is never cut short.
    const CancelFlag cancel;
    return RunSearchSession(request, drives, observer, cancel);
}

/** The paths below root, root's own text left off. */
QStringList relative(const QStringList& paths, const QString& root)
{
    // The slash is part of the prefix tested, so a sibling whose name merely begins like root
    // keeps its full path. With root "/tmp/x/Music" (12 characters), "/tmp/x/Music/Beatles/01
    // Help.mp3" loses 13 and becomes "Beatles/01 Help.mp3". A path outside root stays whole and so
    // shows up in a comparison.
    QStringList out;
    for (const QString& path : paths)
        out << (path.startsWith(root + u'/') ? path.mid(root.size() + 1) : path);
    return out;
}

/** Every entry ending in "mp3" under root, in walk order. */
QStringList walkOrder(const QString& root)
{
    // The order in which a file system gives its entries is not fixed, so the tests ask a live
    // search for it instead of writing it down. With folder names off, an entry counts by its own
    // name, which includes the folder "Queen/Live.mp3" and leaves out "Queen/cover.jpg".
    return relative(search(u"mp3"_s, {root}, Choices{false, false, false}).paths, root);
}

/** The paths of walked (walk order) that are in wanted: what a search in walk order lists. */
QStringList inWalkOrder(const QStringList& walked, const QStringList& wanted)
{
    // A wanted path that the walk did not give is dropped without a word. Callers must therefore
    // check the number of results as well, as layouts() does against expected.size().
    QStringList out;
    for (const QString& path : walked)
        if (wanted.contains(path))
            out << path;
    return out;
}

/** The songs of the layouts, below the searched folder "Music". */
const QStringList kLayout = {
    u"Queen/Innuendo/01 Innuendo.mp3"_s,
    u"Queen/Innuendo/CD2/02 Headlong.mp3"_s,
    u"Queen/cover.jpg"_s,
    u"Queen/Live.mp3/01 Intro.mp3"_s, // a folder named like a song
    u"Queen - A Night at the Opera/11 Bohemian Rhapsody.mp3"_s,
    u"Beatles/01 Help.mp3"_s,
    u"Various Artists/Now 1/03 Queen - Radio Ga Ga.mp3"_s,
    u"Various Artists/Now 1/04 Abba - Waterloo.mp3"_s,
    u"Bjo\u0308rk/Homogenic/01 Hunter.mp3"_s, // the folder's name decomposed
    u"loose song.mp3"_s,
};

void makeLayout(const QString& music)
{
    // Making the parents of each path also makes "Queen/Live.mp3" a real folder, as it is the
    // parent of "01 Intro.mp3". A failed check leaves this helper only; the test that called it is
    // still marked as failed.
    for (const QString& path : kLayout) {
        QVERIFY(QDir().mkpath(QFileInfo(music + u'/' + path).path()));
        touch(music + u'/' + path);
    }
}

/** The cached search of text with choices lists what a live walk lists. */
void sameAsLive(const QString& text, const QString& music, Choices choices, std::shared_ptr<FolderCache> cache)
{
    // The live search runs afresh on each call, so the cache is held to the tree as it is now. The
    // paths are compared in order, not as a set, and the message names the text and choices
    // because one test calls this for many combinations.
    const SearchOutcome live = search(text, {music}, choices);
    const SearchOutcome cached = search(text, {music}, choices, std::move(cache));
    QVERIFY2(cached.paths == live.paths, qPrintable(u"%1 fold %2 folders %3 whole %4"_s.arg(text).arg(choices.fold)
                                                        .arg(choices.folders).arg(choices.whole)));
    QCOMPARE(cached.count, live.count);
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot of the same name ending
// in _data, if there is one. The tests share no state: those that need files make a temporary
// folder of their own.
class tst_matching : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives one name and the answer expected in both modes. No row is found with accents
    // as typed yet missed with accents ignored: folding only ever adds matches.
    void accents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("name"); // the raw bytes of the name
        QTest::addColumn<bool>("folded");     // found with accents ignored
        QTest::addColumn<bool>("exact");      // found with accents as typed
        const auto utf8 = [](const QString& s) { return s.toUtf8(); };
        QTest::addRow("bjork, composed") << u"bjork"_s << utf8(u"Björk.mp3"_s) << true << false;
        QTest::addRow("bjork, decomposed") << u"bjork"_s << utf8(u"Bjo\u0308rk.mp3"_s) << true << false;
        QTest::addRow("bjork, capitals") << u"bjork"_s << utf8(u"BJÖRK - JÓGA.MP3"_s) << true << false;
        QTest::addRow("björk as typed") << u"björk"_s << utf8(u"Björk.mp3"_s) << true << true;
        QTest::addRow("björk finds decomposed") << u"björk"_s << utf8(u"Bjo\u0308rk.mp3"_s) << true << true;
        QTest::addRow("decomposed björk finds composed") << u"bjo\u0308rk"_s << utf8(u"Björk.mp3"_s) << true << true;
        // Folding helps only terms typed without accents. An accent in the term must be in the
        // name, so this row and the "motörhead" ones fail even with folding on, and a different
        // accent on the same letter is no match either.
        QTest::addRow("björk not without its accent") << u"björk"_s << utf8(u"Bjork.mp3"_s) << false << false;
        QTest::addRow("motorhead") << u"motorhead"_s << utf8(u"Motörhead - Ace of Spades.mp3"_s) << true << false;
        QTest::addRow("motörhead only as typed") << u"motörhead"_s << utf8(u"Motorhead.mp3"_s) << false << false;
        QTest::addRow("motörhead, other accent") << u"motörhead"_s << utf8(u"Motòrhead.mp3"_s) << false << false;
        QTest::addRow("sigur ros") << u"sigur ros"_s << utf8(u"Sigur Rós - Hoppípolla.mp3"_s) << true << false;
        QTest::addRow("hoppipolla, decomposed") << u"hoppipolla"_s << utf8(u"Hoppi\u0301polla.mp3"_s) << true << false;
        QTest::addRow("beyonce, decomposed") << u"beyonce"_s << utf8(u"Beyonce\u0301 - Halo.mp3"_s) << true << false;
        QTest::addRow("beyoncé finds decomposed") << u"beyoncé"_s << utf8(u"Beyonce\u0301.mp3"_s) << true << true;
        QTest::addRow("beyoncé not plain") << u"beyoncé"_s << utf8(u"Beyonce.mp3"_s) << false << false;
        QTest::addRow("aeroskobing") << u"aeroskobing"_s << utf8(u"Ærøskøbing.mp3"_s) << true << false;
        QTest::addRow("ærøskøbing as typed") << u"ærøskøbing"_s << utf8(u"ÆRØSKØBING.mp3"_s) << true << true;
        QTest::addRow("lodz") << u"lodz"_s << utf8(u"Łódź.mp3"_s) << true << false;
        QTest::addRow("lodz, decomposed") << u"lodz"_s << utf8(u"Ło\u0301dz\u0301.mp3"_s) << true << false;
        QTest::addRow("łódź as typed") << u"łódź"_s << utf8(u"ŁÓDŹ.mp3"_s) << true << true;
        // ß and ss are equal in both modes and in both directions, since this is a matter of
        // letter case and not of accents. The ligature ﬁ further down is likewise found by "fin"
        // in both modes.
        QTest::addRow("strasse") << u"strasse"_s << utf8(u"Straße.mp3"_s) << true << true;
        QTest::addRow("straße") << u"straße"_s << utf8(u"STRASSE.mp3"_s) << true << true;
        // The dotted capital İ counts as a plain i in both modes, the dotless ı of the next row
        // only when accents are ignored.
        QTest::addRow("istanbul") << u"istanbul"_s << utf8(u"İstanbul.mp3"_s) << true << true;
        QTest::addRow("istanbul, dotless i") << u"istanbul"_s << utf8(u"ıstanbul.mp3"_s) << true << false;
        QTest::addRow("dorde") << u"dorde"_s << utf8(u"Đorđe.mp3"_s) << true << false;
        QTest::addRow("gudmundur") << u"gudmundur"_s << utf8(u"Guðmundur.mp3"_s) << true << false;
        QTest::addRow("thor") << u"thor"_s << utf8(u"Þór.mp3"_s) << true << false;
        QTest::addRow("oeuvre") << u"oeuvre"_s << utf8(u"Œuvre.mp3"_s) << true << false;
        QTest::addRow("ecole") << u"ecole"_s << utf8(u"École.mp3"_s) << true << false;
        QTest::addRow("nino") << u"nino"_s << utf8(u"Niño.MP3"_s) << true << false;
        QTest::addRow("ha noi") << u"ha noi"_s << utf8(u"Hà Nội.mp3"_s) << true << false;
        QTest::addRow("athina") << u"αθηνα"_s << utf8(u"Αθήνα.mp3"_s) << true << false;
        QTest::addRow("ligature") << u"fin"_s << utf8(u"ﬁn.mp3"_s) << true << true;
        // In these three rows the accented letter is a single byte that is not valid UTF-8. The
        // name must still be read as if it held that letter: 0xF6 is ö, which folds to o and is
        // found, but not when accents count.
        QTest::addRow("Latin-1 bjork") << u"bjork"_s << QByteArray("Bj\xf6rk.mp3") << true << false;
        QTest::addRow("Latin-1 motorhead") << u"motorhead"_s << QByteArray("MOT\xd6RHEAD.mp3") << true << false;
        QTest::addRow("Latin-1 cafe") << u"cafe"_s << QByteArray("Caf\xe9 del Mar.mp3") << true << false;
        QTest::addRow("two terms") << u"bjork+homogenic"_s << utf8(u"Björk - Homogénic.mp3"_s) << true << false;
        // Each term is judged on its own and both must match. "björk" is in the name as typed, but
        // "homogenic" needs é folded, so the pair fails in exact mode.
        QTest::addRow("one term with its accent") << u"björk+homogenic"_s << utf8(u"Björk - Homogénic.mp3"_s)
                                                  << true << false;
        // U+1F4E9 ends in U+DCE9, which alone would stand for the byte of a Latin-1 é.
        QTest::addRow("beyond U+FFFF, no byte") << u"e"_s << utf8(u"x \U0001F4E9.mp3"_s) << false << false;
        QTest::addRow("beyond U+FFFF, itself") << u"\U0001F4E9"_s << utf8(u"x \U0001F4E9.mp3"_s) << true << true;
        QTest::addRow("a byte-order mark inside") << u"x\ufeffy"_s << utf8(u"ax\ufeffyb.mp3"_s) << true << true;
        QTest::addRow("plain name") << u"bjork"_s << utf8(u"bjork.mp3"_s) << true << true;
        QTest::addRow("not a song") << u"bjork"_s << utf8(u"Björk.txt"_s) << false << false;
    }
    void accents()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, name);
        QFETCH(bool, folded);
        QFETCH(bool, exact);
        // The text is split at the plus sign here because NameMatcher takes the two terms apart.
        // The searches below get the whole text, so they test the splitting inside the session
        // too.
        const SearchTerms terms = SplitSearchTerms(text);
        const NameMatcher foldMatcher(terms.FirstTerm, terms.SecondTerm, true);
        const NameMatcher exactMatcher(terms.FirstTerm, terms.SecondTerm, false);
        QCOMPARE(foldMatcher.Matches(name.constData(), std::size_t(name.size())), folded);
        QCOMPARE(exactMatcher.Matches(name.constData(), std::size_t(name.size())), exact);

        // The same through a walk, with its options.
        QTemporaryDir tmp;
        // The file is made from raw bytes so that the Latin-1 names reach the disk unchanged. It
        // is the only file in the folder, so a count can only be 1 or 0.
        QVERIFY(makeFileByBytes(QFile::encodeName(tmp.path()) + '/' + name));
        QCOMPARE(search(text, {tmp.path()}, Choices{true}).count, folded ? 1 : 0);
        QCOMPARE(search(text, {tmp.path()}, Choices{false}).count, exact ? 1 : 0);
    }

    // FastFoldBytes may decline by returning false, and such input is passed over; only an answer
    // it does give is held against AccentFold. Mismatches are collected, not checked one by one,
    // so a failure shows all of them. The string out is reused, so every answer must replace what
    // the last one left.
    void byteWiseFoldIsTheFold()
    {
        // Where FastFoldBytes answers, it gives AccentFold's text exactly.
        std::string out;
        QList<char32_t> wrong;
        ForEveryCharacter([&](char32_t c, const QString& text, const QByteArray& utf8) {
            if (FastFoldBytes(utf8.constData(), std::size_t(utf8.size()), out)
                && QByteArray::fromStdString(out) != AccentFold(text).toUtf8())
                wrong.append(c);
        });
        for (int b = 0x80; b <= 0xff; ++b) { // bytes that are not UTF-8 on their own
            const char byte = char(b);
            if (FastFoldBytes(&byte, 1, out)
                && QByteArray::fromStdString(out) != AccentFold(PathFromBytes(QByteArrayView(&byte, 1))).toUtf8())
                wrong.append(char32_t(b));
        }
        QCOMPARE(wrong, QList<char32_t>());
        // Checks that an answer really is given, since the loops above would also pass if every
        // input were declined. The 13 bytes, without the closing zero, hold o with a combining
        // mark, Æ and ø, and must become the 10 letters and space of "bjork aero".
        const char name[] = "Bjo\xcc\x88rk \xc3\x86r\xc3\xb8";
        QVERIFY(FastFoldBytes(name, sizeof name - 1, out));
        QCOMPARE(QByteArray::fromStdString(out), QByteArray("bjork aero"));
    }

    // Expected paths are written below "Music" in whatever order reads best; layouts() puts them
    // into walk order before comparing.
    void layouts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QStringList>("expected");
        const QString innuendo = u"Queen/Innuendo/01 Innuendo.mp3"_s;
        const QString headlong = u"Queen/Innuendo/CD2/02 Headlong.mp3"_s;
        const QString liveFolder = u"Queen/Live.mp3"_s;
        const QString intro = u"Queen/Live.mp3/01 Intro.mp3"_s;
        const QString bohemian = u"Queen - A Night at the Opera/11 Bohemian Rhapsody.mp3"_s;
        const QString radio = u"Various Artists/Now 1/03 Queen - Radio Ga Ga.mp3"_s;
        const QString waterloo = u"Various Artists/Now 1/04 Abba - Waterloo.mp3"_s;
        const QString help = u"Beatles/01 Help.mp3"_s;
        const QString hunter = u"Bjo\u0308rk/Homogenic/01 Hunter.mp3"_s;
        // With folder names off, only the song with Queen in its own name counts. The folders
        // called Queen match as well, but they do not end in ".mp3" and so are not listed.
        QTest::addRow("artist in a folder, off") << u"queen"_s << false << false << QStringList{radio};
        QTest::addRow("artist in a folder, on")
            << u"queen"_s << true << false << QStringList{innuendo, headlong, liveFolder, intro, bohemian, radio};
        QTest::addRow("artist and album, off") << u"queen+innuendo"_s << false << false << QStringList{};
        // The terms may be met by different parts of the path: "02 Headlong.mp3" has neither in
        // its name, but lies below both Queen and Innuendo.
        QTest::addRow("artist and album, on")
            << u"queen+innuendo"_s << true << false << QStringList{innuendo, headlong};
        QTest::addRow("\"Artist - Album\", on") << u"opera+bohemian"_s << true << false << QStringList{bohemian};
        QTest::addRow("Artist/NN Title, off") << u"beatles"_s << false << false << QStringList{};
        QTest::addRow("Artist/NN Title, on") << u"beatles"_s << true << false << QStringList{help};
        QTest::addRow("Various Artists, on") << u"various+waterloo"_s << true << false << QStringList{waterloo};
        QTest::addRow("artist in the name, on") << u"queen+radio"_s << true << false << QStringList{radio};
        QTest::addRow("loose file, off") << u"loose"_s << false << false << QStringList{u"loose song.mp3"_s};
        QTest::addRow("loose file, on") << u"loose"_s << true << false << QStringList{u"loose song.mp3"_s};
        QTest::addRow("searched folder's own name") << u"music"_s << true << false << QStringList{};
        QTest::addRow("folder named like a song, off") << u"live"_s << false << false << QStringList{liveFolder};
        QTest::addRow("folder named like a song, on") << u"live"_s << true << false << QStringList{liveFolder, intro};
        QTest::addRow("only songs are listed") << u"cover"_s << true << false << QStringList{};
        QTest::addRow("accented folder, on") << u"bjork+hunter"_s << true << false << QStringList{hunter};
        // A whole-computer search looks at a song's own folder and the one above it, no higher.
        // "02 Headlong.mp3" lies in CD2 within Innuendo, so Queen is one level too far and the
        // song is missing here, while "01 Innuendo.mp3" still has Queen as its parent.
        QTest::addRow("whole computer: own folder and parent")
            << u"queen"_s << true << true << QStringList{innuendo, liveFolder, intro, bohemian, radio};
        QTest::addRow("whole computer, off") << u"queen"_s << false << true << QStringList{radio};
    }
    void layouts()
    {
        QFETCH(QString, text);
        QFETCH(bool, folders);
        QFETCH(bool, whole);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/Music"_s;
        makeLayout(music);
        const QStringList walked = walkOrder(music);
        const Choices choices{true, folders, whole};

        const SearchOutcome live = search(text, {music}, choices);
        QCOMPARE(relative(live.paths, music), inWalkOrder(walked, expected));
        // This catches an expected path that inWalkOrder() dropped because the walk never gave it.
        QCOMPARE(live.count, qint64(expected.size()));
        QCOMPARE(live.end, expected.isEmpty() ? SearchEnd::NoMatch : SearchEnd::Found);

        // Through the folder cache: the first walk reads, the second reuses; both list the same.
        auto cache = std::make_shared<FolderCache>();
        stampsDecide(*cache);
        for (int round = 0; round < 2; ++round)
            sameAsLive(text, music, choices, cache);
        // Without this, a cache that read every folder again would pass as well, since its lists
        // would be right.
        QVERIFY(cache->CurrentStats().foldersReused > 0);
    }

    void cachedEqualsLiveAfterEachChange()
    {
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/Music"_s;
        makeLayout(music);
        // The only song with Björk in its own name; the layout has it in a folder name alone. It
        // makes "bjork" without folder names give one song with folding and none without, so the
        // choices below really differ in result.
        touch(music + u"/Queen/Björk Queen duet.mp3"_s);
        auto cache = std::make_shared<FolderCache>();
        stampsDecide(*cache);
        struct Step {
            QString text;
            Choices choices;
        };
        // One cache serves all the steps, with text, folding, folder names and whole-computer mode
        // changing between them while the files stay the same. Matches remembered for one
        // combination and given for another would differ from the live walk. The second pass asks
        // everything again once the cache has seen it all.
        const QList<Step> steps = {
            {u"queen"_s, {true, false}},  {u"queen"_s, {true, true}},   {u"queen"_s, {false, true}},
            {u"bjork"_s, {false, true}},  {u"bjork"_s, {true, true}},   {u"bjork"_s, {true, false}},
            {u"bjork"_s, {false, false}}, {u"björk"_s, {true, true}},   {u"queen"_s, {true, true, true}},
            {u"queen"_s, {true, false}},  {u"queen+innuendo"_s, {true, true}}, {u"queen"_s, {true, true}},
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (const Step& step : steps)
                sameAsLive(step.text, music, step.choices, cache);
        }
        QVERIFY(cache->CurrentStats().foldersReused > 0);
    }

    void renamedFolderGivesItsNewMatches()
    {
        // A folder renamed keeps its remembered names; what its songs match by now differs.
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/Music"_s;
        makeLayout(music);
        auto cache = std::make_shared<FolderCache>();
        stampsDecide(*cache);
        for (const bool whole : {false, true}) {
            const Choices choices{true, true, whole};
            // Fills the cache under the old name. Both Innuendo songs match in a plain search; in
            // a whole-computer one only "01 Innuendo.mp3" does, as Queen is too far above CD2.
            QCOMPARE(search(u"queen+innuendo"_s, {music}, choices, cache).count, whole ? 1 : 2);
            QVERIFY(QDir().rename(music + u"/Queen"_s, music + u"/Abba"_s));
            const SearchOutcome cached = search(u"queen+innuendo"_s, {music}, choices, cache);
            QCOMPARE(cached.paths, search(u"queen+innuendo"_s, {music}, choices).paths);
            QCOMPARE(cached.count, 0);
            // The new name must count for songs deep inside the renamed folder: "02 Headlong.mp3"
            // is now below Abba, found by a plain search but out of reach of a whole-computer one.
            QCOMPARE(search(u"abba+headlong"_s, {music}, choices, cache).count, whole ? 0 : 1);
            // Puts the tree back for the second round, which goes on with the same cache.
            QVERIFY(QDir().rename(music + u"/Abba"_s, music + u"/Queen"_s));
        }
    }

    void overlappingFoldersListEachSongOnce_data()
    {
        QTest::addColumn<QStringList>("folders"); // below the temporary folder
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<QStringList>("expected"); // in this order (walk order within each folder)
        const QStringList queen = {u"music/Queen/a.mp3"_s, u"music/Queen/Live/b.mp3"_s};
        const QString top = u"music/top.mp3"_s;
        const QString hidden = u"music/.hidden/c.mp3"_s;
        QTest::addRow("outer first") << QStringList{u"music"_s, u"music/Queen"_s} << true
                                     << QStringList{u"*music"_s};
        // A song is listed with the first given folder that reaches it. Queen's songs come first
        // here, and the walk of music then adds only the others.
        QTest::addRow("inner first") << QStringList{u"music/Queen"_s, u"music"_s} << true
                                     << QStringList{u"*music/Queen"_s, u"*music-without-Queen"_s};
        QTest::addRow("the same twice") << QStringList{u"music"_s, u"music/"_s} << true << QStringList{u"*music"_s};
        QTest::addRow("through a link") << QStringList{u"music"_s, u"link/Queen"_s} << true
                                        << QStringList{u"*music"_s};
        // The walk of music does not enter hidden folders, but one that is given by name is
        // searched, so it must not be taken for already covered.
        QTest::addRow("a hidden folder inside") << QStringList{u"music"_s, u"music/.hidden"_s} << true
                                                << QStringList{u"*music"_s, hidden};
        // Without sub-folders the search of music does not reach into Queen, so Queen is still
        // searched itself; "Live/b.mp3" lies below both and is not listed.
        QTest::addRow("no sub-folders") << QStringList{u"music"_s, u"music/Queen"_s} << false
                                        << QStringList{top, queen.first()};
    }
    void overlappingFoldersListEachSongOnce()
    {
        QFETCH(QStringList, folders);
        QFETCH(bool, subFolders);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        const QString root = tmp.path();
        for (const QString& song : {u"music/top.mp3"_s, u"music/Queen/a.mp3"_s, u"music/Queen/Live/b.mp3"_s,
                                    u"music/Other/d.mp3"_s, u"music/.hidden/c.mp3"_s}) {
            QVERIFY(QDir().mkpath(QFileInfo(root + u'/' + song).path()));
            touch(root + u'/' + song);
        }
        // The link stands beside music, not in it, so walking music never meets it.
        QVERIFY(::symlink(qPrintable(root + u"/music"_s), qPrintable(root + u"/link"_s)) == 0);
        // "*folder": every song of that folder's own walk in its order; "-without-Queen" leaves Queen out.
        QStringList want;
        for (const QString& item : expected) {
            if (!item.startsWith(u'*')) {
                want << item;
                continue;
            }
            // "*music-without-Queen" becomes the folder "music" with Queen's songs left out. The
            // walk's paths are relative to that folder, so its name is put back in front to
            // compare them below the temporary folder.
            const bool withoutQueen = item.endsWith(u"-without-Queen"_s);
            const QString folder = item.mid(1).remove(u"-without-Queen"_s);
            for (const QString& path : walkOrder(root + u'/' + folder)) {
                const QString rel = folder + u'/' + path;
                if (!(withoutQueen && rel.startsWith(u"music/Queen/"_s)))
                    want << rel;
            }
        }
        QStringList given;
        for (const QString& folder : folders)
            given << root + u'/' + folder;
        for (const bool cached : {false, true}) {
            auto cache = cached ? std::make_shared<FolderCache>() : nullptr;
            const SearchOutcome outcome = search(u"mp3"_s, given, Choices{}, cache, subFolders);
            QCOMPARE(relative(outcome.paths, root), want);
            QCOMPARE(outcome.count, qint64(want.size()));
            // A folder passed over because another one covers it must not be reported as missing.
            QVERIFY(outcome.missingFolders.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(tst_matching)
#include "tst_matching.moc"
