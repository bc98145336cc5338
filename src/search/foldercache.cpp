#include "search/foldercache.h"

#include "search/cachedwalk.h"
#include "search/cachefile.h"
#include "search/folderread.h"
#include "core/pathbytes.h"

#include <QDir>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace {

/** How long Save waits for the walks to let go of their folders before leaving those folders out. */
constexpr auto kSaveWaitsForWalk = std::chrono::milliseconds(200);

struct Root {
    std::timed_mutex mutex; // held by the walk of this folder
    std::unique_ptr<CacheNode> node = std::make_unique<CacheNode>();
    std::uint64_t lastUse = 0; // when it was last walked (Impl::uses)
    QByteArray path;           // the path it was last walked by
};

/** The key of a starting folder: its identity, so that every path to it shares one tree. */
QByteArray rootKey(const struct stat& st)
{
    const std::uint64_t id[2] = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    return QByteArray(reinterpret_cast<const char*>(id), sizeof id);
}

/** At most this many starting folders are kept; the ones walked longest ago go first. */
constexpr std::size_t kMaxRoots = 64;

timespec coarseNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

} // namespace

struct FolderCache::Impl {
    QString file;
    std::mutex mutex; // the roots, the tests, the file
    std::map<QByteArray, std::shared_ptr<Root>> roots;
    std::unique_ptr<char[]> loadedNames; // where the nodes read from the file keep their names
    std::size_t loadedNamesSize = 0;
    bool loadTried = false;
    bool loaded = false;
    bool live = false; // the file's folder is not a safe place
    QString liveReason;
    std::uint64_t uses = 0; // walks begun
    /** The remembered tests' keys met so far, numbered from 1 (testKeys[0] is empty). */
    std::vector<QByteArray> testKeys {QByteArray()};
    std::map<QByteArray, std::uint32_t> testIds;
    CachedWalkShared shared;

    std::uint32_t testId(const QByteArray& key)
    {
        const auto [it, added] = testIds.emplace(key, std::uint32_t(testKeys.size()));
        if (added)
            testKeys.push_back(key);
        return it->second;
    }

    /** Drops the starting folders that are gone, then the oldest beyond kMaxRoots. */
    void pruneRoots()
    {
        for (auto it = roots.begin(); it != roots.end();) {
            // A folder whose walk is still going is there; its walk may be stuck on a
            // share that stopped answering, where a stat would wait as long.
            std::unique_lock walking(it->second->mutex, std::try_to_lock);
            if (!walking.owns_lock()) {
                ++it;
                continue;
            }
            struct stat st {};
            const bool there = ::stat(it->second->path.constData(), &st) == 0 && S_ISDIR(st.st_mode)
                               && rootKey(st) == it->first;
            walking.unlock();
            it = there ? std::next(it) : roots.erase(it);
        }
        while (roots.size() > kMaxRoots) {
            auto oldest = std::min_element(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
                return a.second->lastUse < b.second->lastUse;
            });
            roots.erase(oldest);
        }
    }

    void loadOnce()
    {
        if (loadTried)
            return;
        loadTried = true;
        if (file.isEmpty())
            return;
        QByteArray name;
        bool missing = false;
        const int dirFd = OpenCacheFolder(file, false, &name, &liveReason, &missing);
        if (dirFd < 0) {
            live = !missing; // a folder not made yet is made by Save
            return;
        }
        LoadedCacheFile content;
        loaded = LoadCacheFile(dirFd, name, content);
        ::close(dirFd);
        if (!loaded)
            return;
        for (const QByteArray& key : content.testKeys) {
            if (!key.isEmpty())
                testId(key); // numbered as the file numbers them: the map is empty still
        }
        std::uint64_t order = 0;
        for (LoadedCacheFile::Root& from : content.roots) {
            auto root = std::make_shared<Root>();
            root->path = from.path;
            root->node = std::move(from.node);
            root->lastUse = order++; // the file keeps them oldest first
            roots[from.key] = std::move(root);
        }
        loadedNames = std::move(content.names);
        loadedNamesSize = content.namesSize;
    }
};

FolderCache::FolderCache(QString file) : d(std::make_unique<Impl>())
{
    d->file = std::move(file);
    d->shared.clock = coarseNow;
}

FolderCache::~FolderCache() = default;

const QString& FolderCache::File() const
{
    return d->file;
}

namespace {

/** The root of the folder path (whose look is st), made when new; null when the cache is live only. */
std::shared_ptr<Root> rootFor(FolderCache::Impl& d, const QByteArray& path, const struct stat& st)
{
    std::lock_guard lock(d.mutex);
    d.loadOnce();
    if (d.live)
        return nullptr;
    std::shared_ptr<Root>& slot = d.roots[rootKey(st)];
    if (!slot)
        slot = std::make_shared<Root>();
    if (slot->path != path) {
        slot->path = path;
        d.shared.dirty = true;
    }
    slot->lastUse = ++d.uses + (std::uint64_t(1) << 32); // after all those read from the file
    return slot;
}

/** The look of the starting folder; false when there is no folder to remember. */
bool lookAtStart(const QString& folder, QByteArray& path, struct stat& st)
{
    path = WalkSystemPath(folder);
    return path.size() < PATH_MAX && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

/** A live walk for the entries that pass test, as FolderCache::Find gives them. */
class LiveFind final : public WalkVisitor {
public:
    LiveFind(const QString& start, const RememberedTest& test, FoundVisitor& found)
        : m_start(start), m_test(test), m_found(found), m_folders(test.LooksAtFolders())
    {
    }
    void FolderStarted(const QString& folder) override { m_found.FolderStarted(folder); }
    void Entry(const QString& folder, const DirEntry& entry) override
    {
        const bool passes = m_folders ? m_test.Passes(entry, stateOf(folder)) : m_test.Passes(entry);
        if (passes)
            m_found.Found(folder, JoinFolderBytes(folder, entry.name, entry.length));
    }
    void Pump() override { m_found.Pump(); }
    bool Cancelled() override { return m_found.Cancelled(); }

private:
    /** The test's state of folder (a folder below the start, as the walk joins it). */
    std::uint8_t stateOf(const QString& folder)
    {
        if (folder.constData() == m_last.constData() && folder.size() == m_last.size())
            return m_lastState;
        m_last = folder; // held, so another folder's text never takes its place unseen
        std::uint8_t state = 0;
        const QStringView below = QStringView(folder).mid(std::min(m_start.size(), folder.size()));
        for (const QStringView name : below.tokenize(u'/', Qt::SkipEmptyParts)) {
            const QByteArray bytes = PathToBytes(name);
            state = m_test.FolderState(state, bytes.constData(), std::size_t(bytes.size()));
        }
        m_lastState = state;
        return state;
    }

    const QString m_start;
    const RememberedTest& m_test;
    FoundVisitor& m_found;
    const bool m_folders;
    QString m_last;
    std::uint8_t m_lastState = 0;
};

} // namespace

bool FolderCache::Walk(const QString& folder, const WalkOptions& options, WalkVisitor& visitor)
{
    QByteArray path;
    struct stat st {};
    const std::shared_ptr<Root> root = lookAtStart(folder, path, st) ? rootFor(*d, path, st) : nullptr;
    if (!root)
        return WalkFolder(folder, options, visitor); // nothing there to remember, or nowhere to keep it
    std::lock_guard lock(root->mutex);
    CachedWalk walk(d->shared, options, &visitor, nullptr, {}, nullptr);
    return walk.Run(*root->node, folder, path, st);
}

bool FolderCache::Find(const QString& folder, const WalkOptions& options, const RememberedTest& test,
                       FoundVisitor& found)
{
    QByteArray path;
    struct stat st {};
    const std::shared_ptr<Root> root = lookAtStart(folder, path, st) ? rootFor(*d, path, st) : nullptr;
    if (!root)
        return FindLive(folder, options, test, found);
    // A test that looks at the folders above is remembered under its key and each folder's state.
    std::vector<std::uint32_t> ids;
    {
        std::lock_guard lock(d->mutex);
        const QByteArray key = test.Key();
        if (!test.LooksAtFolders())
            ids.push_back(d->testId(key));
        else
            for (unsigned state = 0; state < RememberedTest::kFolderStates; ++state)
                ids.push_back(d->testId(key + '\0' + char(state)));
    }
    std::lock_guard lock(root->mutex);
    CachedWalk walk(d->shared, options, nullptr, &test, std::move(ids), &found);
    return walk.Run(*root->node, folder, path, st);
}

bool FolderCache::Save(QString* error)
{
    std::lock_guard lock(d->mutex);
    if (d->file.isEmpty() || (!d->shared.dirty && !d->live))
        return true;
    if (d->live) {
        if (error)
            *error = d->liveReason;
        return false;
    }
    d->shared.dirty = false;
    d->pruneRoots();
    std::vector<std::pair<std::uint64_t, const QByteArray*>> byUse;
    for (const auto& [key, root] : d->roots)
        byUse.emplace_back(root->lastUse, &key);
    std::sort(byUse.begin(), byUse.end());
    std::vector<CacheFileRoot> roots;
    std::vector<std::unique_lock<std::timed_mutex>> locks;
    bool leftOut = false;
    // A walk stuck in a system call (a share that stopped answering) may hold
    // its folder for ever: the file is written without that folder, which a
    // later Save writes again. However many are stuck, Save waits this once.
    const auto deadline = std::chrono::steady_clock::now() + kSaveWaitsForWalk;
    for (const auto& [use, key] : byUse) {
        Root& root = *d->roots[*key];
        std::unique_lock lock(root.mutex, deadline);
        if (!lock.owns_lock()) {
            leftOut = true;
            continue;
        }
        locks.push_back(std::move(lock));
        roots.push_back(CacheFileRoot{*key, root.path, root.node.get()});
    }
    QByteArray name;
    QString why;
    const int dirFd = OpenCacheFolder(d->file, true, &name, &why);
    const bool written = dirFd >= 0 && WriteCacheFile(dirFd, name, roots, d->testKeys, &why);
    if (dirFd >= 0)
        ::close(dirFd);
    locks.clear();
    if (written) {
        d->shared.dirty = d->shared.dirty || leftOut;
        return true;
    }
    if (error)
        *error = why;
    d->shared.dirty = true;
    return false;
}

FolderCache::Stats FolderCache::CurrentStats() const
{
    Stats stats;
    CacheNodeBytes bytes;
    std::lock_guard lock(d->mutex);
    for (const auto& [key, root] : d->roots) {
        std::lock_guard rootLock(root->mutex);
        AddNodeBytes(*root->node, bytes);
        bytes.memoryBytes += key.capacity() + root->path.capacity() + qint64(sizeof(Root));
    }
    stats.folders = bytes.folders;
    stats.entries = bytes.entries;
    stats.nameBytes = bytes.nameBytes;
    stats.memoryBytes = bytes.memoryBytes + qint64(d->loadedNamesSize);
    stats.foldersRead = d->shared.read;
    stats.foldersReused = d->shared.reused;
    stats.loaded = d->loaded;
    stats.live = d->live;
    return stats;
}

void FolderCache::SetClockForTests(std::function<timespec()> clock)
{
    d->shared.clock = std::move(clock);
}

bool FindLive(const QString& folder, const WalkOptions& options, const RememberedTest& test, FoundVisitor& found)
{
    LiveFind live(folder, test, found);
    return WalkFolder(folder, options, live);
}

bool WalkFolderThrough(FolderCache* cache, const QString& folder, const WalkOptions& options,
                       WalkVisitor& visitor)
{
    return cache ? cache->Walk(folder, options, visitor) : WalkFolder(folder, options, visitor);
}

// ---- the program's shared cache ----

namespace {
std::mutex g_sharedMutex;
std::shared_ptr<FolderCache> g_shared;
} // namespace

QString DefaultFolderCacheFile()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Songhound/folders.cache");
}

std::shared_ptr<FolderCache> SharedFolderCache()
{
    std::lock_guard lock(g_sharedMutex);
    return g_shared;
}

void SetSharedFolderCache(bool on, const QString& file)
{
    std::lock_guard lock(g_sharedMutex);
    if (on) {
        if (!g_shared || g_shared->File() != file)
            g_shared = std::make_shared<FolderCache>(file);
        return;
    }
    // A walk still running keeps its cache in memory until it ends; the file goes now.
    if (g_shared && !g_shared->File().isEmpty())
        RemoveCacheFile(g_shared->File());
    g_shared.reset();
    if (!file.isEmpty())
        RemoveCacheFile(file);
}

void SaveSharedFolderCache()
{
    if (const std::shared_ptr<FolderCache> cache = SharedFolderCache())
        cache->Save();
}
