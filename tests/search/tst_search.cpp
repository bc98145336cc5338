#include "search/folderwalker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

/** Records every entry as "folder|name" and every folder started. */
struct Recorder : WalkVisitor {
    QStringList entries;
    QStringList folders;
    int pumps = 0;
    int cancelAfter = -1;
    void FolderStarted(const QString& folder) override { folders.append(folder); }
    void Entry(const QString& folder, const DirEntry& e) override
    {
        entries.append(folder + u'|' + QString::fromUtf8(e.name, qsizetype(e.length))
                       + (e.isFolder ? u"/"_s : QString()));
    }
    void Pump() override { ++pumps; }
    bool Cancelled() override { return cancelAfter >= 0 && entries.size() >= cancelAfter; }
};

} // namespace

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
        QVERIFY(WalkFolder(root, {}, r));
        QVERIFY(r.entries.contains(root + u"/a/b|deep.mp3"_s));
        QVERIFY(r.entries.contains(root + u"|.hidden/"_s));   // listed ...
        QVERIFY(!r.folders.contains(root + u"/.hidden"_s));  // ... never entered
        QVERIFY(r.entries.contains(root + u"|.dotfile.mp3"_s));
        QCOMPARE(r.pumps, r.entries.size());
        // Depth first: the contents of a come right after the entry a.
        const qsizetype a = r.entries.indexOf(root + u"|a/"_s);
        QCOMPARE(r.entries.at(a + 1), root + u"/a|b/"_s);
        QCOMPARE(r.entries.at(a + 2), root + u"/a/b|deep.mp3"_s);

        Recorder flat;
        QVERIFY(WalkFolder(root, WalkOptions{false, false}, flat));
        QCOMPARE(flat.folders, QStringList{root});
        QVERIFY(!flat.entries.contains(root + u"/a/b|deep.mp3"_s));
    }

    void stopsAtOnceWhenCancelled()
    {
        QTemporaryDir tmp;
        for (int i = 0; i < 20; ++i)
            QVERIFY(QDir(tmp.path()).mkpath(u"d%1/e"_s.arg(i)));
        Recorder r;
        r.cancelAfter = 3;
        QVERIFY(!WalkFolder(tmp.path(), {}, r));
        QCOMPARE(r.entries.size(), 3);
    }

    void neverFollowsFolderLinks()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(QDir(root).mkpath(u"music"_s));
        touch(root + u"/music/song.mp3"_s);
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
        for (int i = 0; i < 2000; ++i) {
            QVERIFY(dir.mkdir(u"d"_s));
            QVERIFY(dir.cd(u"d"_s));
        }
        touch(dir.filePath(u"bottom.mp3"_s));
        Recorder r;
        QVERIFY(WalkFolder(tmp.path(), {}, r));
        QCOMPARE(r.entries.size(), 2001);
        QVERIFY(r.entries.last().endsWith(u"|bottom.mp3"_s));
    }

    void missingFolderIsPassedOver()
    {
        Recorder r;
        QVERIFY(WalkFolder(u"/no/such/folder"_s, {}, r));
        QVERIFY(r.entries.isEmpty());
    }

    void joinsWithoutDoubledSeparator()
    {
        QCOMPARE(JoinFolder(u"/"_s, u"x"_s), u"/x"_s);
        QCOMPARE(JoinFolder(QString(), u"x"_s), u"/x"_s);
        QCOMPARE(JoinFolder(u"/m"_s, u"x"_s), u"/m/x"_s);
    }
};

QTEST_GUILESS_MAIN(tst_search)
#include "tst_search.moc"
