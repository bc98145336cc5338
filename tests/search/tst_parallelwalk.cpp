// Folders read ahead by the walk's readers: the visitor sees exactly what the
// walk that reads each folder as it reaches it sees, in the same order, on
// trees of many shapes; a stopped walk gives a prefix of it; a folder larger
// than a chunk is visited while it is read.

#include "search/foldercache.h"
#include "search/folderread.h"
#include "search/folderwalker.h"
#include "support/testfiles.h"

#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

/** Every step of a walk: "[folder" for each folder started, "folder|name" for each entry ("/" after folders). */
struct Steps : WalkVisitor {
    QStringList steps;
    qsizetype entries = 0;
    qsizetype stopAt = -1; // entries after which the walk is stopped
    std::function<void(qsizetype entry)> onEntry;
    void FolderStarted(const QString& folder) override { steps.append(u'[' + folder); }
    void Entry(const QString& folder, const DirEntry& e) override
    {
        const QString name = QFile::decodeName(QByteArray(e.name, qsizetype(e.length)));
        steps.append(folder + u'|' + name + (e.isFolder ? u"/"_s : QString()));
        ++entries;
        if (onEntry)
            onEntry(entries);
    }
    bool Cancelled() override { return stopAt >= 0 && entries >= stopAt; }
};

QStringList walk(const QString& root, WalkOptions options, int readers, qsizetype stopAt = -1,
                 std::function<void(qsizetype)> onEntry = {})
{
    options.readers = readers;
    Steps steps;
    steps.stopAt = stopAt;
    steps.onEntry = std::move(onEntry);
    WalkFolder(root, options, steps);
    return steps.steps;
}

QByteArray sys(const QString& path)
{
    return QFile::encodeName(path);
}

QStringList walkCache(FolderCache& cache, const QString& root, WalkOptions options, int readers)
{
    options.readers = readers;
    Steps steps;
    cache.Walk(root, options, steps);
    return steps.steps;
}

void folder(const QByteArray& path)
{
    QVERIFY2(::mkdir(path.constData(), 0755) == 0, path.constData());
}

void file(const QByteArray& path)
{
    QVERIFY2(makeFileByBytes(path), path.constData());
}

/**
 * A tree of random shape (the same for the same seed): folders 0 to 8 wide
 * and up to depth deep, files, empty and hidden folders, links to folders and
 * files, names that are not UTF-8.
 */
void randomTree(const QByteArray& root, unsigned seed, int depth)
{
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    std::function<void(const QByteArray&, int)> fill = [&](const QByteArray& at, int level) {
        const int files = pick(12);
        for (int i = 0; i < files; ++i)
            file(at + "/song " + QByteArray::number(pick(1000)) + "-" + QByteArray::number(i) + (pick(4) ? ".mp3" : ".txt"));
        if (pick(6) == 0)
            file(at + "/caf\xe9 " + QByteArray::number(level) + ".mp3"); // Latin-1, not UTF-8
        if (pick(8) == 0)
            QVERIFY(::symlink("..", (at + "/up link").constData()) == 0);
        if (pick(8) == 0)
            QVERIFY(::symlink("nowhere", (at + "/dangling").constData()) == 0);
        if (level >= depth)
            return;
        const int folders = pick(9);
        for (int i = 0; i < folders; ++i) {
            const QByteArray sub = at + (pick(10) == 0 ? "/.hidden " : "/folder ") + QByteArray::number(i);
            folder(sub);
            if (pick(5) != 0) // else empty
                fill(sub, level + 1);
        }
    };
    fill(root, 0);
}

/** 100 levels, deeper than the levels kept open, a file and an empty folder beside each. */
void deepTree(const QByteArray& root)
{
    QByteArray at = root;
    for (int i = 0; i < 100; ++i) {
        file(at + "/song " + QByteArray::number(i) + ".mp3");
        folder(at + "/empty");
        at += "/d" + QByteArray::number(i % 10);
        folder(at);
    }
}

/** 800 folders side by side, more than the readers hold ahead, each with a file and a sub-folder. */
void wideTree(const QByteArray& root)
{
    for (int i = 0; i < 800; ++i) {
        const QByteArray sub = root + "/w" + QByteArray::number(i);
        folder(sub);
        file(sub + "/a.mp3");
        folder(sub + "/inner");
        file(sub + "/inner/b.mp3");
    }
}

/** A name of about 100 bytes: 3,000 of them are several chunks of names. */
QByteArray longName(int i)
{
    return QByteArray::number(i).rightJustified(6, '0') + ' ' + QByteArray(90, 'x') + ".mp3";
}

/** One folder larger than a chunk, with sub-folders among its files, one of them larger than a chunk too. */
void bigFolderTree(const QByteArray& root)
{
    const QByteArray big = root + "/big";
    folder(big);
    for (int i = 0; i < 3000; ++i) {
        if (i % 100 == 0) {
            const QByteArray sub = big + "/sub " + QByteArray::number(i);
            folder(sub);
            file(sub + "/in.mp3");
        }
        file(big + '/' + longName(i));
    }
    folder(big + "/sub 0/bigger");
    for (int i = 0; i < 2000; ++i)
        file(big + "/sub 0/bigger/" + longName(i));
    file(root + "/after.mp3");
}

void linkTree(const QByteArray& root)
{
    folder(root + "/real");
    file(root + "/real/song.mp3");
    folder(root + "/real/loop");
    QVERIFY(::symlink("../..", (root + "/real/loop/back").constData()) == 0);
    QVERIFY(::symlink("real", (root + "/link to real").constData()) == 0);
    QVERIFY(::symlink("real/song.mp3", (root + "/link to song.mp3").constData()) == 0);
    folder(root + "/.hidden");
    file(root + "/.hidden/inside.mp3");
}

using Builder = std::function<void(const QByteArray&)>;

struct Shape {
    const char* name;
    Builder build;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> list = {
        {"random 1", [](const QByteArray& r) { randomTree(r, 1, 5); }},
        {"random 2", [](const QByteArray& r) { randomTree(r, 2, 7); }},
        {"random 3", [](const QByteArray& r) { randomTree(r, 3, 3); }},
        {"deep", deepTree},
        {"wide", wideTree},
        {"big folder", bigFolderTree},
        {"links", linkTree},
        {"empty", [](const QByteArray&) {}},
    };
    return list;
}

/** A temporary folder removed by its names' bytes, whatever they are and whatever its permissions. */
struct Scratch {
    QTemporaryDir tmp;
    QString path() const { return tmp.path(); }
    ~Scratch()
    {
        const QByteArray root = sys(tmp.path());
        ::nftw(root.constData(), [](const char* p, const struct stat* st, int type, struct FTW*) {
            if (type == FTW_D || type == FTW_DNR)
                ::chmod(p, st->st_mode | 0700);
            return 0;
        }, 16, FTW_PHYS);
        removeTreeByBytes(root);
    }
};

/** The tree of shapes()[shape] in a folder of its own under tmp. */
QString makeShape(const Scratch& tmp, int shape)
{
    const QString root = tmp.path() + u"/top"_s;
    folder(sys(root));
    shapes()[std::size_t(shape)].build(sys(root));
    return root;
}

/** Whether part is made of items of whole, in the same order. */
bool isSubsequence(const QStringList& part, const QStringList& whole)
{
    qsizetype at = 0;
    for (const QString& step : part) {
        while (at < whole.size() && whole[at] != step)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

class tst_parallelwalk : public QObject {
    Q_OBJECT
    std::map<int, std::unique_ptr<Scratch>> m_shapes;

private Q_SLOTS:
    void cleanupTestCase() { m_shapes.clear(); }

    void sameAsTheWalkThatReadsAsItGoes_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<bool>("sameFileSystem");
        QTest::addColumn<bool>("skip");
        for (int s = 0; s < int(shapes().size()); ++s) {
            QTest::addRow("%s", shapes()[s].name) << s << true << false << false;
            QTest::addRow("%s, this file system", shapes()[s].name) << s << true << true << false;
            QTest::addRow("%s, one folder skipped", shapes()[s].name) << s << true << false << true;
        }
        QTest::addRow("random 1, no sub-folders") << 0 << false << false << false;
        QTest::addRow("big folder, no sub-folders") << 5 << false << false << false;
    }
    void sameAsTheWalkThatReadsAsItGoes()
    {
        QFETCH(int, shape);
        QFETCH(bool, subFolders);
        QFETCH(bool, sameFileSystem);
        QFETCH(bool, skip);
        // Each shape is made once for all its rows.
        std::unique_ptr<Scratch>& made = m_shapes[shape];
        if (!made) {
            made = std::make_unique<Scratch>();
            makeShape(*made, shape);
        }
        const QString root = made->path() + u"/top"_s;
        WalkSkips skipped;
        WalkOptions options{subFolders, sameFileSystem, nullptr};
        const QStringList sequential = walk(root, options, 0);
        if (skip) {
            // The sub-folder whose walk begins halfway through the steps.
            const qsizetype half = sequential.indexOf(QRegularExpression(u"^\\["_s), sequential.size() / 2);
            if (half > 0) {
                struct stat st {};
                QVERIFY(::stat(sys(sequential[half].mid(1)).constData(), &st) == 0);
                skipped.folders.emplace_back(st.st_dev, st.st_ino);
            }
            options.skipped = &skipped;
        }
        const QStringList expected = skip ? walk(root, options, 0) : sequential;
        QVERIFY(!expected.isEmpty());
        for (const int readers : {2, 16})
            QCOMPARE(walk(root, options, readers), expected);
        QCOMPARE(walk(root, options, WalkOptions::kReadersByDisk), expected);
    }

    void throughTheCacheAsTheLiveWalk_data()
    {
        QTest::addColumn<int>("shape");
        for (int s = 0; s < int(shapes().size()); ++s)
            QTest::addRow("%s", shapes()[s].name) << s;
    }
    void throughTheCacheAsTheLiveWalk()
    {
        // The cache reads ahead the folders it will read (all at its first
        // walk, the changed ones later), each look taken before its entries.
        QFETCH(int, shape);
        Scratch tmp;
        const QString root = makeShape(tmp, shape);
        FolderCache cache;
        cache.SetClockForTests([] { // no folder of the test is new to it: only stamps decide
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            now.tv_sec += 3600;
            return now;
        });
        QCOMPARE(walkCache(cache, root, {}, 16), walk(root, {}, 0));
        const qint64 readFirst = cache.CurrentStats().foldersRead;
        QCOMPARE(walkCache(cache, root, {}, 16), walk(root, {}, 0));
        QCOMPARE(cache.CurrentStats().foldersRead, readFirst); // nothing changed: nothing read
        // Changes in a few folders.
        const QStringList steps = walk(root, {}, 0);
        int changed = 0;
        for (qsizetype i = 0; i < steps.size() && changed < 5; i += std::max<qsizetype>(1, steps.size() / 5)) {
            const qsizetype start = steps.indexOf(QRegularExpression(u"^\\["_s), i);
            if (start < 0)
                break;
            file(sys(steps[start].mid(1)) + "/new " + QByteArray::number(changed++) + ".mp3");
        }
        QCOMPARE(walkCache(cache, root, {}, 16), walk(root, {}, 0));
        QCOMPARE(walkCache(cache, root, {}, 1), walk(root, {}, 0));
    }

    void stoppedWalkGivesAPrefix_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addRow("random") << 1;
        QTest::addRow("wide") << 4;
        QTest::addRow("big folder") << 5;
    }
    void stoppedWalkGivesAPrefix()
    {
        QFETCH(int, shape);
        Scratch tmp;
        const QString root = tmp.path();
        shapes()[std::size_t(shape)].build(sys(root));
        const QStringList whole = walk(root, {}, 0);
        qsizetype entries = 0;
        for (const QString& step : whole)
            entries += step.startsWith(u'[') ? 0 : 1;
        std::mt19937 rng(42 + unsigned(shape));
        std::vector<qsizetype> stops = {1, 2, entries - 1, entries};
        for (int i = 0; i < 20; ++i)
            stops.push_back(1 + qsizetype(rng() % std::uint32_t(entries)));
        const int openBefore = int(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
        for (const qsizetype stop : stops) {
            const QStringList stopped = walk(root, {}, 16, stop);
            QCOMPARE(stopped, whole.mid(0, stopped.size()));
            QVERIFY(stopped.size() == whole.size() || !stopped.last().startsWith(u'['));
            QCOMPARE(stopped, walk(root, {}, 0, stop));
        }
        // The readers let every folder go.
        QCOMPARE(int(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()),
                 openBefore);
    }

    void foldersRemovedDuringTheWalk()
    {
        // A folder read ahead and removed before the walk reaches it is given
        // as it was read, as if it had gone just after the visit: every step
        // is one of the tree as it was, in its order, and nothing that the
        // walk reading as it goes gives is missing.
        for (const int at : {3, 200, 900}) {
            Scratch tmp;
            const QString root = tmp.path() + u"/t"_s;
            const auto build = [&] {
                removeTreeByBytes(sys(root));
                folder(sys(root));
                randomTree(sys(root), 7, 5);
                wideTree(sys(root));
            };
            build();
            const QStringList whole = walk(root, {}, 0);
            const auto remover = [&](qsizetype entry) {
                if (entry == at) {
                    QDir(root + u"/folder 1"_s).removeRecursively();
                    for (int i = 300; i < 800; i += 7)
                        QDir(root + u"/w%1"_s.arg(i)).removeRecursively();
                }
            };
            const QStringList sequential = walk(root, {}, 0, -1, remover);
            build();
            const QStringList parallel = walk(root, {}, 16, -1, remover);
            QVERIFY(isSubsequence(sequential, parallel));
            QVERIFY(isSubsequence(parallel, whole));
            QVERIFY(sequential.size() < whole.size());
        }
    }

    void foldersTheUserMayNotRead()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to walk as another user");
        Scratch tmp;
        const QString root = tmp.path();
        QVERIFY(::chmod(sys(root).constData(), 0755) == 0);
        randomTree(sys(root), 11, 4);
        for (const char* locked : {"/folder 0", "/folder 1/folder 0", "/folder 2"}) {
            if (::chmod((sys(root) + locked).constData(), 0) != 0)
                QVERIFY(errno == ENOENT);
        }
        QVERIFY(::mkdir((sys(root) + "/list only").constData(), 0755) == 0);
        QVERIFY(::mkdir((sys(root) + "/list only/sub").constData(), 0755) == 0);
        file(sys(root) + "/list only/sub/unseen.mp3");
        QVERIFY(::chmod((sys(root) + "/list only").constData(), 0444) == 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            const uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(77);
            const QStringList sequential = walk(root, {}, 0);
            const bool same = !sequential.contains(root + u"/list only/sub|unseen.mp3"_s)
                              && walk(root, {}, 16) == sequential && walk(root, {}, 1) == sequential;
            ::_exit(same ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            QSKIP("cannot become an unprivileged user here");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void largeFolderIsVisitedWhileItIsRead_data()
    {
        QTest::addColumn<QString>("below"); // where the large folder lies under the walked one
        QTest::addColumn<int>("readers");
        QTest::addColumn<bool>("streamed");
        QTest::addRow("walked folder") << QString() << 0 << true;
        QTest::addRow("walked folder, readers") << QString() << 16 << true;
        QTest::addRow("sub-folder") << u"/sub"_s << 0 << true;
        QTest::addRow("sub-folder read ahead") << u"/sub"_s << 16 << true;
        QString deep;
        for (std::size_t i = 0; i < kOpenLevels + 1; ++i)
            deep += u"/d"_s;
        QTest::addRow("below the open levels") << deep << 0 << false;
        QTest::addRow("below the open levels, readers") << deep << 16 << false;
    }
    void largeFolderIsVisitedWhileItIsRead()
    {
        // The files are removed at the first entry: a folder read whole
        // before its visit still gives all of them, a folder read in chunks
        // only those of the chunks read by then.
        QFETCH(QString, below);
        QFETCH(int, readers);
        QFETCH(bool, streamed);
        Scratch tmp;
        const QString root = tmp.path();
        QVERIFY(QDir(root).mkpath(root + below));
        const QByteArray big = sys(root + below);
        const int files = 3000;
        for (int i = 0; i < files; ++i)
            file(big + '/' + longName(i));
        qsizetype given = 0;
        bool removed = false;
        struct Visitor : WalkVisitor {
            std::function<void(const QString&, const DirEntry&)> entry;
            void Entry(const QString& folder, const DirEntry& e) override { entry(folder, e); }
        } visitor;
        visitor.entry = [&](const QString& folder, const DirEntry& e) {
            if (folder != root + below || e.isFolder)
                return;
            ++given;
            if (!removed) {
                removed = true;
                for (int i = 0; i < files; ++i)
                    QVERIFY(::unlink((big + '/' + longName(i)).constData()) == 0);
            }
        };
        WalkOptions options;
        options.readers = readers;
        QVERIFY(WalkFolder(root, options, visitor));
        QVERIFY(removed);
        if (streamed) {
            // A chunk holds kFolderChunkBytes of names at least, and a block of the system's more.
            QVERIFY2(given < files / 2, QByteArray::number(given).constData());
            QVERIFY(given >= qsizetype(kFolderChunkBytes / 101));
        } else {
            QCOMPARE(given, files);
        }
    }
};

QTEST_GUILESS_MAIN(tst_parallelwalk)
#include "tst_parallelwalk.moc"
