// The folder cache: walks through it give exactly what a live walk gives at
// that moment, whatever changed in between; it reads only changed folders;
// its file is trusted only when it is whole and the user's own.

#include "core/cancelflag.h"
#include "core/pathbytes.h"
#include "core/savefile.h"
#include "lists/listsession.h"
#include "lists/listprogress.h"
#include "search/foldercache.h"
#include "search/folderread.h"
#include "search/folderwalker.h"
#include "search/searchsession.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "cachetestkit.h"

#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// QVERIFY returns from the function it stands in, so a failure here ends only this helper and the
// test goes on. Callers that must stop have to ask QTest::currentTestFailed(), as
// changeBetweenTwoSearches does after its change. The same holds for the other void helpers.
void removeAll(const QString& path)
{
    QVERIFY(QDir(path).removeRecursively());
}

void renamePath(const QString& from, const QString& to)
{
    QVERIFY2(::rename(bytes(from).constData(), bytes(to).constData()) == 0, qPrintable(from));
}

void symlinkTo(const QString& target, const QString& link)
{
    QVERIFY(::symlink(bytes(target).constData(), bytes(link).constData()) == 0);
}

/**
 * root/a/{one.mp3, two.mp3, sub/{deep.mp3, deeper/x.mp3}}, root/b/{three.mp3,
 * notes.txt}, root/c (empty), root/.hidden/h.mp3, root/top.mp3, root/link -> a.
 */
void makeTree(const QString& root)
{
    // touchPath comes first for each new folder; touch serves only for files whose folder an
    // earlier line has already made. Changing the order would leave a/two.mp3 or b/notes.txt
    // without a folder to go in.
    touchPath(root + u"/a/one.mp3"_s);
    touch(root + u"/a/two.mp3"_s);
    touchPath(root + u"/a/sub/deep.mp3"_s);
    touchPath(root + u"/a/sub/deeper/x.mp3"_s);
    touchPath(root + u"/b/three.mp3"_s);
    touch(root + u"/b/notes.txt"_s);
    QVERIFY(QDir(root).mkpath(u"c"_s));
    touchPath(root + u"/.hidden/h.mp3"_s);
    touch(root + u"/top.mp3"_s);
    // The link points back into the same tree, so a walk that followed it would give the songs of
    // a twice. The counts below, six folders and six songs, hold only when the link is not entered
    // and .hidden is left out.
    symlinkTo(root + u"/a"_s, root + u"/link"_s);
}

/** Mounts an empty file system on folder (as root only); false with the reason. */
bool mountTmpfs(const QString& folder, unsigned long flags, QString* why)
{
    // Asked before the mount call, so a run as an ordinary user gets a plain reason for its skip.
    // The result is a bool and not a QVERIFY because a mount that cannot be made skips the test or
    // selects another way, and is no failure.
    if (::geteuid() != 0) {
        *why = u"mounting needs root"_s;
        return false;
    }
    if (::mount("tmpfs", bytes(folder).constData(), "tmpfs", flags, "size=1m") != 0) {
        *why = u"mount refused: "_s + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

/** Walks root through a cache kept in file, and writes the file. */
void saveCacheOf(const QString& root, const QString& file)
{
    FolderCache cache(file);
    // Folders made a moment ago lie within the racy window that racyRule tests, and a folder in it
    // is read again at the next walk. Tests that count on reuse therefore call this before the
    // first walk; racyRule and folderReadAgainUnchangedKeepsItsSongs set their own clock instead.
    stampsDecide(cache);
    walk(root, {}, &cache);
    QString error;
    QVERIFY2(cache.Save(&error), qPrintable(error));
}

using Change = std::function<void(const QString& root)>;

// Answers with a fixed list, empty unless the test fills roots, so a search or list session does
// not depend on the drives of the machine running the tests.
struct NoDrives final : IDrives {
    QStringList roots;
    QStringList Drives() override { return roots; }
};

// Runs one whole search session and waits for its outcome. A null cache means a live search, which
// is how the tests get the result that the cached search must equal. The drives matter only to
// searches with wholeComputer set.
SearchOutcome search(const QStringList& folders, std::shared_ptr<FolderCache> cache,
                     bool wholeComputer = false, QStringList drives = {},
                     const QString& text = u"mp3"_s) // every song: the names hold it
{
    SearchRequest request;
    request.text = text;
    request.folders = folders;
    request.wholeComputer = wholeComputer;
    request.cache = std::move(cache);
    // Asks request.cache and not the parameter, which has been moved from and is empty by now. The
    // flag has to be set for a live search: an empty request.cache alone makes
    // RequestedFolderCache answer with the shared cache, as sharedCacheTurnedOffDeletesItsFile
    // shows.
    request.noCache = !request.cache;
    NoDrives fixed;
    fixed.roots = std::move(drives);
    SearchObserver observer;
    const CancelFlag cancel;
    return RunSearchSession(request, fixed, observer, cancel);
}

} // namespace

// Lets a std::function travel through the test's data table as a QVariant, for addColumn and
// QFETCH. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class tst_foldercache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CACHE_HOME", QByteArray()); // nothing here writes the user's cache
    }

    void changeBetweenTwoSearches_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("reads"); // folders the second walk reads (all options on); -1: not checked
        QTest::addColumn<bool>("mount"); // a file system is mounted on a/sub first
        // Rows that give no count get -1, and for them only the equality with a live walk is
        // checked.
        const auto row = [](const char* name, Change change, int reads = -1, bool mount = false) {
            QTest::newRow(name) << change << reads << mount;
        };
        row("nothing", [](const QString&) {}, 0);
        row("file added", [](const QString& r) { touch(r + u"/a/new.mp3"_s); }, 1);
        row("file added deep down", [](const QString& r) { touch(r + u"/a/sub/deeper/new.mp3"_s); }, 1);
        row("file removed", [](const QString& r) { QVERIFY(QFile::remove(r + u"/a/two.mp3"_s)); }, 1);
        row("file renamed", [](const QString& r) { renamePath(r + u"/a/one.mp3"_s, r + u"/a/uno.mp3"_s); }, 1);
        // Two reads: b, whose entries changed, and b/new, which the cache has not seen. The other
        // five folders are reused.
        row("folder added", [](const QString& r) { touchPath(r + u"/b/new/song.mp3"_s); }, 2);
        row("folder removed", [](const QString& r) { removeAll(r + u"/a/sub"_s); }, 1);
        // Two reads: a, which lists a new name, and the renamed folder itself. The folder deeper
        // lies below it unchanged, so its entries are reused although its path is now another one.
        row("folder renamed", [](const QString& r) { renamePath(r + u"/a/sub"_s, r + u"/a/sub2"_s); }, 2);
        // The contents of a and b stay as they are and only their names change places, so entries
        // remembered by path alone would give three.mp3 under b when it now lies under a. The
        // detour over tmp is needed because a rename onto a folder that is not empty fails.
        row("two folders swap names", [](const QString& r) {
            renamePath(r + u"/a"_s, r + u"/tmp"_s);
            renamePath(r + u"/b"_s, r + u"/a"_s);
            renamePath(r + u"/tmp"_s, r + u"/b"_s);
        });
        row("folder moved into another", [](const QString& r) { renamePath(r + u"/b"_s, r + u"/c/b"_s); });
        // The name notes.txt stays in b while its kind changes, so a remembered "this entry is a
        // file" would hide in.mp3. The file has to go first, or the folder of that name could not
        // be made.
        row("file becomes a folder", [](const QString& r) {
            QVERIFY(QFile::remove(r + u"/b/notes.txt"_s));
            touchPath(r + u"/b/notes.txt/in.mp3"_s);
        });
        row("folder becomes a file", [](const QString& r) {
            removeAll(r + u"/c"_s);
            touch(r + u"/c"_s);
        });
        row("folder emptied", [](const QString& r) { QVERIFY(QFile::remove(r + u"/a/sub/deeper/x.mp3"_s)); });
        // chmod changes the folder's status change time and leaves its modification time alone, so
        // a cache that looked only at the latter would go on giving deep.mp3. For root the bits do
        // not stop reading; the test holds there too, as it only asks for what a live walk gives.
        row("folder made unreadable", [](const QString& r) {
            QVERIFY(::chmod(bytes(r + u"/a/sub"_s).constData(), 0) == 0);
        });
        // With 0600 the names in a can still be listed by its owner, but nothing beneath it can be
        // reached, so sub can no longer be entered. This is a different failure from the row
        // above, where the listing itself is refused.
        row("folder made unsearchable", [](const QString& r) {
            QVERIFY(::chmod(bytes(r + u"/a"_s).constData(), 0600) == 0);
        });
        row("symbolic link replaced", [](const QString& r) {
            QVERIFY(QFile::remove(r + u"/link"_s));
            symlinkTo(r + u"/b"_s, r + u"/link"_s);
        });
        // The path b stays but is now a link to a, whose songs the cache knows. The remembered
        // folder b must not be given for it, nor may a's songs appear under b unless a live walk
        // gives them.
        row("folder replaced by a symbolic link", [](const QString& r) {
            removeAll(r + u"/b"_s);
            symlinkTo(r + u"/a"_s, r + u"/b"_s);
        });
        row("symbolic link replaced by a folder", [](const QString& r) {
            QVERIFY(QFile::remove(r + u"/link"_s));
            touchPath(r + u"/link/real.mp3"_s);
        });
        // No reads at all: the new folder changes the stamps of .hidden but not those of root, and
        // a walk does not enter .hidden.
        row("hidden folder changed", [](const QString& r) { touchPath(r + u"/.hidden/more/h2.mp3"_s); }, 0);
        // Mounting leaves the stamps of a and the entry sub in it as they were, so a's own stamps
        // cannot tell of it. The file is touched after the mount and so lands on the mounted file
        // system, hiding deep.mp3 and deeper beneath.
        row("file system mounted on a folder",
            [](const QString& r) { touch(r + u"/a/sub/on the mount.mp3"_s); }, -1, true);
    }
    // Fills four caches, one for each pair of subFolders and sameFileSystem, then makes the change
    // once and compares each cache with live walks. They are kept apart so that a folder read for
    // one choice of options cannot hide a mistake in another.
    void changeBetweenTwoSearches()
    {
        QFETCH(Change, change);
        QFETCH(int, reads);
        QFETCH(bool, mount);
        QTemporaryDir tmp;
        const QString root = tmp.path() + u"/tree"_s;
        makeTree(root);

        // One cache per choice of walk, each filled before the change.
        struct Case {
            WalkOptions options;
            std::unique_ptr<FolderCache> cache;
        };
        std::vector<Case> cases;
        for (const bool subFolders : {true, false}) {
            for (const bool sameFileSystem : {false, true}) {
                Case c{WalkOptions{subFolders, sameFileSystem}, std::make_unique<FolderCache>()};
                stampsDecide(*c.cache);
                QCOMPARE(walk(root, c.options, c.cache.get()), walk(root, c.options, nullptr));
                // The songs each folder gave are remembered with it (at the second walk, used at the third).
                for (int i = 0; i < 2; ++i)
                    QCOMPARE(walkSongs(root, c.options, c.cache.get()), walkSongs(root, c.options, nullptr));
                cases.push_back(std::move(c));
            }
        }
        // The mount comes after all caches are filled, so what they remember of a/sub is the
        // folder now covered. Mounted earlier, the row would test no more than a file added to a
        // folder.
        QString why;
        if (mount && !mountTmpfs(root + u"/a/sub"_s, 0, &why))
            QSKIP(qPrintable(u"a new mount was not tried: "_s + why));
        change(root);
        // A failed check inside the change returned only from its lambda. The mount is taken off
        // before leaving, since the temporary folder cannot be removed while something is mounted
        // in it. Where nothing is mounted the call fails and its result is ignored.
        if (QTest::currentTestFailed()) {
            ::umount2(bytes(root + u"/a/sub"_s).constData(), MNT_DETACH);
            return;
        }
        for (Case& c : cases) {
            // The counter runs on through the cache's whole life and already holds the reads that
            // filled it, so only the difference belongs to the walk after the change.
            const qint64 readBefore = c.cache->CurrentStats().foldersRead;
            const QStringList live = walk(root, c.options, nullptr);
            QCOMPARE(walk(root, c.options, c.cache.get()), live);
            // The expected counts are for the walk that goes into subfolders and crosses file
            // systems. Without subfolders a change in a/sub/deeper, for example, lies outside the
            // walk and could not cost the one read the row names.
            if (reads >= 0 && c.options.subFolders && !c.options.sameFileSystem)
                QCOMPARE(c.cache->CurrentStats().foldersRead - readBefore, qint64(reads));
            // And again, now that the change is in the cache.
            QCOMPARE(walk(root, c.options, c.cache.get()), live);
            const QStringList songs = walkSongs(root, c.options, nullptr);
            QCOMPARE(walkSongs(root, c.options, c.cache.get()), songs);
            QCOMPARE(walkSongs(root, c.options, c.cache.get()), songs);
        }
        // Makes sure the live walk really saw the mounted file; otherwise both sides could agree
        // on not showing it. The lines after it restore the modes, a before a/sub, because a
        // folder without search permission blocks the way to those beneath, and the temporary
        // folder must be removable.
        if (mount)
            QVERIFY(walk(root, {}, nullptr).contains(root + u"/a/sub|on the mount.mp3"_s));
        ::umount2(bytes(root + u"/a/sub"_s).constData(), MNT_DETACH);
        ::chmod(bytes(root + u"/a"_s).constData(), 0755);
        ::chmod(bytes(root + u"/a/sub"_s).constData(), 0755);
    }

    void entryTestsTakeTurns()
    {
        // Two tests in turn on one cache: each folder remembers the last one's
        // entries only, and a walk with the other one looks at every entry again.
        QTemporaryDir tmp;
        makeTree(tmp.path());
        FolderCache cache;
        stampsDecide(cache);
        for (int i = 0; i < 3; ++i) {
            for (const QByteArray& test : {QByteArray("ends in .mp3"), QByteArray("has an o")})
                QCOMPARE(walkSongs(tmp.path(), {}, &cache, test), walkSongs(tmp.path(), {}, nullptr, test));
        }
        // The two tests must pick different songs from this tree, or the loop above would pass
        // even if the cache mixed up their results.
        QVERIFY(walkSongs(tmp.path(), {}, nullptr, "has an o") != walkSongs(tmp.path(), {}, nullptr));
    }

    void lastThreeTestsAreRemembered()
    {
        QTemporaryDir tmp;
        makeTree(tmp.path());
        FolderCache cache;
        stampsDecide(cache);
        // Gives the number of entries the cached walk had to test, or -1 when its songs differ
        // from a live walk's. As -1 is neither 0 nor above 0, a wrong result fails each of the
        // checks below.
        const auto tested = [&](const QByteArray& key) {
            int n = -1;
            const QStringList live = walkSongs(tmp.path(), {}, nullptr, key);
            if (walkSongs(tmp.path(), {}, &cache, key, &n) != live)
                return -1;
            return n;
        };
        for (const char* key : {"a", "b", "c"})
            QVERIFY(tested(key) > 0);
        // Asking for a also makes it the latest used. From a, b, c the order becomes b, c, a; d
        // then pushes out b and leaves c, a, d; b pushes out c and leaves a, d, b. So a and d
        // still cost nothing at the end. Dropping by age of entry instead would have lost a when d
        // came.
        QCOMPARE(tested("a"), 0); // remembered
        QVERIFY(tested("d") > 0);  // the oldest used ("b") goes
        QVERIFY(tested("b") > 0);
        QCOMPARE(tested("a"), 0);
        QCOMPARE(tested("d"), 0);
    }

    void stoppedWalkRemembersNoMatches()
    {
        // A walk stopped at its first match leaves its folder untested: the
        // next walk with the same test must still give every match.
        QTemporaryDir tmp;
        makeTree(tmp.path());
        // With five more songs folder a holds seven, so a stop at its first match leaves many of
        // its entries untested.
        for (int i = 0; i < 5; ++i)
            touch(tmp.filePath(u"a/more %1.mp3"_s.arg(i)));
        FolderCache cache;
        stampsDecide(cache);
        // Counts what it is given and asks to stop as soon as there is one song. Cancelled has to
        // be asked between two songs, as the test expects found to be exactly 1.
        struct StopAtFirst final : FoundVisitor {
            int found = 0;
            void Found(const QString&, const QString&) override { ++found; }
            bool Cancelled() override { return found > 0; }
        };
        SongTest test;
        for (int i = 0; i < 3; ++i) {
            StopAtFirst stop;
            // Find gives false for a walk that was stopped. From the second round on, the full
            // walk below has already gone over the tree, so this also checks that songs given from
            // memory stop after the first one.
            QVERIFY(!cache.Find(tmp.path(), {}, test, stop));
            QCOMPARE(stop.found, 1);
            QCOMPARE(walkSongs(tmp.path(), {}, &cache), walkSongs(tmp.path(), {}, nullptr));
        }
    }

    void fileWrittenOnlyWhenSomethingChanged()
    {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        const QString file = tmp.filePath(u"cache/folders.cache"_s);
        // Tells whether Save wrote: a write puts a new file in place of the old one, so the inode
        // number changes, while a Save with nothing new leaves it. A missing file gives 0, which
        // the check after the first Save rules out.
        const auto inode = [&file] {
            struct stat st {};
            return ::stat(bytes(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        FolderCache cache(file);
        stampsDecide(cache);
        walkSongs(root, {}, &cache);
        QVERIFY(cache.Save());
        const ino_t first = inode();
        QVERIFY(first != 0);
        walkSongs(root, {}, &cache); // the same folders, the same test: nothing new
        walk(root, {}, &cache);
        QVERIFY(cache.Save());
        QCOMPARE(inode(), first);
        {
            FolderCache restarted(file); // read, walked, nothing new: not written
            stampsDecide(restarted);
            QCOMPARE(walkSongs(root, {}, &restarted), walkSongs(root, {}, nullptr));
            QVERIFY(restarted.Save());
            QCOMPARE(inode(), first);
        }
        walkSongs(root, {}, &cache, "has an o"); // a new test: remembered, so written
        QVERIFY(cache.Save());
        QVERIFY(inode() != first);
        const ino_t second = inode();
        // The new file changes b, so the next walk reads b again and the cache has something to
        // write. A plain walk is enough for this; no song test has to run.
        touch(root + u"/b/new.mp3"_s);
        walk(root, {}, &cache);
        QVERIFY(cache.Save());
        QVERIFY(inode() != second);
    }

    void saveLeavesOutAFolderWhoseWalkIsStuck()
    {
        // A walk stuck in a system call (a share that stopped answering) holds
        // its folder: Save writes the others instead of waiting, and that
        // folder at a later Save.
        QTemporaryDir tmp;
        const QString stuckRoot = tmp.filePath(u"stuck"_s);
        const QString freeRoot = tmp.filePath(u"free"_s);
        makeTree(stuckRoot);
        makeTree(freeRoot);
        const QString file = tmp.filePath(u"cache/folders.cache"_s);
        FolderCache cache(file);
        stampsDecide(cache);
        walkSongs(freeRoot, {}, &cache);
        // Blocks the walk inside its first FolderStarted call. The semaphore inside tells the test
        // that the walk has got there, and release keeps it there until the test lets it go.
        struct Stuck final : FoundVisitor {
            QSemaphore inside, release;
            bool held = false; // the walk's own thread only
            void FolderStarted(const QString&) override
            {
                // exchange gives the old value, so only the first folder blocks. Later folders
                // pass straight through, and one release is enough to let the whole walk finish.
                if (!std::exchange(held, true)) {
                    inside.release();
                    release.acquire();
                }
            }
            void Found(const QString&, const QString&) override {}
        } stuck;
        SongTest test;
        std::thread walker([&] { cache.Find(stuckRoot, {}, test, stuck); });
        // May be called twice, once by the test and once by the scope guard: after the join the
        // thread is no longer joinable and the second call does nothing. The release must come
        // before the join, or the join would wait for ever.
        const auto endWalk = [&] {
            if (!walker.joinable())
                return;
            stuck.release.release();
            walker.join();
        };
        // Destroying a std::thread that is still joinable ends the whole program, and a failed
        // QVERIFY returns at once. The guard is declared after stuck and walker, so it runs while
        // both still exist.
        const auto ended = qScopeGuard(endWalk); // also when a check below fails
        stuck.inside.acquire(); // the walk holds its folder from here
        QVERIFY(cache.Save());
        // Reads the file into a fresh cache and counts the folders a walk still has to read from
        // disk. 0 means the file held the whole tree; anything above means some of it was left
        // out.
        const auto readsOf = [&file](const QString& root) {
            FolderCache restarted(file);
            stampsDecide(restarted);
            walkSongs(root, {}, &restarted);
            return restarted.CurrentStats().foldersRead;
        };
        QCOMPARE(readsOf(freeRoot), qint64(0));
        QVERIFY(readsOf(stuckRoot) > 0); // left out
        endWalk();
        QVERIFY(cache.Save());
        QCOMPARE(readsOf(stuckRoot), qint64(0));
        QCOMPARE(readsOf(freeRoot), qint64(0));
    }

    void unmountedFolderShowsWhatLiesBeneath()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        makeTree(root);
        QString why;
        if (!mountTmpfs(root + u"/a/sub"_s, 0, &why))
            QSKIP(qPrintable(u"mount not tried: "_s + why));
        touch(root + u"/a/sub/on the mount.mp3"_s);
        FolderCache cache;
        stampsDecide(cache);
        QCOMPARE(walk(root, {}, &cache), walk(root, {}, nullptr));
        // What reappears is the old folder with its old stamps, and a above it has not changed
        // either. The cache, filled while the mount was there, must still not give the mounted
        // file for it.
        QVERIFY(::umount2(bytes(root + u"/a/sub"_s).constData(), MNT_DETACH) == 0);
        QCOMPARE(walk(root, {}, &cache), walk(root, {}, nullptr));
        QVERIFY(walk(root, {}, &cache).contains(root + u"/a/sub|deep.mp3"_s));
    }

    void racyRule_data()
    {
        QTest::addColumn<qint64>("cachedAfterStampNs"); // the moment of reading less the folder's newest stamp
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("changed after it was read") << qint64(-1'000'000'000) << true;
        QTest::newRow("changed at the moment it was read") << qint64(0) << true;
        QTest::newRow("changed one timestamp step before") << qint64(4'000'000) << true;
        QTest::newRow("changed in the same second") << qint64(999'000'000) << true;
        // One nanosecond past the window, the nearest moment at which a remembered folder may be
        // trusted by its stamps alone. The rows above lie before the stamp, on it, or less than a
        // second after it.
        QTest::newRow("changed long before") << FolderCache::kRacyWindowNs + 1 << false;
    }
    // A folder read very close to its newest stamp could change once more without getting a
    // different stamp, so the cache must not trust the stamp and reads it again. The test sets the
    // clock at a chosen distance from the real stamp and sees whether the second walk costs a
    // read.
    void racyRule()
    {
        QFETCH(qint64, cachedAfterStampNs);
        QFETCH(bool, readAgain);
        QTemporaryDir tmp;
        touch(tmp.filePath(u"song.mp3"_s));
        struct stat st {};
        QVERIFY(::stat(bytes(tmp.path()).constData(), &st) == 0);
        // The later of modification and status change time, as either of them can be the newest
        // sign of a change.
        const qint64 newest = std::max(qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                                       qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec);
        const qint64 moment = newest + cachedAfterStampNs;
        FolderCache cache;
        // A clock standing still at that moment. The nanoseconds are split for timespec:
        // 5'999'000'000, for example, becomes 5 seconds and 999'000'000 nanoseconds.
        cache.SetClockForTests([moment] {
            return timespec{time_t(moment / 1'000'000'000), long(moment % 1'000'000'000)};
        });
        walk(tmp.path(), {}, &cache);
        QCOMPARE(cache.CurrentStats().foldersRead, qint64(1));
        walk(tmp.path(), {}, &cache);
        QCOMPARE(cache.CurrentStats().foldersRead, qint64(readAgain ? 2 : 1));
    }

    void changeWithinTheSameTimestampStep()
    {
        // The real clock: a folder changed right after it was read, with its
        // modification time set back to what it was, is still seen changed.
        QTemporaryDir tmp;
        FolderCache cache;
        // Whether the read and the change fall in one timestamp step is a matter of chance, so it
        // is tried twenty times, each with a folder the cache has not seen. stampsDecide is left
        // out on purpose: the real clock has to bring the racy rule into play.
        for (int i = 0; i < 20; ++i) {
            const QString folder = tmp.filePath(u"f%1"_s.arg(i));
            touchPath(folder + u"/first.mp3"_s);
            QCOMPARE(walk(folder, {}, &cache), walk(folder, {}, nullptr));
            struct stat st {};
            QVERIFY(::stat(bytes(folder).constData(), &st) == 0);
            touch(folder + u"/second.mp3"_s);
            // Access time first, then modification time, the order utimensat expects. The call
            // puts the modification time back but itself moves the status change time, which can
            // still show the old value when all happens within one step.
            const timespec times[2] = {st.st_atim, st.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, bytes(folder).constData(), times, 0) == 0);
            QCOMPARE(walk(folder, {}, &cache), walk(folder, {}, nullptr));
            QCOMPARE(walk(folder, {}, &cache).size(), 2);
        }
    }

    void savedCacheIsUsedAfterARestart()
    {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        const QString file = tmp.filePath(u"cache/Songhound/folders.cache"_s);
        saveCacheOf(root, file);
        struct stat st {};
        // Neither folder existed before, so the mode seen here is the one Save gave when it made
        // them.
        QVERIFY(::stat(bytes(tmp.filePath(u"cache/Songhound"_s)).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, 0700u); // the names of the user's folders are the user's
        touch(root + u"/b/added later.mp3"_s);
        FolderCache again(file);
        stampsDecide(again);
        QCOMPARE(walk(root, {}, &again), walk(root, {}, nullptr));
        const FolderCache::Stats stats = again.CurrentStats();
        QVERIFY(stats.loaded);
        QCOMPARE(stats.foldersRead, qint64(1)); // b only
        // The root, a, a/sub, a/sub/deeper, b and c. The hidden folder and the link are not
        // counted.
        QCOMPARE(stats.folders, qint64(6));
    }

    void songsRememberedSurviveARestart()
    {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        const QString file = tmp.filePath(u"folders.cache"_s);
        {
            FolderCache cache(file);
            stampsDecide(cache);
            walkSongs(root, {}, &cache);
            QVERIFY(cache.Save());
        }
        touch(root + u"/b/added later.mp3"_s);
        FolderCache again(file);
        stampsDecide(again);
        int tested = -1;
        QCOMPARE(walkSongs(root, {}, &again, "ends in .mp3", &tested), walkSongs(root, {}, nullptr));
        // b now holds three.mp3, notes.txt and the added file, which makes the three entries. Its
        // old songs cannot be kept, as they belong to the list of entries before the change.
        QCOMPARE(tested, 3); // b's entries only: the others' songs came from the file
        QCOMPARE(walkSongs(root, {}, &again, "has an o", &tested), walkSongs(root, {}, nullptr, "has an o"));
        QVERIFY(tested > 3); // another test: every entry is tested
    }

    void folderReadAgainUnchangedKeepsItsSongs()
    {
        // Every folder is new to the cache's clock, so each walk reads them all again.
        QTemporaryDir tmp;
        makeTree(tmp.path());
        FolderCache cache;
        // The clock stands at the epoch, long before any stamp in the tree, so by the racy rule no
        // folder can be trusted.
        cache.SetClockForTests([] { return timespec{}; });
        int tested = -1;
        walkSongs(tmp.path(), {}, &cache);
        QCOMPARE(walkSongs(tmp.path(), {}, &cache, "ends in .mp3", &tested), walkSongs(tmp.path(), {}, nullptr));
        // The second walk read each folder again but found the same entries, so the songs found at
        // the first walk still hold and nothing is tested. The twelve reads checked next are six
        // folders in two walks.
        QCOMPARE(tested, 0);
        QCOMPARE(cache.CurrentStats().foldersRead, qint64(12));
        QVERIFY(QFile::remove(tmp.filePath(u"a/two.mp3"_s)));
        touch(tmp.filePath(u"a/sub/deeper/y.mp3"_s));
        QCOMPARE(walkSongs(tmp.path(), {}, &cache, "ends in .mp3", &tested), walkSongs(tmp.path(), {}, nullptr));
        QCOMPARE(tested, 4); // a (one.mp3, sub) and a/sub/deeper (x.mp3, y.mp3) changed
    }

    void sameFolderByAnotherPathGivesThatPath()
    {
        // One folder reached by two texts (a symbolic link, a final separator)
        // shares its remembered entries; each walk gives its own text.
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        symlinkTo(root, tmp.filePath(u"alias"_s));
        FolderCache cache;
        stampsDecide(cache);
        for (int i = 0; i < 2; ++i) {
            for (const QString& text : {root, tmp.filePath(u"alias"_s), root + u"/"_s}) {
                QCOMPARE(walkSongs(text, {}, &cache), walkSongs(text, {}, nullptr));
                // The cache lives on the stack, so the shared pointer gets a deleter that does
                // nothing; the usual one would delete it when the search ends.
                QCOMPARE(search({text}, std::shared_ptr<FolderCache>(&cache, [](FolderCache*) {})).paths,
                         search({text}, nullptr).paths);
            }
        }
        // Twelve cached walks, two for each of three texts in two rounds, cost just the six reads
        // of the first. Remembering by text would have read the folders again for the alias.
        QCOMPARE(cache.CurrentStats().foldersRead, qint64(6));
    }

    void folderTextsJoinAsJoinFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("the root") << QString() << QByteArray("a.mp3");
        QTest::newRow("after a separator") << u"/"_s << QByteArray("a.mp3");
        QTest::newRow("a folder") << u"/x y"_s << QByteArray("a.mp3");
        QTest::newRow("UTF-8") << u"/x/"_s << QByteArray("caf\xc3\xa9 \xe6\x97\xa5.mp3");
        QTest::newRow("not UTF-8") << u"/x"_s << QByteArray("caf\xe9.mp3");
        QTest::newRow("a non-ASCII folder") << u"/\u00e9t\u00e9"_s << QByteArray("a");
    }
    // JoinFolderBytes goes from the raw name to the full path in one step and must give the same
    // as PathFromBytes followed by JoinFolder, with one separator between the parts. The last
    // check turns the path back into bytes, so that a name that is not UTF-8 keeps its exact bytes
    // and the file can still be opened.
    void folderTextsJoinAsJoinFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, name);
        const QString joined = JoinFolderBytes(folder, name.constData(), std::size_t(name.size()));
        QCOMPARE(joined, JoinFolder(folder, PathFromBytes(name)));
        QCOMPARE(PathToBytes(joined).endsWith(name), true);
    }

    void damagedOrForeignCacheFileIsIgnored_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("empty") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("one byte changed") << 2;
        QTest::newRow("not a cache file") << 3;
        QTest::newRow("another version") << 4;
        QTest::newRow("made for another user") << 5;
        QTest::newRow("owned by another user") << 6;
        QTest::newRow("a folder in its place") << 7;
    }
    void damagedOrForeignCacheFileIsIgnored()
    {
        QFETCH(int, damage);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        const QString file = tmp.filePath(u"folders.cache"_s);
        saveCacheOf(root, file);
        QByteArray data = ReadWholeFile(file);
        // Ensures that every place changed below lies inside the file: the first sixteen bytes,
        // the middle, and the seven cut from the end.
        QVERIFY(data.size() > 100);
        // memcpy writes the number in the machine's own byte order and works at any offset,
        // aligned or not.
        const auto putU32 = [&data](qsizetype at, quint32 value) { std::memcpy(data.data() + at, &value, 4); };
        switch (damage) {
        case 0: data.clear(); break;
        case 1: data.chop(7); break;
        // Flipping one bit makes sure the byte really differs, whatever it was. The length and the
        // start of the file stay right, so the change has to be noticed from the content.
        case 2: data[data.size() / 2] = char(data[data.size() / 2] ^ 0x20); break;
        case 3: data.replace(0, 8, "NOTOURS!"); break;
        case 4: putU32(8, 1); break; // the version before this one
        case 5: putU32(12, ::geteuid() + 1); break;
        default: break;
        }
        // Here the content stays whole and only the owner changes, so the refusal has to come from
        // looking at the file itself. Giving a file away needs root.
        if (damage == 6) {
            if (::geteuid() != 0)
                QSKIP("giving the file to another user needs root");
            QVERIFY(::chown(bytes(file).constData(), 4242, 4242) == 0);
        } else if (damage == 7) {
            QVERIFY(QFile::remove(file));
            // The folder is given something inside, so it cannot be replaced by a rename or
            // removed as an empty one.
            QVERIFY(QDir().mkpath(file + u"/inside"_s));
        } else {
            writeBytes(file, data);
        }

        // Made after the cache was saved, so a file wrongly trusted could still give old entries,
        // and the read count below would fall short of six.
        touch(root + u"/a/while it was damaged.mp3"_s);
        FolderCache cache(file);
        stampsDecide(cache);
        QCOMPARE(walk(root, {}, &cache), walk(root, {}, nullptr));
        QVERIFY(!cache.CurrentStats().loaded);
        QCOMPARE(cache.CurrentStats().foldersRead, qint64(6)); // every folder read, none trusted
        if (damage == 7) {
            QString error;
            QVERIFY(!cache.Save(&error)); // a folder is not replaced
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY(cache.Save()); // rebuilt
        FolderCache rebuilt(file);
        stampsDecide(rebuilt);
        QCOMPARE(walk(root, {}, &rebuilt), walk(root, {}, nullptr));
        QVERIFY(rebuilt.CurrentStats().loaded);
        QCOMPARE(rebuilt.CurrentStats().foldersRead, qint64(0));
    }

    void readOnlyCacheFolderLeavesSearchesWorking()
    {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        const QString folder = tmp.filePath(u"cache"_s);
        QVERIFY(QDir().mkpath(folder));
        QString why;
        // Mode bits do not stop root from writing, so root gets a read-only mount. An ordinary
        // user cannot mount but is held back by mode 0555, set below. If root's mount is refused
        // there is no way left and the test is skipped.
        const bool mounted = mountTmpfs(folder, MS_RDONLY, &why);
        if (!mounted) {
            if (::geteuid() == 0)
                QSKIP(qPrintable(u"a read-only folder cannot be made for root: "_s + why));
            QVERIFY(::chmod(bytes(folder).constData(), 0555) == 0);
        }
        FolderCache cache(folder + u"/Songhound/folders.cache"_s);
        QCOMPARE(walk(root, {}, &cache), walk(root, {}, nullptr));
        QString error;
        QVERIFY(!cache.Save(&error));
        QVERIFY(!error.isEmpty());
        // The failed Save must leave the cache in memory usable: the next walk still has to see
        // the new file.
        touch(root + u"/b/later.mp3"_s);
        QCOMPARE(walk(root, {}, &cache), walk(root, {}, nullptr));
        // The mount has to go before tmp does, as a mounted folder cannot be removed.
        if (mounted)
            QVERIFY(::umount2(bytes(folder).constData(), MNT_DETACH) == 0);
    }

    void searchesAndListsUseTheCache()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        makeTree(root);
        auto cache = std::make_shared<FolderCache>();
        stampsDecide(*cache);
        const SearchOutcome live = search({root}, nullptr);
        QCOMPARE(search({root}, cache).paths, live.paths);
        // The first search reads the six folders and the second adds none, so the count stands at
        // six both times.
        QCOMPARE(cache->CurrentStats().foldersRead, qint64(6));
        QCOMPARE(search({root}, cache).paths, live.paths);
        QCOMPARE(cache->CurrentStats().foldersRead, qint64(6));

        ListRequest request;
        request.kind = ListKind::Text;
        request.name = u"songs"_s;
        request.folders = {root};
        request.cache = cache;
        NoDrives drives;
        ListProgress progress;
        const CancelFlag cancel;
        const ListSessionOutcome listed = RunListSession(request, tmp.path(), drives, progress, cancel);
        QCOMPARE(listed.outcome, ListOutcome::Written);
        QCOMPARE(listed.count, 6); // the hidden folder's song is left out
        QCOMPARE(cache->CurrentStats().foldersRead, qint64(6));
        // Six folders reused by the second search and six by the list, both fed by what the first
        // search read.
        QVERIFY(cache->CurrentStats().foldersReused >= 12);
    }

    void searchTextsMatchAsInALiveWalk_data()
    {
        QTest::addColumn<QString>("text");
        // The texts are set against the names below: sharp s, dotted capital I, an accent composed
        // and decomposed, a ligature, Japanese, and terms joined by a plus. Only equality with the
        // live search is asked for, so the test does not itself say which name each text finds.
        for (const char* text : {"qu+bo", "rock", "strasse", "istanbul", "caf\u00e9", "cafe", "fi",
                                 "\u65e5\u672c", "mp3", "x+y"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void searchTextsMatchAsInALiveWalk()
    {
        QFETCH(QString, text);
        QTemporaryDir tmp;
        const QString root = tmp.path();
        for (const QString& name :
             {u"Quiet Bop.mp3"_s, u"ROCK.MP3"_s, u"Stra\u00dfe.mp3"_s, u"\u0130stanbul.mp3"_s,
              u"Caf\u00e9.mp3"_s, u"Cafe\u0301 decomposed.mp3"_s, u"\ufb01re.mp3"_s,
              u"\u65e5\u672c.mp3"_s, u"x and y.mp3"_s, u"rock.txt"_s})
            touchPath(root + u"/sub/"_s + name);
        // Opened with raw bytes, since the name is no valid UTF-8. close fails on -1, so the one
        // check covers a failed open as well. It has to follow the loop above, which makes the
        // folder sub.
        QVERIFY(::close(::open(QByteArray(bytes(root) + "/sub/rock \xe9t\xe9.mp3").constData(),
                               O_CREAT | O_WRONLY, 0644)) == 0); // Latin-1, not UTF-8
        auto cache = std::make_shared<FolderCache>();
        stampsDecide(*cache);
        const QStringList live = search({root}, nullptr, false, {}, text).paths;
        // Filling the cache, from it, and from it with the names' match keys.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(search({root}, cache, false, {}, text).paths, live);
    }

    void searchTextsInTurnOnOneCache()
    {
        // Texts whose terms split differently, or differ by their case or a
        // second term, each remembered apart: every search equals a live one.
        QTemporaryDir tmp;
        const QString root = tmp.path();
        for (const QString& name : {u"Quiet Bop.mp3"_s, u"qub o.mp3"_s, u"QUBO.mp3"_s, u"bo qu.mp3"_s, u"rock.mp3"_s})
            touchPath(root + u"/sub/"_s + name);
        auto cache = std::make_shared<FolderCache>();
        stampsDecide(*cache);
        for (int round = 0; round < 3; ++round) {
            // "qu+bo" and "qub+o" hold the same letters once the plus is gone, so a cache that
            // remembered a search by its terms run together would give the songs of one for the
            // other. "qu" and "qu+" differ only by the plus, "qu+bo" and "QU+BO" only by case.
            for (const QString& text : {u"qu+bo"_s, u"qub+o"_s, u"QU+BO"_s, u"qu"_s, u"qu+"_s, u"rock"_s, u"o"_s})
                QCOMPARE(search({root}, cache, false, {}, text).paths, search({root}, nullptr, false, {}, text).paths);
        }
    }

    void wholeComputerSearchKeepsTheDrivesOrder_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("live") << false;
        QTest::newRow("through the cache") << true;
    }
    void wholeComputerSearchKeepsTheDrivesOrder()
    {
        QFETCH(bool, cached);
        QTemporaryDir tmp;
        QStringList drives;
        QStringList expected;
        for (int i = 0; i < 5; ++i) {
            const QString drive = tmp.filePath(u"drive%1"_s.arg(i));
            makeTree(drive);
            // The extra songs number 0, 40, 80, 120 and 160, so the first drive has the least to
            // walk and the last the most.
            for (int j = 0; j < i * 40; ++j) // drives of different sizes end in another order
                touch(drive + u"/b/extra %1.mp3"_s.arg(j));
            drives.append(drive);
            // Each drive is searched alone and live, and the results are joined in the order of
            // the list. That is the order the search over all of them must keep, whichever drive
            // is done first.
            expected += search({drive}, nullptr).paths;
        }
        auto cache = cached ? std::make_shared<FolderCache>() : nullptr;
        for (int round = 0; round < 3; ++round) {
            // The folder x is only a filler: with wholeComputer set, the expected paths come from
            // the drives alone. The first round fills the cache and the next two draw on it.
            const SearchOutcome outcome = search({u"x"_s}, cache, true, drives);
            QCOMPARE(outcome.paths, expected);
            QCOMPARE(outcome.count, qint64(expected.size()));
            QCOMPARE(outcome.end, SearchEnd::Found);
        }
    }

    void sharedCacheTurnedOffDeletesItsFile()
    {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        const QString file = tmp.filePath(u"xdg/Songhound/folders.cache"_s);
        // The shared cache is one for the whole process, so this affects whatever asks for it
        // until the call with false below puts it off again.
        SetSharedFolderCache(true, file);
        const std::shared_ptr<FolderCache> shared = SharedFolderCache();
        QVERIFY(shared);
        SearchRequest request;
        // A request without a cache of its own gets the shared one, and the second argument
        // overrules that with none.
        QVERIFY(RequestedFolderCache(request.cache, false) == shared);
        QVERIFY(!RequestedFolderCache(request.cache, true)); // --no-cache
        walk(root, {}, shared.get());
        SaveSharedFolderCache();
        QVERIFY(QFile::exists(file));
        // Turning it off drops the shared pointer and deletes the file. The local variable shared
        // still holds the cache object, so the file goes even while someone is using the cache.
        SetSharedFolderCache(false, file);
        QVERIFY(!SharedFolderCache());
        QVERIFY(!QFile::exists(file));
    }
};

// No test here needs a window, so the program runs without a display. The moc file included after
// it is needed because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_foldercache)
#include "tst_foldercache.moc"
