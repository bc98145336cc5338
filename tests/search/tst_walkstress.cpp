// Walks under stress: 100,000 songs in one folder, a tree deeper than the
// longest path the system takes, folders the user may not read, 255-byte
// names, and folders removed while they are being walked. (Folder links and
// loops, 2,000 levels, line breaks and bytes that are not UTF-8 in names are
// in tst_search.)

#include "core/appstate.h"
#include "core/cancelflag.h"
#include "search/findsongs.h"
#include "search/namematcher.h"
#include "search/folderwalker.h"
#include "support/testfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray sys(const QString& path)
{
    return QFile::encodeName(path);
}

void makeFile(const QByteArray& path)
{
    QVERIFY2(makeFileByBytes(path), path.constData());
}

/** Every entry as "folder|name" ("/" after folders), and the folders started. */
struct Recorder : WalkVisitor {
    QStringList entries;
    QStringList folders;
    std::function<void(const QString& folder, const QString& name)> onEntry;
    void FolderStarted(const QString& folder) override { folders.append(folder); }
    void Entry(const QString& folder, const DirEntry& e) override
    {
        const QString name = QFile::decodeName(QByteArray(e.name, qsizetype(e.length)));
        entries.append(folder + u'|' + name + (e.isFolder ? u"/"_s : QString()));
        if (onEntry)
            onEntry(folder, name);
    }
};

/** How many files this process has open. */
int openFiles()
{
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

/** A search for every song under folder (sub-folders included). */
AppState searchAll(const QString& folder, const QString& first = QString(), const QString& second = QString())
{
    AppState state;
    SearchObserver quiet;
    const CancelFlag cancel;
    FindSongs(folder, SearchTerms{first, second}, true, false, quiet, cancel,
              SongMatches{state.ResultPaths, state.ResultCount});
    return state;
}

/** Removes a tree of any depth (paths longer than the system takes included). */
void removeTreeAt(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        DIR* dir = ::fdopendir(fd);
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
        for (const std::string& n : names) {
            if (::unlinkat(fd, n.c_str(), 0) != 0)
                removeTreeAt(fd, n.c_str());
        }
        ::closedir(dir);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

class tst_walkstress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hundredThousandSongsInOneFolder()
    {
        QTemporaryDir tmp;
        const QByteArray root = sys(tmp.path());
        const int total = 100000;
        for (int i = 0; i < total; ++i) {
            // Every tenth is a Queen song; every hundredth is not a song at all.
            const char* pattern = i % 100 == 0 ? "notes %06d.txt" : i % 10 == 0 ? "Queen %06d.MP3" : "song %06d.mp3";
            char name[32];
            std::snprintf(name, sizeof name, pattern, i);
            makeFile(root + '/' + name);
        }
        const AppState all = searchAll(tmp.path());
        QCOMPARE(all.ResultCount, total - total / 100);
        QCOMPARE(all.ResultPaths.size(), all.ResultCount);
        const AppState queen = searchAll(tmp.path(), u"queen"_s);
        QCOMPARE(queen.ResultCount, total / 10 - total / 100);
        QVERIFY(queen.ResultPaths.contains(tmp.path() + u"/Queen 000010.MP3"_s));
        QVERIFY(!queen.ResultPaths.contains(tmp.path() + u"/Queen 000100.MP3"_s));

        // Stop at entry 50,000: the walk returns at once.
        struct Counter : WalkVisitor {
            int n = 0;
            void Entry(const QString&, const DirEntry&) override { ++n; }
            bool Cancelled() override { return n == 50000; }
        } counter;
        QVERIFY(!WalkFolder(tmp.path(), {}, counter));
        QCOMPARE(counter.n, 50000);
    }

    void walksLeaveNoFolderOpen()
    {
        // 100 levels, deeper than the levels kept open, a song at each; a
        // whole walk and walks cancelled at different depths close every folder.
        QTemporaryDir tmp;
        QString folder = tmp.path();
        for (int i = 0; i < 100; ++i) {
            folder += u"/level"_s;
            QVERIFY(QDir().mkpath(folder));
            makeFile(sys(folder + u"/song.mp3"_s));
        }
        const int before = openFiles();
        QCOMPARE(searchAll(tmp.path()).ResultCount, qint64(100));
        QCOMPARE(openFiles(), before);
        for (const int stopAt : {10, 70, 150}) {
            struct Stopper : WalkVisitor {
                int entries = 0;
                int stopAt = 0;
                void Entry(const QString&, const DirEntry&) override { ++entries; }
                bool Cancelled() override { return entries >= stopAt; }
            } stopper;
            stopper.stopAt = stopAt;
            QVERIFY(!WalkFolder(tmp.path(), WalkOptions{}, stopper));
            QCOMPARE(openFiles(), before);
        }
    }

    void treeDeeperThanTheLongestPath()
    {
        // 2,000 levels of 20-byte names: 42,000 bytes, ten times PATH_MAX.
        // Folders the system cannot name any more are passed over; the walk
        // lists everything above them and ends.
        QTemporaryDir tmp;
        const QByteArray level(20, 'd');
        const int levels = 2000;
        int fd = ::open(sys(tmp.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        for (int i = 0; i < levels; ++i) {
            if (i % 100 == 0) {
                char song[32];
                std::snprintf(song, sizeof song, "song %d.mp3", i);
                ::close(::openat(fd, song, O_CREAT | O_WRONLY, 0644));
            }
            QVERIFY(::mkdirat(fd, level.constData(), 0755) == 0);
            const int child = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            QVERIFY(child >= 0);
            fd = child;
        }
        ::close(fd);

        const AppState state = searchAll(tmp.path());
        const qsizetype base = tmp.path().size();
        // Level i holds its song at depth i: found while its folder's path fits.
        int reachable = 0;
        for (int i = 0; i < levels; i += 100) {
            if (base + i * (level.size() + 1) < PATH_MAX - 32)
                ++reachable;
        }
        QVERIFY(reachable >= 2);
        QVERIFY2(state.ResultCount >= reachable && state.ResultCount <= levels / 100,
                 qPrintable(QString::number(state.ResultCount)));
        for (const QString& path : state.ResultPaths)
            QVERIFY(QFile::exists(path));

        const int top = ::open(sys(tmp.path()).constData(), O_RDONLY | O_DIRECTORY);
        removeTreeAt(top, level.constData());
        ::close(top);
    }

    void foldersTheUserMayNotRead()
    {
        // locked: no permissions at all; listonly: read but not enter; its
        // entries are listed, its sub-folder is not walked.
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(::chmod(sys(root).constData(), 0755) == 0);
        for (const char* folder : {"/a", "/locked", "/locked/inner", "/listonly", "/listonly/sub", "/z"})
            QVERIFY(::mkdir((sys(root) + folder).constData(), 0755) == 0);
        for (const char* song : {"/a/one.mp3", "/locked/hidden.mp3", "/locked/inner/deep.mp3",
                                 "/listonly/seen.mp3", "/listonly/sub/unseen.mp3", "/z/two.mp3"})
            makeFile(sys(root) + song);
        QVERIFY(::chmod((sys(root) + "/locked").constData(), 0) == 0);
        QVERIFY(::chmod((sys(root) + "/listonly").constData(), 0444) == 0);

        QStringList found;
        if (::geteuid() != 0) {
            found = searchAll(root).ResultPaths;
        } else {
            // Root reads everything: walk as the unprivileged user "nobody" in a child.
            int pipeFds[2];
            QVERIFY(::pipe(pipeFds) == 0);
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                ::close(pipeFds[0]);
                const uid_t nobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0
                    || ::access(sys(root).constData(), R_OK | X_OK) != 0)
                    ::_exit(77);
                const QByteArray out = searchAll(root).ResultPaths.join(u'\n').toUtf8();
                const bool ok = ::write(pipeFds[1], out.constData(), size_t(out.size())) == out.size();
                ::_exit(ok ? 0 : 1);
            }
            ::close(pipeFds[1]);
            QByteArray out;
            char buffer[4096];
            for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
                out.append(buffer, n);
            ::close(pipeFds[0]);
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            if (WEXITSTATUS(status) == 77) {
                ::chmod((sys(root) + "/locked").constData(), 0755);
                ::chmod((sys(root) + "/listonly").constData(), 0755);
                QSKIP("cannot become an unprivileged user here");
            }
            QCOMPARE(WEXITSTATUS(status), 0);
            found = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        }
        ::chmod((sys(root) + "/locked").constData(), 0755);
        ::chmod((sys(root) + "/listonly").constData(), 0755);
        found.sort();
        QCOMPARE(found, (QStringList{root + u"/a/one.mp3"_s, root + u"/listonly/seen.mp3"_s,
                                     root + u"/z/two.mp3"_s}));
    }

    void namesOf255Bytes()
    {
        // The longest names the file system takes: plain, two-byte
        // characters, and a 255-byte folder holding a 255-byte song.
        QTemporaryDir tmp;
        const QString ascii = QString(u'q').repeated(200) + QString(u'x').repeated(51) + u".mp3"_s;
        const QString accents = u"É"_s.repeated(125) + u"x.mp3"_s;
        const QString folder = u"Queen "_s + QString(u'f').repeated(249);
        QCOMPARE(ascii.toUtf8().size(), 255);
        QCOMPARE(accents.toUtf8().size(), 255);
        QCOMPARE(folder.toUtf8().size(), 255);
        makeFile(sys(tmp.filePath(ascii)));
        makeFile(sys(tmp.filePath(accents)));
        QVERIFY(QDir(tmp.path()).mkdir(folder));
        makeFile(sys(tmp.filePath(folder + u'/' + ascii)));
        makeFile(sys(tmp.filePath(folder + u'/' + accents)));
        QVERIFY(::open(sys(tmp.filePath(QString(u'y').repeated(256))).constData(), O_CREAT | O_WRONLY, 0644) < 0);

        const AppState e = searchAll(tmp.path(), u"éé"_s, u"x.m"_s);
        QCOMPARE(e.ResultCount, 2);
        QVERIFY(e.ResultPaths.contains(tmp.filePath(accents)));
        QVERIFY(e.ResultPaths.contains(tmp.filePath(folder + u'/' + accents)));
        const AppState q = searchAll(tmp.path(), u"qqq"_s, u"xmp"_s); // no match: the '.' is missing
        QCOMPARE(q.ResultCount, 0);
        const AppState all = searchAll(tmp.path(), u"qqqx"_s);
        QCOMPARE(all.ResultCount, 2);
        for (const QString& path : all.ResultPaths)
            QVERIFY(QFile::exists(path));
    }

    void folderRemovedWhileBeingRead()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        for (const QString& f : {u"a/sub"_s, u"b"_s})
            QVERIFY(QDir(root).mkpath(f));
        for (int i = 0; i < 50; ++i)
            makeFile(sys(root + u"/a/a%1.mp3"_s.arg(i)));
        makeFile(sys(root + u"/a/sub/deep.mp3"_s));
        makeFile(sys(root + u"/b/last.mp3"_s));

        Recorder r;
        r.onEntry = [&](const QString& folder, const QString&) {
            if (folder == root + u"/a"_s)
                QDir(folder).removeRecursively();
        };
        WalkOptions options; // read as the walk goes (read ahead: tst_parallelwalk)
        options.readers = 0;
        QVERIFY(WalkFolder(root, options, r));
        // What had been read is still given; the removed sub-folder is passed over.
        QCOMPARE(r.entries.filter(QRegularExpression(u"/a\\|a\\d+\\.mp3$"_s)).size(), 50);
        QVERIFY(r.entries.contains(root + u"/a|sub/"_s));
        QVERIFY(!r.entries.contains(root + u"/a/sub|deep.mp3"_s));
        QVERIFY(r.entries.contains(root + u"/b|last.mp3"_s));
    }

    void wholeTreeRemovedUnderTheWalk()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + u"/music"_s;
        for (int i = 0; i < 20; ++i)
            QVERIFY(QDir(root).mkpath(u"f%1/sub"_s.arg(i)));
        makeFile(sys(root + u"/f0/sub/song.mp3"_s));
        Recorder r;
        r.onEntry = [&](const QString&, const QString&) {
            if (r.entries.size() == 3)
                QDir(root).removeRecursively();
        };
        // Read as the walk goes (folders read ahead and then removed are given
        // as they were read: tst_parallelwalk).
        WalkOptions options;
        options.readers = 0;
        QVERIFY(WalkFolder(root, options, r));
        QVERIFY(!QFileInfo::exists(root));
        // The root's 20 entries had been read; at most the folder being walked then was entered.
        QCOMPARE(r.entries.filter(QRegularExpression(u"music\\|f\\d+/$"_s)).size(), 20);
        QVERIFY(r.entries.size() <= 23);
    }
};

QTEST_GUILESS_MAIN(tst_walkstress)
#include "tst_walkstress.moc"
