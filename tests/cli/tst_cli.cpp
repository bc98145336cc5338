/*
 * Runs the songhound-cli program as a separate process and checks what a user or script would see:
 * exit code, standard output, error lines and the files it leaves behind. A test builds a small
 * tree of song files in its own temporary folder, passes paths below it to runCli, and compares
 * the CliRun that comes back. Exit codes follow one scheme throughout: 0 for success, 1 when
 * nothing was found, 2 for a refused command line or a folder or file that could not be used.
 * Where the data and cache folders matter, a TempHomes must be alive while the program runs,
 * because it redirects them through environment variables.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "support/clirun.h"
#include "support/musictree.h"
#include "support/testfiles.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

/**
 * The command line's data folder (SONGHOUND_HOME) and cache folder
 * (XDG_CACHE_HOME) in tmp's "home" and "xdg", for as long as it lives;
 * settings, when not empty, as its Settings.ini.
 */
class TempHomes {
public:
    // The old values are taken in the initialiser list, before the body overwrites the variables.
    // The home folder is made even when there are no settings to write.
    TempHomes(const QTemporaryDir& tmp, const QByteArray& settings)
        : m_oldCache(qgetenv("XDG_CACHE_HOME")), m_oldHome(qgetenv("SONGHOUND_HOME"))
    {
        QDir().mkpath(tmp.filePath(QStringLiteral("home")));
        if (!settings.isEmpty())
            writeBytes(tmp.filePath(QStringLiteral("home/Settings.ini")), settings);
        // These change the environment of the test process itself, which a program started later
        // inherits by default. So an object of this class has to exist before the run it is meant
        // for.
        qputenv("XDG_CACHE_HOME", tmp.filePath(QStringLiteral("xdg")).toUtf8());
        qputenv("SONGHOUND_HOME", tmp.filePath(QStringLiteral("home")).toUtf8());
    }
    // Puts the saved values back, so that later tests do not run against a temporary folder that
    // is gone.
    ~TempHomes()
    {
        qputenv("XDG_CACHE_HOME", m_oldCache);
        qputenv("SONGHOUND_HOME", m_oldHome);
    }
    // A copy would restore the environment a second time, perhaps while another object still
    // relies on its own values.
    TempHomes(const TempHomes&) = delete;
    TempHomes& operator=(const TempHomes&) = delete;

private:
    const QByteArray m_oldCache;
    const QByteArray m_oldHome;
};

} // namespace

// Qt Test calls the private slots one after another. A slot whose name ends in _data fills a
// table, and the slot of the same name without the ending then runs once for each row, reading its
// columns with QFETCH. A failing QCOMPARE or QVERIFY returns from the slot at once, so clean-up
// that must happen belongs before the checks or in a destructor.
class tst_cli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionAndHelp()
    {
        const CliRun version = runCli({u"--version"_s});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.startsWith(u"songhound-cli "_s));
        // back() needs a non-empty string; the startsWith check above has already left the
        // function if there was no output.
        QVERIFY(version.out.trimmed().back().isDigit());
        const CliRun help = runCli({u"--help"_s});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains(u"songhound-cli find"_s));
    }

    // Both a missing and an unknown command give 2, which keeps them apart from the 1 of a search
    // without matches.
    void badArguments()
    {
        const CliRun none = runCli({});
        QCOMPARE(none.code, 2);
        QVERIFY(none.err.contains(u"Usage"_s));
        const CliRun unknown = runCli({u"frobnicate"_s});
        QCOMPARE(unknown.code, 2);
        QVERIFY(unknown.err.contains(u"unknown command"_s));
    }

    void findPrintsMatchesInWalkOrder()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        makeQueenSongs(root);
        // The name matches the search text, so only skipping hidden folders keeps this song out of
        // the result.
        makeSongs(root + u"/.hidden"_s, {u"queen bohemian.mp3"_s});
        // A link from inside the tree back to its top: a walk that followed it would list songs
        // again under /Queen/loop or never end.
        QVERIFY(QFile::link(root, root + u"/Queen/loop"_s));

        // The folder is given with a trailing slash, yet the expected paths have a single slash
        // after it. In "qu+bo" both parts must occur, in either order and any case: "Bohemian
        // (queen live)" has them reversed.
        const CliRun all = runCli({u"find"_s, u"qu+bo"_s, root + u'/'});
        QCOMPARE(all.code, 0);
        QVERIFY2(all.err.isEmpty(), qPrintable(all.err));
        QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
        // Sorting makes the comparison independent of the order in which the file system returns
        // the entries.
        lines.sort();
        QCOMPARE(lines, (QStringList{root + u"/Queen/Live/Bohemian (queen live).mp3"_s,
                                     root + u"/Queen/Queen - Bohemian Rhapsody.MP3"_s}));

        // Without subfolders only the song directly in Queen is left; the one in Queen/Live drops
        // out.
        const CliRun flat = runCli({u"find"_s, u"--no-subfolders"_s, u"qu+bo"_s, root + u"/Queen"_s});
        QCOMPARE(flat.code, 0);
        QCOMPARE(flat.out, root + u"/Queen/Queen - Bohemian Rhapsody.MP3\n"_s);

        const CliRun none = runCli({u"find"_s, u"zzz"_s, root});
        QCOMPARE(none.code, 1);
        QVERIFY(none.out.isEmpty());
    }

    void findRemembersFoldersUnlessToldNot_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("settings"); // Settings.ini of the data folder
        QTest::addColumn<bool>("cacheFile");
        QTest::newRow("by default") << QStringList() << QByteArray() << true;
        QTest::newRow("--no-cache") << QStringList{u"--no-cache"_s} << QByteArray() << false;
        QTest::newRow("turned off in the Options")
            << QStringList() << QByteArray("[Settings]\r\nRememberFolders=0\r\n") << false;
    }
    void findRemembersFoldersUnlessToldNot()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, settings);
        QFETCH(bool, cacheFile);
        QTemporaryDir tmp;
        // The songs get a folder of their own, so the "home" and "xdg" folders beside it are not
        // part of the search.
        const QString root = tmp.filePath(u"music"_s);
        touchPath(root + u"/Queen/Bohemian.mp3"_s);
        touchPath(root + u"/Queen/Live/Bohemian live.mp3"_s);
        // Declared after tmp and so destroyed before it: the environment is restored while the
        // folder still exists. It covers all the runs below, which lets the second one find the
        // cache file of the first.
        const TempHomes homes(tmp, settings);
        const QString file = tmp.filePath(u"xdg/Songhound/folders.cache"_s);
        const QStringList args = QStringList{u"find"_s} + options + QStringList{u"bohemian"_s, root};

        const CliRun first = runCli(args);
        QCOMPARE(first.code, 0);
        QCOMPARE(first.out.count(u'\n'), 2);
        QVERIFY(first.out.contains(root + u"/Queen/Live/Bohemian live.mp3\n"_s));
        QCOMPARE(QFile::exists(file), cacheFile);
        // A song added since is found at once, as by a walk without the cache.
        touch(root + u"/Queen/Live/Bohemian encore.mp3"_s);
        const CliRun second = runCli(args);
        QCOMPARE(second.code, 0);
        // An uncached walk serves as the reference, so the cached output must agree with it in
        // order as well as content.
        QCOMPARE(second.out, runCli({u"find"_s, u"--no-cache"_s, u"bohemian"_s, root}).out);
        // The two outputs could agree and both lack the new song; the count of 3 rules that out.
        QCOMPARE(second.out.count(u'\n'), 3);
    }

    void findMatchesByItsFlagsAlone_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found"); // below the searched folder
        // Listed in sorted order, because the test sorts the program's lines but not the expected
        // ones.
        const QStringList both = {u"Queen/Innuendo/01 Innuendo.mp3"_s, u"Queen/Innuendo/02 Björk cover.mp3"_s};
        QTest::newRow("accents ignored") << QStringList() << u"bjork"_s << QStringList{both.last()};
        QTest::newRow("--exact-accents") << QStringList{u"--exact-accents"_s} << u"bjork"_s << QStringList();
        QTest::newRow("with its accent") << QStringList{u"--exact-accents"_s} << u"björk"_s << QStringList{both.last()};
        QTest::newRow("folder names not matched") << QStringList() << u"queen"_s << QStringList();
        // "02 Björk cover.mp3" contains neither word, so it is found through its folders Queen and
        // Innuendo alone.
        QTest::newRow("--folders") << QStringList{u"--folders"_s} << u"queen+innuendo"_s << both;
        // The searched folder is itself called "music"; matching its name would return every song
        // below it.
        QTest::newRow("never the searched folder's name") << QStringList{u"--folders"_s} << u"music"_s << QStringList();
    }
    void findMatchesByItsFlagsAlone()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"music"_s);
        touchPath(root + u"/Queen/Innuendo/01 Innuendo.mp3"_s);
        touchPath(root + u"/Queen/Innuendo/02 Björk cover.mp3"_s);
        // Settings the desktop program would take: the command line does not read them.
        const TempHomes homes(tmp, "[Settings]\r\nFoldAccents=0\r\nMatchFolders=1\r\n");

        // The settings above are the opposite of what the rows expect without options: if they
        // were read, "bjork" would find nothing and "queen" would find both songs.
        const CliRun run = runCli(QStringList{u"find"_s, u"--no-cache"_s} + options + QStringList{text, root});
        QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        QStringList expected;
        for (const QString& path : found)
            expected << root + u'/' + path;
        QCOMPARE(lines, expected);
        QCOMPARE(run.code, found.isEmpty() ? 1 : 0);
    }

    // One good folder stands between a missing one and a path that is a file. The match is still
    // printed, but the exit code is 2, so an error outweighs a found song.
    void findReportsMissingFoldersAndSearchesTheOthers()
    {
        QTemporaryDir tmp;
        touch(tmp.path() + u"/song.mp3"_s);
        touch(tmp.path() + u"/a file.mp3"_s);
        const CliRun r = runCli({u"find"_s, u"song"_s, u"/no/such/place/"_s, tmp.path(),
                           tmp.path() + u"/a file.mp3"_s});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, tmp.path() + u"/song.mp3\n"_s);
        const QStringList errors = r.err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(errors.size(), 2);
        // The folder was given as "/no/such/place/"; the message shows it without the trailing
        // slash.
        QCOMPARE(errors[0], u"songhound-cli: Folder/Drive Error: /no/such/place  does not appear to exist"_s);
        QVERIFY(errors[1].contains(tmp.path() + u"/a file.mp3  does not appear to exist"_s));
    }

    // "@" in a row stands for the temporary folder plus a slash, since its path is not known until
    // the test runs: "@open" becomes root/open.
    void unreadableFolderIsReported_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::addRow("find") << QStringList{u"find"_s, u"song"_s, u"@locked"_s, u"@open"_s}
                              << u"@open/song open.mp3\n"_s;
        QTest::addRow("find, nothing else") << QStringList{u"find"_s, u"song"_s, u"@locked/"_s}
                                            << QString();
        QTest::addRow("list") << QStringList{u"list"_s, u"--text"_s, u"L"_s, u"--out"_s, u"@out"_s,
                                             u"@locked"_s, u"@open"_s}
                              << u"@out/L.txt\n"_s;
        QTest::addRow("list, nothing else") << QStringList{u"list"_s, u"--html"_s, u"L"_s, u"--out"_s,
                                                           u"@out"_s, u"@locked"_s}
                                            << QString();
    }
    void unreadableFolderIsReported()
    {
        // A folder given on the command line that exists but may not be read:
        // said in one line, the other folders searched, exit code 2.
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QTemporaryDir tmp;
        const QString root = tmp.path();
        // Takes its argument by value, because replace() changes the string in place and the
        // table's strings must stay as they are.
        const auto expand = [&](QString s) { return s.replace(u'@', root + u'/'); };
        touchPath(root + u"/locked/song locked.mp3"_s);
        touchPath(root + u"/open/song open.mp3"_s);
        QVERIFY(QDir(root).mkpath(u"out"_s));
        // Read, write and execute for owner, user, group and others, in the hexadecimal layout of
        // QFile's flags.
        const auto all = QFile::Permissions(0x7777);
        // QTemporaryDir creates its folder for the owner alone; another user has to be able to
        // pass through it to reach the songs and the program.
        QVERIFY(QFile::setPermissions(root, all & ~(QFile::WriteGroup | QFile::WriteOther)));
        // The list is written by the ordinary user, who therefore needs write access here.
        QVERIFY(QFile::setPermissions(root + u"/out"_s, all));
        QVERIFY(QFile::setPermissions(root + u"/locked"_s, {}));
        QStringList full;
        for (const QString& a : args)
            full.append(expand(a));
        // The ordinary user may not reach the build folder (a clone in a private
        // temporary folder): it runs a copy of the program from the test's folder.
        const QString program = root + u"/songhound-cli"_s;
        QVERIFY(QFile::copy(QStringLiteral(SH_CLI_PATH), program));
        QVERIFY(QFile::setPermissions(program, all & ~(QFile::WriteGroup | QFile::WriteOther)));
        // Run as an ordinary user because root may read a folder whatever its permission bits say.
        const CliRun r = runCli(full, CliUser::Ordinary, program);
        // Comes before the skip and the checks, any of which may leave the function with the
        // folder still locked.
        QVERIFY(QFile::setPermissions(root + u"/locked"_s, all)); // to be removed again
        if (r.code == kNoUserChange)
            QSKIP("cannot run as an ordinary user here");

        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, expand(out));
        const QStringList errors = r.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!errors.isEmpty(), "no message");
        // The message must quote the locked folder as it was typed, so "@locked/" keeps its slash.
        // It is the last argument, or the one before it in rows that end with "@open".
        QCOMPARE(errors.first(), u"songhound-cli "_s + args.first() + u": cannot read folder '"_s
                                     + expand(args.last() == u"@open"_s ? args.at(args.size() - 2) : args.last())
                                     + u"': "_s + QString::fromLocal8Bit(std::strerror(EACCES)));
        for (const QString& line : errors) // one line per message
            QVERIFY(line.startsWith(u"songhound-cli"_s));
    }

    void findRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addRow("no folder") << QStringList{u"find"_s, u"x"_s} << u"usage"_s;
        QTest::addRow("nothing") << QStringList{u"find"_s} << u"usage"_s;
        // The null QString is passed on as an empty argument: the text is present but empty, which
        // gets its own message instead of the usage line.
        QTest::addRow("empty text") << QStringList{u"find"_s, QString(), u"/"_s} << u"No text was entered"_s;
        QTest::addRow("unknown option") << QStringList{u"find"_s, u"--deep"_s, u"x"_s, u"/"_s} << u"unknown option"_s;
    }
    void findRefusesBadArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliRun r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1); // one line
    }

    void findTakesOddTexts()
    {
        QTemporaryDir tmp;
        touch(tmp.path() + u"/a*b [x] \"q\".mp3"_s);
        touch(tmp.path() + u"/École.mp3"_s);
        // A "+" alone leaves no part that has to occur, so both songs match.
        QCOMPARE(runCli({u"find"_s, u"+"_s, tmp.path()}).out.count(u'\n'), 2);
        // "*", "[" and "?" are ordinary characters here, not wildcards: "*b [x" is found inside
        // "a*b [x]", while "?" occurs in neither name.
        QCOMPARE(runCli({u"find"_s, u"*b [x"_s, tmp.path()}).code, 0);
        QCOMPARE(runCli({u"find"_s, u"?"_s, tmp.path()}).code, 1);
        QCOMPARE(runCli({u"find"_s, u"éc"_s, tmp.path()}).out, tmp.path() + u"/École.mp3\n"_s);
        // After "--" the word "--x" is a search text that finds nothing, code 1; taken as an
        // unknown option it would give 2.
        QCOMPARE(runCli({u"find"_s, u"--"_s, u"--x"_s, tmp.path()}).code, 1);
        QCOMPARE(runCli({u"find"_s, QString(10000, u'a'), tmp.path()}).code, 1);
    }

    // ---- list ----

    static QStringList fileLines(const QString& path)
    {
        // Not run as a test, since it takes a parameter. A file that cannot be opened gives an
        // empty list.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Splits at CR LF only, so a line ended by a bare LF would stay joined to the next and
        // fail the comparison. "a CR LF b CR LF" gives "a", "b" and an empty string, which is then
        // dropped.
        QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s);
        lines.removeLast(); // after the final CR LF
        return lines;
    }

    void listWritesTextAndHtml()
    {
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s;
        // Four files but three songs: "mp3" has no dot and so no extension. The name with <, >, &
        // and quotes tests the escaping in the HTML list.
        for (const QString& name : {u"b.mp3"_s, u"A.MP3"_s, u"sub/<b>&\"x\".mp3"_s, u"mp3"_s})
            touchPath(music + u'/' + name);
        const QString out = tmp.path() + u"/out"_s;
        QVERIFY(QDir().mkdir(out));

        const CliRun text = runCli({u"list"_s, u"--text"_s, u"Songs"_s, u"--out"_s, out, music + u'/'});
        QCOMPARE(text.code, 0);
        QCOMPARE(text.out, out + u"/Songs.txt\n"_s);
        QVERIFY(text.err.isEmpty());
        QStringList lines = fileLines(out + u"/Songs.txt"_s);
        QCOMPARE(lines.at(0), u"Songhound - List Maker"_s);
        QCOMPARE(lines.at(3), u"There were 3 songs found in... "_s);
        QCOMPARE(lines.at(4), music + u'/');
        // Seven heading lines come first, then the songs without folder or extension, then one
        // empty line. They are ordered by name across folders, so the song in "sub" leads.
        QCOMPARE(lines.mid(7), (QStringList{u"<b>&\"x\""_s, u"A"_s, u"b"_s, QString()}));

        const CliRun flat = runCli({u"list"_s, u"--no-subfolders"_s, u"--text"_s, u"Flat"_s, u"--out"_s,
                              out, music});
        QCOMPARE(flat.code, 0);
        QCOMPARE(fileLines(out + u"/Flat.txt"_s).mid(7), (QStringList{u"A"_s, u"b"_s, QString()}));

        const CliRun html = runCli({u"list"_s, u"--html"_s, u"Songs"_s, u"--out"_s, out, music});
        QCOMPARE(html.code, 0);
        lines = fileLines(out + u"/Songs.html"_s);
        // Five lines of heading, three songs at 5 to 7, and the closing tags at 8.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.at(2),
                 u"<b><p align='center'>There were 3 songs found in "_s + music
                     + u"</b></p></center>"_s);
        // The same name is escaped in two ways: percent encoding in the link and HTML entities in
        // the visible text.
        QCOMPARE(lines.at(5), u"<a href=\"file://"_s + music
                                  + u"/sub/%3Cb%3E%26%22x%22.mp3\">&lt;b&gt;&amp;&quot;x&quot;</a><br>"_s);
        // section() takes what stands between the first two quotes, the link itself, which must
        // decode to the path of the real file.
        QCOMPARE(QUrl(lines.at(6).section(u'"', 1, 1)).toLocalFile(), music + u"/A.MP3"_s);
        QCOMPARE(lines.last(), u"</body></html>"_s);
    }

    // "@" stands for the temporary folder, in the expected messages too. Only the row without
    // songs expects 1; the others expect 2.
    void listRefusesAndReports_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addRow("no kind") << QStringList{u"L"_s, u"@music"_s} << 2 << u"--text or --html"_s;
        QTest::addRow("both kinds") << QStringList{u"--text"_s, u"--html"_s, u"L"_s, u"@music"_s}
                                    << 2 << u"either --text or --html"_s;
        QTest::addRow("no folder") << QStringList{u"--text"_s, u"L"_s} << 2 << u"no folder"_s;
        QTest::addRow("unknown option") << QStringList{u"--text"_s, u"--fast"_s, u"L"_s, u"@music"_s}
                                        << 2 << u"unknown option '--fast'"_s;
        // From the folder "out" this name would lead to L.txt one level up, which the last check
        // of the test looks for.
        QTest::addRow("name with separator") << QStringList{u"--text"_s, u"../L"_s, u"@music"_s}
                                             << 2 << u"The list name '../L' cannot be used."_s;
        QTest::addRow("empty name") << QStringList{u"--html"_s, QString(), u"@music"_s} << 2
                                    << u"Please enter a file name"_s;
        QTest::addRow("no songs") << QStringList{u"--text"_s, u"L"_s, u"@empty"_s} << 1
                                  << u"Sorry - There was no songs found in the folders specified"_s;
        // Reported, and then nothing is found.
        QTest::addRow("missing folder") << QStringList{u"--text"_s, u"L"_s, u"@missing"_s} << 2
                                        << u"@missing  does not appear to exist"_s;
        QTest::addRow("unwritable output") << QStringList{u"--text"_s, u"L"_s, u"--out"_s,
                                                          u"@missing"_s, u"@music"_s}
                                           << 2 << u"could not be written to @missing."_s;
    }
    void listRefusesAndReports()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        touchPath(tmp.path() + u"/music/a.mp3"_s);
        QVERIFY(QDir(tmp.path()).mkpath(u"empty"_s));
        QVERIFY(QDir(tmp.path()).mkpath(u"out"_s));
        const auto expand = [&](QString s) {
            return s.replace(u'@', tmp.path() + u'/');
        };
        QStringList full{u"list"_s};
        for (const QString& a : args)
            full.append(expand(a));
        // Rows without their own --out get one, so that no list is written to a folder outside the
        // test's. It is appended after the folders, so options have to be accepted there as well.
        if (!args.contains(u"--out"_s))
            full << u"--out"_s << tmp.path() + u"/out"_s;
        const CliRun r = runCli(full);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(expand(message)), qPrintable(r.err));
        for (const QString& line : r.err.trimmed().split(u'\n')) // one line per message
            QVERIFY(line.startsWith(u"songhound-cli"_s));
        // A refused or failed run must leave no file behind, not even an empty list.
        QVERIFY(QDir(tmp.path() + u"/out"_s).isEmpty());
        QVERIFY(!QFileInfo::exists(tmp.path() + u"/L.txt"_s));
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_cli)
#include "tst_cli.moc"
