#include <QProcess>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(tst_cli)
#include "tst_cli.moc"
