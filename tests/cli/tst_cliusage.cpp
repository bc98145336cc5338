// songhound-cli's help, options and NUL-ended paths.

#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/helpoptions.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

/** The command names that songhound-cli --help lists. */
QStringList CommandNames()
{
    QStringList names;
    // Takes only lines indented by exactly two spaces, so "  songhound-cli find ..." gives "find"
    // and the "Usage:" line gives nothing. The names keep the order of the help, and a command
    // listed on two lines would come twice.
    static const QRegularExpression line(u"^  songhound-cli ([a-z]+) "_s);
    for (const QString& text : runCli({u"--help"_s}).out.split(u'\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            names.append(m.captured(1));
    }
    return names;
}

} // namespace

// Runs the program with real arguments and judges it by exit code, output and error text. Qt Test
// calls a slot once for each row of the slot with the same name and "_data"; the other slots run
// once.
class tst_cliusage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void helpPrintsAndEnds_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("start");
        QTest::addRow("--help") << QStringList{u"--help"_s} << u"Usage:\n  songhound-cli find "_s;
        QTest::addRow("-h") << QStringList{u"-h"_s} << u"Usage:\n  songhound-cli find "_s;
        // Only the major number is compared, so a new minor version needs no change here.
        QTest::addRow("--version") << QStringList{u"--version"_s} << u"songhound-cli 1."_s;
        QTest::addRow("find --help") << QStringList{u"find"_s, u"--help"_s}
                                     << u"Usage: songhound-cli find "_s;
        QTest::addRow("find -h") << QStringList{u"find"_s, u"-h"_s} << u"Usage: songhound-cli find "_s;
        // Help is asked for last, behind an option, a search text and a folder, and must still win
        // over the search.
        QTest::addRow("find, after options and names")
            << QStringList{u"find"_s, u"--no-cache"_s, u"queen"_s, u"/nowhere"_s, u"--help"_s}
            << u"Usage: songhound-cli find "_s;
        QTest::addRow("info --help") << QStringList{u"info"_s, u"--help"_s}
                                     << u"Usage: songhound-cli info "_s;
        QTest::addRow("tag FILE --help") << QStringList{u"tag"_s, u"/nowhere.mp3"_s, u"--help"_s}
                                         << u"Usage: songhound-cli tag "_s;
        QTest::addRow("list --help") << QStringList{u"list"_s, u"--help"_s}
                                     << u"Usage: songhound-cli list "_s;
    }
    void helpPrintsAndEnds()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, start);
        const CliRun run = runCli(args);
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
        // Help that was asked for is normal output, so nothing may go to the error stream.
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    }

    void helpOfEveryCommandNamesItsOptions()
    {
        const QStringList commands = CommandNames();
        // Fixes names and order, and proves that the list is not empty; the loop below and
        // everyOptionOfTheHelpIsTaken would otherwise check nothing and still pass.
        QCOMPARE(commands, (QStringList{u"find"_s, u"info"_s, u"tag"_s, u"list"_s}));
        for (const QString& command : commands) {
            const CliRun run = runCli({command, u"--help"_s});
            QCOMPARE(run.code, 0);
            const QList<HelpOption> options = HelpOptions(run.out);
            QVERIFY2(std::any_of(options.begin(), options.end(),
                                 [](const HelpOption& o) { return o.name == u"--help"_s; }),
                     qPrintable(command));
        }
        QStringList findOptions;
        for (const HelpOption& option : HelpOptions(runCli({u"find"_s, u"--help"_s}).out))
            findOptions.append(option.name);
        // HelpOptions gives one entry for each spelling, so -h and --help stand apart. An option
        // added to find, or a new order in its help, must be entered here.
        QCOMPARE(findOptions, (QStringList{u"--no-subfolders"_s, u"--no-cache"_s, u"-0"_s, u"--folders"_s,
                                           u"--exact-accents"_s, u"-h"_s, u"--help"_s}));
        // Texts beyond ASCII in the help and in an option's line read as written (UTF-8).
        QCOMPARE(runCli({u"find"_s, u"--help"_s}).out.count(u"\"Björk\""_s), 2);
    }

    void helpAsANameOrAValueIsNotHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // After "--" every argument is a name: a search for "--help" finds nothing here.
        QTest::addRow("find -- --help") << QStringList{u"find"_s, u"--"_s, u"--help"_s, u"FOLDER"_s} << 1;
        // The value of --title, written into the tag.
        QTest::addRow("tag --title --help") << QStringList{u"tag"_s, u"FILE"_s, u"--title"_s, u"--help"_s} << 0;
    }
    void helpAsANameOrAValueIsNotHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QTemporaryDir tmp;
        const QString song = tmp.filePath(u"song.mp3"_s);
        QVERIFY(QFile::copy(fixture(u"m1-l3-cbr-joint.mp3"_s), song));
        // The rows are built before the temporary folder exists, so they carry the words FILE and
        // FOLDER, which are exchanged here for real paths.
        for (QString& arg : args) {
            if (arg == u"FOLDER"_s)
                arg = tmp.path();
            else if (arg == u"FILE"_s)
                arg = song;
        }
        const CliRun run = runCli(args);
        QCOMPARE(run.code, code);
        // The exit code alone would not tell in the tag row: printing the help ends with 0 as
        // well.
        QVERIFY2(!run.out.contains(u"Usage"_s), qPrintable(run.out));
        // A second run reads the file back, which proves that "--help" was stored as the title and
        // not just accepted.
        if (args.contains(u"--title"_s)) {
            const CliRun info = runCli({u"info"_s, song});
            QVERIFY2(info.out.contains(u"--help"_s), qPrintable(info.out));
        }
    }

    void everyOptionOfTheHelpIsTaken()
    {
        // Each option the help names is one the command knows (a wrong value
        // may be refused, the option never).
        QTemporaryDir tmp;
        const QString song = tmp.filePath(u"song.mp3"_s);
        QVERIFY(QFile::copy(fixture(u"m1-l3-cbr-joint.mp3"_s), song));
        // With nothing in the folder, find and list have no files to work through, whatever the
        // option under test switches on.
        const QString empty = tmp.filePath(u"empty"_s);
        QVERIFY(QDir().mkpath(empty));
        // What each command needs after the option under test. A new command needs an entry: for
        // an unknown one rest.value() gives an empty list.
        const QHash<QString, QStringList> rest = {
            {u"find"_s, {u"zzz"_s, empty}},
            {u"info"_s, {song}},
            {u"tag"_s, {song}},
            {u"list"_s, {u"--text"_s, u"name"_s, u"--out"_s, tmp.path(), empty}},
        };
        for (const QString& command : CommandNames()) {
            for (const HelpOption& option : HelpOptions(runCli({command, u"--help"_s}).out)) {
                // Help would end the run before anything else is tried; the tests above cover it.
                if (option.name == u"--help"_s || option.name == u"-h"_s)
                    continue;
                QStringList args{command, option.name};
                // The same value serves all options. An option OPT of list that takes a value runs
                // as: list OPT 1 --text name --out TMP EMPTY.
                if (option.takesValue)
                    args.append(u"1"_s);
                args += rest.value(command);
                const CliRun run = runCli(args);
                // The check hangs on this wording, so a change to the program's message must be
                // made here too.
                QVERIFY2(!run.err.contains(u"unknown option"_s),
                         qPrintable(args.join(u' ') + u": "_s + run.err));
                // Codes 0 and 1 may come without a word; any other code must be explained on the
                // error stream.
                QVERIFY2(run.code == 0 || run.code == 1 || !run.err.isEmpty(),
                         qPrintable(args.join(u' ')));
            }
        }
    }

    void findNulEndsEachPath()
    {
        // A name holding a line break is one path, not two: with -0 each
        // path ends with a NUL, as find -print0 writes them.
        QTemporaryDir tmp;
        const QByteArray root = QFile::encodeName(tmp.path());
        // Read by lines, the first would be ROOT/evil and /etc/passwd.mp3.
        QVERIFY(makeFolderByBytes(root + "/evil\n"));
        QVERIFY(makeFolderByBytes(root + "/evil\n/etc"));
        const QList<QByteArray> names = {
            root + "/evil\n/etc/passwd.mp3",
            root + "/Bj\xf6rk.mp3",         // not UTF-8
            root + "/plain.mp3",
        };
        for (const QByteArray& name : names)
            QVERIFY(makeFileByBytes(name, "x"));
        // This file lies inside the folder being searched. Its name must contain none of the texts
        // searched for below, or it would be a hit itself.
        const QString outFile = tmp.filePath(u"out"_s);
        const CliBytesRun run = runCliBytes({"find", "-0", "--no-cache", ".mp3", root}, outFile);
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.endsWith('\0'));
        // Without taking off the last NUL, split() would add an empty fourth element.
        QList<QByteArray> found = run.out.chopped(1).split('\0');
        // The order in which find reports its paths is not part of the test, so both lists are
        // sorted.
        std::sort(found.begin(), found.end());
        QList<QByteArray> expected = names;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(found, expected);

        // Without -0 each path ends with a line end, as before.
        const CliBytesRun lines = runCliBytes({"find", "--no-cache", "plain", root}, outFile);
        QCOMPARE(lines.code, 0);
        // names.last() is the path of plain.mp3 because only the copy in expected was sorted;
        // names must keep its order.
        QCOMPARE(lines.out, names.last() + '\n');
        // After "--", "-0" is the text searched for.
        const CliBytesRun text = runCliBytes({"find", "--no-cache", "--", "-0", root}, outFile);
        QCOMPARE(text.code, 1);
        QVERIFY(text.out.isEmpty());
    }
};

// Starts the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_cliusage)
#include "tst_cliusage.moc"
