// The folder cache where disks and machines are less kind: the reuse rule on
// every kind of file system, the cache's own file on a shared machine (links,
// other users' folders), a file cut short under a running program, and a real
// FAT stick swapped or changed elsewhere.

#include "core/pathbytes.h"
#include "core/savefile.h"
#include "search/cachelook.h"
#include "search/foldercache.h"
#include "search/folderwalker.h"
#include "support/testfiles.h"
#include "cachetestkit.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

void makeTree(const QString& root)
{
    touchPath(root + u"/a/one.mp3"_s);
    touchPath(root + u"/a/sub/two.mp3"_s);
    touchPath(root + u"/b/three.mp3"_s);
    touch(root + u"/b/notes.txt"_s);
}

/** Fills the cache kept in file from root and writes it. */
void saveCacheOf(const QString& root, const QString& file)
{
    FolderCache cache(file);
    stampsDecide(cache);
    walk(root, {}, &cache);
    walkSongs(root, {}, &cache);
    QString error;
    QVERIFY2(cache.Save(&error), qPrintable(error));
    QVERIFY(QFile::exists(file));
}

/** One look at a folder in a sequence, and whether the rule reuses the names remembered before it. */
struct LookStep {
    FolderLook look;
    qint64 readAtSec; // the moment of the look (the read when it is not reused)
    bool reused;
};
using LookSteps = QList<LookStep>;

constexpr std::uint64_t kExt4 = 0xEF53;

FolderLook look(std::uint64_t fsType = kExt4, std::int64_t mtime = 1000, std::uint64_t fsId = 7,
                std::uint64_t device = 0x801, std::uint64_t inode = 2)
{
    FolderLook l;
    l.device = device;
    l.inode = inode;
    l.mtimeSec = l.ctimeSec = mtime;
    l.mtimeNsec = l.ctimeNsec = 0;
    l.fsType = fsType;
    l.fsId = fsId;
    return l;
}

/** Runs a program with its arguments (never through a shell); false with its output in why. */
bool run(const QString& program, const QStringList& args, QString* why)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program + u": "_s + QString::fromLocal8Bit(p.readAll()) + p.errorString();
        return false;
    }
    return true;
}

/** Whether path is a mount point in the mount table (the text of /proc/self/mountinfo). */
bool mountedAt(const QByteArray& table, const QString& path)
{
    // The fifth field is the mount point, with space, tab, line feed and backslash as octal escapes.
    QByteArray escaped;
    for (const char c : bytes(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            escaped += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        else
            escaped += c;
    }
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields[4] == escaped)
            return true;
    }
    return false;
}

/**
 * Waits until path is mounted, the daemon that would mount it ends, or
 * timeoutMs pass; true when it is mounted. The kernel tells of every change
 * of the mount table (poll's POLLPRI on /proc/self/mountinfo).
 */
bool waitForMount(const QString& path, QProcess& daemon, int timeoutMs)
{
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closeTable = qScopeGuard([fd] { ::close(fd); });
    const auto table = [fd] {
        QByteArray text;
        char block[4096];
        ssize_t got = 0;
        ::lseek(fd, 0, SEEK_SET);
        while ((got = ::read(fd, block, sizeof block)) > 0)
            text.append(block, got);
        return text;
    };
    QEventLoop loop;
    QSocketNotifier changed(fd, QSocketNotifier::Exception);
    QObject::connect(&changed, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QObject::connect(&daemon, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, &loop, &QEventLoop::quit);
    late.start(timeoutMs);
    while (!mountedAt(table(), path)) {
        if (daemon.state() == QProcess::NotRunning || !late.isActive())
            return false;
        loop.exec();
    }
    return true;
}

/** The descriptors (and the working folder) of this process that lie on the file system at mountPoint. */
QStringList heldBelow(const QString& mountPoint)
{
    QStringList held;
    const auto below = [&](const QString& target) {
        return target == mountPoint || target.startsWith(mountPoint + u'/');
    };
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (below(target))
            held.append(u"descriptor "_s + fd + u" on "_s + target);
    }
    if (below(QFile::symLinkTarget(u"/proc/self/cwd"_s)))
        held.append(u"the working folder"_s);
    return held;
}

/** A FAT image (a music stick) of 4 MB whose files are copied in by mtools. */
class FatStick {
public:
    FatStick(const QString& image, const QString& mountPoint) : m_image(image), m_mount(mountPoint) {}
    ~FatStick()
    {
        QString why;
        if (!unmount(&why) && m_daemon) { // a test that failed: no stick is left behind
            m_daemon->kill();
            m_daemon->waitForFinished();
            run(u"fusermount"_s, {u"-u"_s, u"-z"_s, m_mount}, &why);
        }
    }
    bool make(QString* why)
    {
        QFile file(m_image);
        return file.open(QIODevice::WriteOnly) && file.resize(4 << 20) && (file.close(), true)
               && run(u"mkfs.vfat"_s, {m_image}, why);
    }
    /** Adds a song (or a folder, a path ending in "/") from another system, while it is not mounted. */
    bool add(const QString& path, QString* why)
    {
        if (path.endsWith(u'/'))
            return run(u"mmd"_s, {u"-i"_s, m_image, u"::/"_s + path.chopped(1)}, why);
        QTemporaryDir tmp;
        const QString song = tmp.filePath(u"song"_s);
        writeBytes(song, "not really a song");
        return run(u"mcopy"_s, {u"-i"_s, m_image, song, u"::/"_s + path}, why);
    }
    /** Mounts the image through fusefat, whose daemon stays in the foreground as a child of the test. */
    bool mount(QString* why)
    {
        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProcessChannelMode(QProcess::MergedChannels);
        m_daemon->start(u"fusefat"_s, {u"-f"_s, u"-o"_s, u"rw+"_s, m_image, m_mount});
        if (waitForMount(m_mount, *m_daemon, 30000))
            return true;
        *why = u"fusefat did not mount "_s + m_image + u": "_s + QString::fromLocal8Bit(m_daemon->readAll())
               + m_daemon->errorString();
        m_daemon->kill();
        m_daemon->waitForFinished();
        m_daemon.reset();
        return false;
    }
    /**
     * Unmounts the stick and waits for its daemon's end, after which nothing
     * but mtools writes to the image. The kernel refuses the unmount
     * ("busy") while any process uses the stick, even for a moment: another
     * program's list of drives asks every mounted file system for its size
     * (statfs), and holds the stick until this daemon answers, which under
     * load can take a while. Such a use ends by itself, so the unmount is
     * asked again after a pause that doubles, for up to 20 s; a use of this
     * process's own would never end and fails at once.
     */
    bool unmount(QString* why)
    {
        if (!m_daemon)
            return true;
        const QStringList held = heldBelow(m_mount);
        if (!held.isEmpty()) {
            *why = u"the test itself still holds the stick: "_s + held.join(u", "_s);
            return false;
        }
        const QDeadlineTimer deadline(20000);
        for (int pauseMs = 5; !run(u"fusermount"_s, {u"-u"_s, m_mount}, why); pauseMs = qMin(2 * pauseMs, 200)) {
            if (!why->contains(u"busy"_s) || deadline.hasExpired())
                return false;
            QTest::qSleep(pauseMs);
        }
        const bool ended = m_daemon->waitForFinished(30000) && m_daemon->exitStatus() == QProcess::NormalExit
                           && m_daemon->exitCode() == 0;
        if (!ended)
            *why = u"fusefat did not end well after the unmount: "_s + QString::fromLocal8Bit(m_daemon->readAll());
        m_daemon.reset();
        return ended;
    }

private:
    QString m_image;
    QString m_mount;
    std::unique_ptr<QProcess> m_daemon; // fusefat, while the image is mounted
};

/** Why FAT sticks cannot be tried here; empty when they can. */
QString fatMissing()
{
    if (!QFile::exists(u"/dev/fuse"_s))
        return u"no /dev/fuse here: FUSE is missing"_s;
    for (const char* tool : {"fusefat", "fusermount", "mkfs.vfat", "mcopy", "mmd"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool) + u" is not installed (scripts/setup.sh installs it)"_s;
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(LookSteps)

class tst_cachesafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("XDG_CACHE_HOME", QByteArray()); }

    void reuseRule_data()
    {
        QTest::addColumn<LookSteps>("steps");
        const FolderLook l = look();
        FolderLook newer = l;
        newer.mtimeSec = newer.ctimeSec = 1001;
        FolderLook nanos = l;
        nanos.ctimeNsec = 1;
        QTest::newRow("unchanged") << LookSteps{{l, 5000, false}, {l, 5001, true}, {l, 5002, true}};
        QTest::newRow("changed") << LookSteps{{l, 5000, false}, {newer, 5001, false}, {newer, 5002, true}};
        QTest::newRow("changed within the nanoseconds") << LookSteps{{l, 5000, false}, {nanos, 5001, false}};
        QTest::newRow("read while new") << LookSteps{{l, 1001, false}, {l, 5000, false}, {l, 5001, true}};
        QTest::newRow("times both zero") << LookSteps{{look(kExt4, 0), 5000, false}, {look(kExt4, 0), 5001, false}};
        QTest::newRow("another volume on the same device") << LookSteps{{l, 5000, false}, {look(kExt4, 1000, 8), 5001, false}, {look(kExt4, 1000, 8), 5002, true}};
        QTest::newRow("another type on the same device") << LookSteps{{l, 5000, false}, {look(0x58465342), 5001, false}};
        QTest::newRow("another inode") << LookSteps{{l, 5000, false}, {look(kExt4, 1000, 7, 0x801, 3), 5001, false}};
        const struct {
            const char* name;
            std::uint64_t type;
            bool allowed;
        } types[] = {{"ext4", kExt4, true}, {"xfs", 0x58465342, true}, {"btrfs", 0x9123683E, true},
                     {"tmpfs", 0x01021994, true}, {"f2fs", 0xF2F52010, true}, {"zfs", 0x2FC12FC1, true},
                     {"bcachefs", 0xCA451A4E, true}, {"vfat", 0x4D44, false}, {"exfat", 0x2011BAB0, false},
                     {"ntfs", 0x5346544E, false}, {"ntfs3", 0x7366746E, false}, {"fuse", 0x65735546, false},
                     {"nfs", 0x6969, false}, {"cifs", 0xFF534D42, false}, {"smb2", 0xFE534D42, false},
                     {"overlayfs", 0x794C7630, false}, {"ecryptfs", 0xF15F, false}, {"iso9660", 0x9660, false},
                     {"udf", 0x15013346, false}, {"squashfs", 0x73717368, false}, {"unknown", 0x12345678, false}};
        for (const auto& t : types) {
            const FolderLook on = look(t.type);
            QTest::addRow("type %s", t.name) << LookSteps{{on, 5000, false}, {on, 5001, t.allowed}, {on, 5002, t.allowed}};
        }
    }
    void reuseRule()
    {
        QFETCH(LookSteps, steps);
        FolderLook remembered;
        bool known = false;
        bool racy = false;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const LookStep& step = steps[i];
            const bool reused = known && MayReuseNames(remembered, racy, step.look);
            QVERIFY2(reused == step.reused, qPrintable(u"step %1"_s.arg(i)));
            if (!reused) { // read: remembered with this look
                remembered = step.look;
                racy = ReadWhileNew(step.look, timespec{time_t(step.readAtSec), 0}, FolderCache::kRacyWindowNs);
                known = true;
            }
        }
    }

    void cacheFolderNotTheUsersOwnMeansLiveSearches_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a symbolic link to a folder") << u"link"_s;
        QTest::newRow("its group may write") << u"group"_s;
        QTest::newRow("others may write") << u"others"_s;
        QTest::newRow("another user's") << u"owner"_s;
    }
    void cacheFolderNotTheUsersOwnMeansLiveSearches()
    {
        QFETCH(QString, kind);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        const QString real = tmp.filePath(u"real"_s);
        saveCacheOf(root, real + u"/folders.cache"_s);
        const QByteArray planted = ReadWholeFile(real + u"/folders.cache"_s);
        const QString folder = tmp.filePath(u"cache"_s);
        if (kind == u"link") {
            QVERIFY(::symlink(bytes(real).constData(), bytes(folder).constData()) == 0);
        } else {
            QVERIFY(QDir().rename(real, folder));
            if (kind == u"owner") {
                if (::geteuid() != 0)
                    QSKIP("giving a folder to another user needs root");
                QVERIFY(::chown(bytes(folder).constData(), 4242, 4242) == 0);
            } else {
                QVERIFY(::chmod(bytes(folder).constData(), kind == u"group" ? 0770 : 0703) == 0);
            }
        }
        const QString file = folder + u"/folders.cache"_s;
        touch(root + u"/b/later.mp3"_s);
        FolderCache cache(file);
        stampsDecide(cache);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(walk(root, {}, &cache), walk(root, {}, nullptr));
            QCOMPARE(walkSongs(root, {}, &cache), walkSongs(root, {}, nullptr));
        }
        const FolderCache::Stats stats = cache.CurrentStats();
        QVERIFY(stats.live);
        QVERIFY(!stats.loaded);
        QCOMPARE(stats.foldersRead + stats.foldersReused, qint64(0)); // nothing remembered, nothing taken
        QString error;
        QVERIFY(!cache.Save(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadWholeFile(file), planted); // left as it was
    }

    void cacheFileLinkIsReplacedNotFollowed_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a link to a file of the user's") << false;
        QTest::newRow("a link to no file") << true;
    }
    void cacheFileLinkIsReplacedNotFollowed()
    {
        QFETCH(bool, dangling);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        QVERIFY(QDir().mkpath(tmp.filePath(u"cache"_s)));
        QVERIFY(::chmod(bytes(tmp.filePath(u"cache"_s)).constData(), 0700) == 0);
        const QString target = tmp.filePath(u"precious.txt"_s);
        if (!dangling)
            writeBytes(target, "the user's own words");
        const QString file = tmp.filePath(u"cache/folders.cache"_s);
        QVERIFY(::symlink(bytes(target).constData(), bytes(file).constData()) == 0);
        saveCacheOf(root, file);
        struct stat st {};
        QVERIFY(::lstat(bytes(file).constData(), &st) == 0);
        QVERIFY(S_ISREG(st.st_mode)); // the link itself was replaced
        QCOMPARE(st.st_mode & 0777, 0600u);
        if (dangling)
            QVERIFY(!QFile::exists(target));
        else
            QCOMPARE(ReadWholeFile(target), QByteArray("the user's own words"));
        FolderCache again(file);
        stampsDecide(again);
        QCOMPARE(walk(root, {}, &again), walk(root, {}, nullptr));
        QVERIFY(again.CurrentStats().loaded);
        QCOMPARE(again.CurrentStats().foldersRead, qint64(0));
    }

    void fileCutShortBetweenTwoSearches_data()
    {
        QTest::addColumn<int>("keep"); // bytes left of the file
        QTest::newRow("emptied") << 0;
        QTest::newRow("cut to its header") << 32;
        QTest::newRow("cut in half") << -1;
    }
    void fileCutShortBetweenTwoSearches()
    {
        QFETCH(int, keep);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"tree"_s);
        makeTree(root);
        for (int i = 0; i < 200; ++i)
            touch(root + u"/a/song %1.mp3"_s.arg(i));
        const QString file = tmp.filePath(u"folders.cache"_s);
        saveCacheOf(root, file);
        FolderCache cache(file);
        stampsDecide(cache);
        QCOMPARE(walkSongs(root, {}, &cache), walkSongs(root, {}, nullptr));
        QVERIFY(cache.CurrentStats().loaded);
        const qint64 size = QFileInfo(file).size();
        QVERIFY(::truncate(bytes(file).constData(), keep < 0 ? size / 2 : keep) == 0);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(walkSongs(root, {}, &cache), walkSongs(root, {}, nullptr));
            QCOMPARE(walk(root, {}, &cache), walk(root, {}, nullptr));
        }
        touch(root + u"/a/sub/added.mp3"_s);
        QCOMPARE(walkSongs(root, {}, &cache), walkSongs(root, {}, nullptr));
        QVERIFY(cache.Save());
        FolderCache again(file);
        QCOMPARE(walkSongs(root, {}, &again), walkSongs(root, {}, nullptr));
        QVERIFY(again.CurrentStats().loaded);
    }

    void fatStick_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another stick at the same place") << u"swap"_s;
        QTest::newRow("a song added to the top folder") << u"top"_s;
        QTest::newRow("a song added to a sub-folder elsewhere") << u"sub"_s;
    }
    void fatStick()
    {
        QFETCH(QString, change);
        const QString missing = fatMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QTemporaryDir tmp;
        const QString mountPoint = tmp.filePath(u"stick"_s);
        QVERIFY(QDir().mkpath(mountPoint));
        FatStick first(tmp.filePath(u"first.img"_s), mountPoint);
        FatStick second(tmp.filePath(u"second.img"_s), mountPoint);
        QString why;
        QVERIFY2(first.make(&why) && first.add(u"Album/"_s, &why) && first.add(u"Album/one song.mp3"_s, &why)
                     && first.add(u"top song.mp3"_s, &why),
                 qPrintable(why));
        QVERIFY2(second.make(&why) && second.add(u"Other/"_s, &why) && second.add(u"Other/two song.mp3"_s, &why),
                 qPrintable(why));
        QVERIFY2(first.mount(&why), qPrintable(why));
        FolderCache cache(tmp.filePath(u"cache/folders.cache"_s));
        stampsDecide(cache);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(walk(mountPoint, {}, &cache), walk(mountPoint, {}, nullptr));
            QCOMPARE(walkSongs(mountPoint, {}, &cache), walkSongs(mountPoint, {}, nullptr));
        }
        QVERIFY(cache.Save());
        QVERIFY2(first.unmount(&why), qPrintable(why));
        FatStick* now = &first;
        if (change == u"swap")
            now = &second;
        else
            QVERIFY2(first.add(change == u"top" ? u"added song.mp3"_s : u"Album/added song.mp3"_s, &why), qPrintable(why));
        QVERIFY2(now->mount(&why), qPrintable(why));
        const QStringList live = walk(mountPoint, {}, nullptr);
        QVERIFY(live.join(u'\n').contains(change == u"swap" ? u"two song.mp3"_s : u"added song.mp3"_s));
        QCOMPARE(walk(mountPoint, {}, &cache), live);
        QCOMPARE(walkSongs(mountPoint, {}, &cache), walkSongs(mountPoint, {}, nullptr));
        FolderCache restarted(tmp.filePath(u"cache/folders.cache"_s)); // the next start of the program
        QCOMPARE(walkSongs(mountPoint, {}, &restarted), walkSongs(mountPoint, {}, nullptr));
        QCOMPARE(walk(mountPoint, {}, &restarted), live);
    }
};

QTEST_GUILESS_MAIN(tst_cachesafety)
#include "tst_cachesafety.moc"
