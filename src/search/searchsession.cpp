#include "search/searchsession.h"

#include "core/cancelflag.h"
#include "core/seams.h"
#include "core/utilities.h"
#include "search/foldercache.h"
#include "search/folderread.h"
#include "search/namematcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool isSkippedDrive(const QString& root)
{
#ifdef Q_OS_WIN
    return root.startsWith(u"A:", Qt::CaseInsensitive); // the floppy drive
#else
    Q_UNUSED(root);
    return false;
#endif
}

/** A drive root as the walk takes it: "/" becomes "" (the root), "C:/" becomes "C:". */
QString driveFolder(const QString& root)
{
    return StripTrailingBackslash(root);
}

/** The drives a whole-computer walk takes, in order, as the walk takes them. */
QStringList driveFolders(IDrives& drives)
{
    QStringList folders;
    for (const QString& root : drives.Drives()) {
        if (!isSkippedDrive(root))
            folders.append(driveFolder(root));
    }
    return folders;
}

/** What the drive walks on the workers leave for the session's thread to pass on. */
class DriveProgress {
public:
    // Just the latest folder is kept: if the workers report 40 between two calls of Forward, the
    // observer hears of one.
    void Folder(const QString& folder)
    {
        std::lock_guard lock(m_mutex);
        m_folder = folder;
        m_changed = true;
    }
    void Match() { ++m_matches; }

    /** Passes what changed since the last call on to observer. */
    void Forward(SearchObserver& observer)
    {
        QString folder;
        bool changed = false;
        {
            // The folder is copied out under the lock and the observer called after it is
            // released, so a slow observer does not hold up the workers.
            std::lock_guard lock(m_mutex);
            std::swap(changed, m_changed);
            if (changed)
                folder = m_folder;
        }
        if (changed)
            observer.ReadingFolder(folder);
        // Read once, so the number shown and the number remembered agree even if a worker adds a
        // match in between. m_shownMatches is used by the forwarding thread alone and needs no
        // lock.
        const qint64 matches = m_matches;
        if (matches != m_shownMatches) {
            m_shownMatches = matches;
            observer.MatchCount(matches);
        }
    }

private:
    std::mutex m_mutex;
    QString m_folder;
    bool m_changed = false;
    std::atomic<qint64> m_matches {0};
    qint64 m_shownMatches = 0;
};

class WorkerObserver final : public SearchObserver {
public:
    explicit WorkerObserver(DriveProgress& progress) : m_progress(progress) {}
    void ReadingFolder(const QString& folder) override { m_progress.Folder(folder); }
    // The count passed in is ignored; each call adds one to a total shared by the drives.
    void MatchCount(qint64 /*count*/) override { m_progress.Match(); }

private:
    DriveProgress& m_progress;
};

/**
 * Searches the drives two at a time, each walk on a worker thread of its own
 * and on its own file system; this thread passes the progress on meanwhile
 * (observer.Pump at least every 15 ms). The matches are appended drive by drive, in the
 * drives' order. No drive is begun once cancel is set.
 */
void searchDrivesInParallel(const QStringList& roots, const SearchTerms& terms, const MatchChoices& choices,
                            bool subFolders,
                            FolderCache* cache, SearchObserver& observer,
                            const CancelFlag& cancel, SearchOutcome& outcome)
{
    constexpr int kWorkers = 2;
    struct DriveMatches {
        QStringList paths;
        qint64 count = 0;
    };
    std::vector<DriveMatches> found(static_cast<std::size_t>(roots.size()));
    std::atomic<qsizetype> nextDrive {0};
    DriveProgress progress;
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    int running = kWorkers;
    const auto work = [&] {
        WorkerObserver workerObserver(progress);
        for (;;) {
            const qsizetype i = nextDrive++;
            if (i >= roots.size() || cancel.IsCancelled())
                break;
            DriveMatches& matches = found[static_cast<std::size_t>(i)];
            FindSongs(roots[i], terms, subFolders, true, workerObserver, cancel,
                      SongMatches{matches.paths, matches.count}, cache, choices);
        }
        std::lock_guard lock(doneMutex);
        --running;
        doneChanged.notify_all();
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back(work);
    for (bool finished = false; !finished;) {
        {
            std::unique_lock lock(doneMutex);
            finished = doneChanged.wait_for(lock, std::chrono::milliseconds(15),
                                            [&running] { return running == 0; });
        }
        progress.Forward(observer);
        observer.Pump();
    }
    for (std::thread& worker : workers)
        worker.join();
    for (DriveMatches& matches : found) {
        outcome.paths.append(std::move(matches.paths));
        outcome.count += matches.count;
    }
}

/**
 * Passes an observer's calls on, and before each match count hands the
 * matches appended since to the request's onMatch (so they leave as soon as
 * they are found).
 */
class MatchStream final : public SearchObserver {
public:
    MatchStream(SearchObserver& observer, QStringList& found, const std::function<void(const QString&)>& onMatch)
        : m_observer(observer), m_found(found), m_onMatch(onMatch)
    {
    }
    void ReadingFolder(const QString& folder) override { m_observer.ReadingFolder(folder); }
    void MatchCount(qint64 count) override
    {
        Drain();
        m_observer.MatchCount(count);
    }
    void FolderMissing(const QString& folder) override { m_observer.FolderMissing(folder); }
    void Pump() override { m_observer.Pump(); }

    /** Hands every match found so far to onMatch, in order. */
    void Drain()
    {
        for (const QString& path : std::as_const(m_found))
            m_onMatch(path);
        m_found.clear();
    }

private:
    SearchObserver& m_observer;
    QStringList& m_found;
    const std::function<void(const QString&)>& m_onMatch;
};

} // namespace

std::shared_ptr<FolderCache> RequestedFolderCache(const std::shared_ptr<FolderCache>& cache,
                                                  bool noCache)
{
    // noCache outranks a cache that was given; null makes the walks read live.
    if (noCache)
        return nullptr;
    return cache ? cache : SharedFolderCache();
}

namespace {

/** A folder list element walked already: where it really lies and how it was walked. */
struct WalkedElement {
    QByteArray real; // its path with every link resolved
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool sameFileSystem = false;
};

/** The element folder as a walk of it would be remembered; false when it cannot be looked at. */
bool lookAtElement(const QString& folder, bool sameFileSystem, WalkedElement& out)
{
    const QByteArray path = WalkSystemPath(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return false;
    out.real = QByteArray(real);
    ::free(real);
    out.device = std::uint64_t(st.st_dev);
    out.inode = std::uint64_t(st.st_ino);
    out.sameFileSystem = sameFileSystem;
    return true;
}

/**
 * True when the walk of outer went through inner already: the same folder,
 * or (walking sub-folders) one below it whose folders on the way a walk
 * enters (none named with a leading ".", and on its file system when outer's
 * walk kept to it).
 */
bool walkedWithin(const WalkedElement& outer, const WalkedElement& inner, bool subFolders)
{
    if (outer.device == inner.device && outer.inode == inner.inode)
        return true;
    if (!subFolders || (outer.sameFileSystem && outer.device != inner.device))
        return false;
    const QByteArray base = outer.real.endsWith('/') ? outer.real : outer.real + '/';
    if (!inner.real.startsWith(base))
        return false;
    for (const QByteArray& name : inner.real.mid(base.size()).split('/'))
        if (name.startsWith('.'))
            return false;
    return true;
}

} // namespace

QStringList WalkFolderList(const QStringList& elements, bool subFolders, IDrives& drives, const FolderWalk& walk,
                           const std::function<void(const QString&)>& missing,
                           const std::function<bool()>& cancelled)
{
    QStringList missed;
    std::vector<WalkedElement> walked;
    WalkSkips skips; // earlier elements that a later walk must leave out
    for (const QString& element : elements) {
        QString CurrentFolder = element;
        bool sameFileSystem = false;
        if (FolderExists(CurrentFolder)) {
            sameFileSystem = false;
        } else if (DriveExists(CurrentFolder, drives)) {
            sameFileSystem = true;
        } else {
            missed.append(CurrentFolder);
            missing(CurrentFolder);
            if (cancelled())
                break;
            continue;
        }
        WalkedElement looked;
        const bool known = lookAtElement(CurrentFolder, sameFileSystem, looked);
        const bool within = known && std::any_of(walked.begin(), walked.end(), [&](const WalkedElement& outer) {
            return walkedWithin(outer, looked, subFolders);
        });
        if (!within) {
            skips.folders.clear();
            for (const WalkedElement& inner : walked)
                if (!inner.sameFileSystem || sameFileSystem) // its walk held all a walk of this one would
                    skips.folders.emplace_back(inner.device, inner.inode);
            walk(CurrentFolder, sameFileSystem, subFolders && !skips.folders.empty() ? &skips : nullptr);
            if (known)
                walked.push_back(looked);
        }
        if (cancelled())
            break;
    }
    return missed;
}

void WalkDrives(IDrives& drives, const FolderWalk& walk, const std::function<bool()>& cancelled)
{
    for (const QString& folder : driveFolders(drives)) {
        walk(folder, true, nullptr);
        if (cancelled())
            return;
    }
}

SearchOutcome RunSearchSession(const SearchRequest& request, IDrives& drives,
                               SearchObserver& observer, const CancelFlag& cancel)
{
    SearchOutcome outcome;
    if (request.folders.isEmpty()) {
        outcome.end = SearchEnd::NoFolders;
        return outcome;
    }
    if (request.text.isEmpty()) {
        outcome.end = SearchEnd::NoText;
        return outcome;
    }
    const SearchTerms terms = SplitSearchTerms(request.text);
    const std::shared_ptr<FolderCache> cache = RequestedFolderCache(request.cache, request.noCache);
    // Streamed matches wait here only until the walk's next match count.
    MatchStream stream(observer, outcome.paths, request.onMatch);
    SearchObserver& walkObserver = request.onMatch ? static_cast<SearchObserver&>(stream) : observer;
    const MatchChoices choices{request.foldAccents, request.folderNames, request.wholeComputer};
    const FolderWalk walk = [&](const QString& folder, bool sameFileSystem, const WalkSkips* skipped) {
        FindSongs(folder, terms, request.subFolders, sameFileSystem, walkObserver, cancel,
                  SongMatches{outcome.paths, outcome.count}, cache.get(), choices, skipped);
        if (request.onMatch)
            stream.Drain();
    };
    const auto cancelled = [&cancel] { return cancel.IsCancelled(); };
    if (request.wholeComputer) {
        const QStringList roots = driveFolders(drives);
        if (roots.size() > 1)
            searchDrivesInParallel(roots, terms, choices, request.subFolders, cache.get(), observer,
                                   cancel, outcome);
        else
            WalkDrives(drives, walk, cancelled);
    } else
        outcome.missingFolders = WalkFolderList(
            request.folders, request.subFolders, drives, walk,
            [&observer](const QString& folder) { observer.FolderMissing(folder); }, cancelled);

    if (request.onMatch)
        stream.Drain(); // the drives searched in parallel hand theirs over at the end, in order
    if (cancel.IsCancelled())
        outcome.end = SearchEnd::Stopped;
    else
        outcome.end = outcome.count > 0 ? SearchEnd::Found : SearchEnd::NoMatch;
    return outcome;
}
