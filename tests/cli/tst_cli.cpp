#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/testfiles.h"

using namespace Qt::StringLiterals;

class tst_cli : public QObject {
    Q_OBJECT
    struct Run {
        int code;
        QString out;
        QString err;
    };
    static Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(SH_CLI_PATH), args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void versionAndHelp()
    {
        const Run version = run({u"--version"_s});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.startsWith(u"songhound-cli "_s));
        QVERIFY(version.out.trimmed().back().isDigit());
        const Run help = run({u"--help"_s});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains(u"songhound-cli find"_s));
    }

    void badArguments()
    {
        const Run none = run({});
        QCOMPARE(none.code, 2);
        QVERIFY(none.err.contains(u"Usage"_s));
        const Run unknown = run({u"frobnicate"_s});
        QCOMPARE(unknown.code, 2);
        QVERIFY(unknown.err.contains(u"unknown command"_s));
    }

    void findPrintsMatchesInWalkOrder()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(QDir(root).mkpath(u"Queen/Live"_s));
        QVERIFY(QDir(root).mkpath(u".hidden"_s));
        touch(root + u"/Queen/Queen - Bohemian Rhapsody.MP3"_s);
        touch(root + u"/Queen/Live/Bohemian (queen live).mp3"_s);
        touch(root + u"/Queen/Queen.mp3"_s);
        touch(root + u"/.hidden/queen bohemian.mp3"_s);
        QVERIFY(QFile::link(root, root + u"/Queen/loop"_s));

        const Run all = run({u"find"_s, u"qu+bo"_s, root + u'/'});
        QCOMPARE(all.code, 0);
        QVERIFY2(all.err.isEmpty(), qPrintable(all.err));
        QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        QCOMPARE(lines, (QStringList{root + u"/Queen/Live/Bohemian (queen live).mp3"_s,
                                     root + u"/Queen/Queen - Bohemian Rhapsody.MP3"_s}));

        const Run flat = run({u"find"_s, u"--no-subfolders"_s, u"qu+bo"_s, root + u"/Queen"_s});
        QCOMPARE(flat.code, 0);
        QCOMPARE(flat.out, root + u"/Queen/Queen - Bohemian Rhapsody.MP3\n"_s);

        const Run none = run({u"find"_s, u"zzz"_s, root});
        QCOMPARE(none.code, 1);
        QVERIFY(none.out.isEmpty());
    }

    void findReportsMissingFoldersAndSearchesTheOthers()
    {
        QTemporaryDir tmp;
        touch(tmp.path() + u"/song.mp3"_s);
        touch(tmp.path() + u"/a file.mp3"_s);
        const Run r = run({u"find"_s, u"song"_s, u"/no/such/place/"_s, tmp.path(),
                           tmp.path() + u"/a file.mp3"_s});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, tmp.path() + u"/song.mp3\n"_s);
        const QStringList errors = r.err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors[0], u"songhound-cli: Folder/Drive Error: /no/such/place  does not appear to exist"_s);
        QVERIFY(errors[1].contains(tmp.path() + u"/a file.mp3  does not appear to exist"_s));
    }

    void findRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addRow("no folder") << QStringList{u"find"_s, u"x"_s} << u"usage"_s;
        QTest::addRow("nothing") << QStringList{u"find"_s} << u"usage"_s;
        QTest::addRow("empty text") << QStringList{u"find"_s, QString(), u"/"_s} << u"No text was entered"_s;
        QTest::addRow("unknown option") << QStringList{u"find"_s, u"--deep"_s, u"x"_s, u"/"_s} << u"unknown option"_s;
    }
    void findRefusesBadArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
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
        QCOMPARE(run({u"find"_s, u"+"_s, tmp.path()}).out.count(u'\n'), 2);
        QCOMPARE(run({u"find"_s, u"*b [x"_s, tmp.path()}).code, 0);
        QCOMPARE(run({u"find"_s, u"?"_s, tmp.path()}).code, 1);
        QCOMPARE(run({u"find"_s, u"éc"_s, tmp.path()}).out, tmp.path() + u"/École.mp3\n"_s);
        QCOMPARE(run({u"find"_s, u"--"_s, u"--x"_s, tmp.path()}).code, 1);
        QCOMPARE(run({u"find"_s, QString(10000, u'a'), tmp.path()}).code, 1);
    }
};

QTEST_GUILESS_MAIN(tst_cli)
#include "tst_cli.moc"
