#include "search/folderreadahead.h"

#include "search/folderwalker.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

/** The first character of a small file of the system's, or 0. */
char firstCharOf(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char c = 0;
    if (::read(fd, &c, 1) != 1)
        c = 0;
    ::close(fd);
    return c;
}

void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

/** This thread's switches so far. */
ThreadSwitches switches()
{
    struct rusage usage {};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0)
        return {};
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

/** Whether a read between two counts only lost its core: it never waited, yet was preempted. */
bool onlyPreempted(const ThreadSwitches& before, const ThreadSwitches& after)
{
    return after.waited == before.waited && after.preempted != before.preempted;
}

/** Asked for and not yet begun at most this many folders: beyond, the walk asks when it gets there. */
constexpr std::size_t kMaxWaiting = 65536;

} // namespace

unsigned WaitingReadersFor(std::uint64_t device)
{
    const dev_t dev = dev_t(device);
    if (major(dev) == 0)
        return kReadAheadThreads; // no block device: memory, a network, a FUSE file system
    char path[96];
    // The disk's own queue, or, for a partition, its disk's.
    std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u/queue/rotational", major(dev), minor(dev));
    char rotational = firstCharOf(path);
    if (rotational == 0) {
        std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u/../queue/rotational", major(dev), minor(dev));
        rotational = firstCharOf(path);
    }
    if (rotational != '1')
        return kReadAheadThreads;
    // A virtual machine's virtio disk says it is rotational whatever lies
    // behind it (mostly flash, where parallel reads win many times over).
    std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u", major(dev), minor(dev));
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) && std::strstr(resolved, "/virtio"))
        return kReadAheadThreads;
    return 1;
}

struct FolderReadAhead::Request {
    enum class State { Waiting, Reading, Done, Dropped };
    std::atomic<State> state {State::Waiting}; // changed under the lock; Reading to Done also watched without it
    WalkPlace place;
    OpenFolderPtr parent;
    std::string name;
    QByteArray path;
    bool deep = false;
    FolderRead read;
    std::size_t bytes = 0;
    /** Its sub-folders, made by the reader, given tickets when it is done. */
    std::vector<std::unique_ptr<Request>> children;
};

void FolderReadAhead::SpinningMutex::lock()
{
    for (int spin = 0; spin < 200; ++spin) {
        if (m_mutex.try_lock())
            return;
        spinPause();
    }
    m_mutex.lock();
}

FolderReadAhead::FolderReadAhead(Settings settings) : m_settings(std::move(settings))
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const unsigned cores = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? unsigned(CPU_COUNT(&cpus)) : 2;
    // While reads come from memory the walk's own thread keeps one core, and
    // one reader would only hand each folder over as it is read, for nothing.
    m_fastReaders = !m_settings.paced ? m_settings.readers : cores < 3 ? 0 : std::min(cores - 1, m_settings.readers);
    m_allowed = m_fastReaders;
    m_reads.store(m_allowed > 0, std::memory_order_relaxed);
}

FolderReadAhead::~FolderReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

ReadTicket FolderReadAhead::Ask(const OpenFolderPtr& parent, const char* name, std::size_t length, QByteArray path,
                                WalkPlace place, bool deep)
{
    auto request = std::make_unique<Request>();
    request->place = std::move(place);
    request->parent = parent;
    request->name.assign(name, length);
    request->path = std::move(path);
    request->deep = deep;
    // Handed to the readers in one go by Wake.
    const ReadTicket ticket = m_nextTicket.fetch_add(1, std::memory_order_relaxed);
    m_asked.emplace_back(ticket, std::move(request));
    return ticket;
}

void FolderReadAhead::Wake()
{
    std::lock_guard lock(m_mutex);
    for (auto& [ticket, request] : m_asked) {
        m_waiting.emplace(std::pair{request->place, ticket}, request.get());
        m_requests.emplace(ticket, std::move(request));
    }
    m_asked.clear();
    if (m_waiting.empty() || m_settings.readers == 0)
        return;
    if (m_threads.size() < m_allowed)
        startLocked();
    wakeLocked(m_waiting.size());
}

bool FolderReadAhead::roomLocked() const
{
    return m_held < m_settings.maxFolders && m_heldBytes < m_settings.maxBytes;
}

std::size_t FolderReadAhead::bytesOf(const FolderRead& read) const
{
    return read.names.capacity() + read.entries.capacity() * sizeof(RawEntry);
}

void FolderReadAhead::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stop)
            return;
        if (m_waiting.empty() || !roomLocked() || m_reading >= m_allowed) {
            if (!roomLocked())
                m_roomWanted = true;
            ++m_idle;
            m_work.wait(lock);
            --m_idle;
            continue;
        }
        const auto first = m_waiting.begin();
        const ReadTicket ticket = first->first.second;
        Request* request = first->second;
        m_waiting.erase(first);
        request->state.store(Request::State::Reading, std::memory_order_relaxed);
        ++m_held;
        ++m_reading;
        FolderRead read;
        if (m_settings.clock)
            read.readAt = m_settings.clock();
        lock.unlock();
        // Only this reader touches the request while it is being read.
        const ThreadSwitches before = switches();
        const auto begun = std::chrono::steady_clock::now();
        readInto(*request, read);
        const auto took = std::chrono::steady_clock::now() - begun;
        const bool preempted = onlyPreempted(before, switches());
        lock.lock();
        --m_reading;
        paceLocked(took, preempted, 1);
        if (request->state.load(std::memory_order_relaxed) == Request::State::Dropped) {
            --m_held;
            m_requests.erase(ticket); // closes what it held
            continue;
        }
        request->parent.reset();
        if (!request->children.empty() && !m_stop) {
            std::size_t added = 0;
            for (; added < request->children.size() && m_waiting.size() < kMaxWaiting; ++added) {
                std::unique_ptr<Request>& child = request->children[added];
                const ReadTicket childTicket = m_nextTicket.fetch_add(1, std::memory_order_relaxed);
                read.children.emplace_back(child->place.back(), childTicket);
                m_waiting.emplace(std::pair{child->place, childTicket}, child.get());
                m_requests.emplace(childTicket, std::move(child));
            }
            read.childrenAsked = added == request->children.size();
            wakeLocked(added, 1);
        }
        request->children.clear();
        request->read = std::move(read);
        request->bytes = bytesOf(request->read);
        m_heldBytes += request->bytes;
        request->state.store(Request::State::Done, std::memory_order_release);
        if (m_walkWaits)
            m_ready.notify_one();
    }
}

void FolderReadAhead::ReadHere(std::chrono::nanoseconds took)
{
    // Told as the mean of every 8 reads: the lock is spared, and a read
    // slowed by chance (another program had the core) weighs as one of them.
    if (m_hereReads == 0)
        m_hereSwitches = switches();
    m_hereNs += took.count();
    if (++m_hereReads < 8)
        return;
    const std::chrono::nanoseconds mean(m_hereNs / m_hereReads);
    const bool preempted = onlyPreempted(m_hereSwitches, switches());
    m_hereNs = 0;
    m_hereReads = 0;
    std::lock_guard lock(m_mutex);
    paceLocked(mean, preempted, 0);
}

void FolderReadAhead::paceLocked(std::chrono::nanoseconds took, bool preempted, unsigned self)
{
    // Reads that wait (a cold disk, a network) let every reader work; reads
    // from memory would only make the readers queue for the cores and the
    // lock. A read that never waited yet lost its core says how busy the
    // cores are, not how long reads take: while many do, the cores are taken
    // by other work and handing folders from memory between threads would
    // wait for them, so no reader works on them (the walk reads as it goes).
    m_preemptedPerMille += ((preempted ? 1000 : 0) - m_preemptedPerMille) / 16;
    if (!preempted)
        m_meanReadNs += (took.count() - m_meanReadNs) / 16;
    if (!m_settings.paced)
        return;
    const unsigned allowed = m_meanReadNs > kSlowReadNs ? m_settings.waitingReaders
                             : m_preemptedPerMille > 250 ? 0
                                                         : m_fastReaders;
    const unsigned before = m_allowed;
    m_allowed = allowed;
    m_reads.store(allowed > 0, std::memory_order_relaxed);
    if (allowed > before && !m_threads.empty()) {
        startLocked();
        wakeLocked(m_waiting.size(), self);
    }
}

void FolderReadAhead::startLocked()
{
    // Threads are made as they may work, not before; none once the walk ends
    // (a reader pacing itself then must not add a thread the end would miss).
    if (m_stop)
        return;
    while (m_threads.size() < m_allowed)
        m_threads.emplace_back([this] { run(); });
}

void FolderReadAhead::wakeLocked(std::size_t added, unsigned self)
{
    // Idle readers are woken only for work they can begin: one for each folder
    // added, besides the reader that adds them (self), which goes on itself.
    if (!roomLocked() || m_reading + self >= m_allowed || added <= self)
        return;
    const std::size_t wanted = std::min<std::size_t>({added - self, m_idle, m_allowed - m_reading - self});
    for (std::size_t i = 0; i < wanted; ++i)
        m_work.notify_one();
}

void FolderReadAhead::readInto(Request& request, FolderRead& read)
{
    const int parentFd = FdOf(request.parent);
    const char* name = request.name.c_str();
    if (!WalkEnters(parentFd, name, request.path, m_settings.checkDevice, m_settings.device, m_settings.skipped))
        return; // the walk does not enter it: left to the walk
    const int fd = OpenWalkFolder(request.path, parentFd, name);
    if (fd < 0)
        return;
    read.opened = true;
    if (m_settings.look)
        read.statted = ::fstat(fd, &read.st) == 0;
    const std::size_t depth = request.place.size();
    const bool openLevel = depth < kOpenLevels;
    read.complete = ReadFolderChunk(fd, read.names, read.entries, openLevel ? kFolderChunkBytes : SIZE_MAX);
    bool subFolders = false;
    for (std::uint32_t i = 0; i < read.entries.size(); ++i) {
        const RawEntry& e = read.entries[i];
        const char* n = read.names.data() + e.offset;
        if (!e.isFolder || n[0] == '.')
            continue;
        subFolders = true;
        if (!request.deep)
            break;
        auto child = std::make_unique<Request>();
        child->place = request.place;
        child->place.push_back(i);
        child->name.assign(n, e.length);
        child->path = ChildSystemPath(request.path, n, e.length);
        child->deep = true;
        request.children.push_back(std::move(child));
    }
    if (m_settings.look || !read.complete || (subFolders && openLevel)) {
        read.folder = std::make_shared<const OpenFolder>(fd);
        if (openLevel) // its sub-folders are opened by name within it, as the walk opens them
            for (std::unique_ptr<Request>& child : request.children)
                child->parent = read.folder;
    } else {
        ::close(fd);
    }
}

bool FolderReadAhead::Take(ReadTicket ticket, const char* name, std::size_t length, FolderRead& read)
{
    if (ticket == 0)
        return false;
    std::unique_lock lock(m_mutex);
    const auto found = m_requests.find(ticket);
    if (found == m_requests.end())
        return false;
    Request& request = *found->second;
    if (request.name.size() != length || std::memcmp(request.name.data(), name, length) != 0) {
        dropLocked(ticket); // asked for another folder than this one
        return false;
    }
    if (request.state.load(std::memory_order_relaxed) == Request::State::Waiting) {
        m_waiting.erase(std::pair{request.place, ticket});
        m_requests.erase(found);
        return false;
    }
    if (request.state.load(std::memory_order_relaxed) == Request::State::Reading) {
        // A folder from memory is read in microseconds: a short spin spares two
        // switches of threads. One that waits for a disk or a network is slept for.
        const int spins = m_meanReadNs > kSlowReadNs ? 0 : 4000;
        lock.unlock();
        for (int spin = 0; spin < spins && request.state.load(std::memory_order_acquire) == Request::State::Reading;
             ++spin)
            spinPause();
        lock.lock();
        while (request.state.load(std::memory_order_relaxed) == Request::State::Reading) {
            m_walkWaits = true;
            m_ready.wait(lock);
        }
        m_walkWaits = false;
    }
    read = std::move(request.read);
    --m_held;
    m_heldBytes -= request.bytes;
    std::unique_ptr<Request> done = std::move(found->second);
    m_requests.erase(found);
    freedLocked();
    lock.unlock(); // what is left of it goes outside the lock
    done.reset();
    return read.opened;
}

void FolderReadAhead::freedLocked()
{
    // Readers waiting for room come back when half of it is free, not at every folder taken.
    if (m_roomWanted && m_held <= m_settings.maxFolders / 2 && m_heldBytes <= m_settings.maxBytes / 2) {
        m_roomWanted = false;
        wakeLocked(m_waiting.size());
    }
}

void FolderReadAhead::dropLocked(ReadTicket ticket)
{
    const auto found = m_requests.find(ticket);
    if (found == m_requests.end())
        return;
    Request& request = *found->second;
    switch (request.state.load(std::memory_order_relaxed)) {
    case Request::State::Waiting:
        m_waiting.erase(std::pair{request.place, ticket});
        break;
    case Request::State::Reading:
        request.state.store(Request::State::Dropped, std::memory_order_relaxed); // its reader lets it go
        return;
    case Request::State::Dropped:
        return;
    case Request::State::Done: {
        const AskedAhead children = std::move(request.read.children);
        --m_held;
        m_heldBytes -= request.bytes;
        m_requests.erase(found);
        for (const auto& child : children)
            dropLocked(child.second);
        return;
    }
    }
    m_requests.erase(found);
}

void FolderReadAhead::Drop(ReadTicket ticket)
{
    if (ticket == 0)
        return;
    std::lock_guard lock(m_mutex);
    dropLocked(ticket);
    freedLocked();
}

void FolderReadAhead::DropFrom(AskedAhead& tickets, std::size_t at)
{
    if (at >= tickets.size())
        return;
    std::lock_guard lock(m_mutex);
    for (std::size_t i = at; i < tickets.size(); ++i)
        dropLocked(tickets[i].second);
    tickets.clear();
    freedLocked();
}

ReadTicket FolderReadAhead::TicketFor(const AskedAhead& tickets, std::size_t& next, std::uint32_t index)
{
    while (next < tickets.size() && tickets[next].first < index)
        Drop(tickets[next++].second);
    if (next < tickets.size() && tickets[next].first == index)
        return tickets[next++].second;
    return 0;
}

void FolderReadAhead::DropRest(AskedAhead& tickets, std::size_t& next)
{
    DropFrom(tickets, next);
    tickets.clear();
    next = 0;
}

std::unique_ptr<FolderReadAhead> MakeReadAhead(const WalkOptions& options, std::uint64_t startDevice,
                                               bool checkDevice, std::uint64_t device, bool look,
                                               std::function<timespec()> clock)
{
    FolderReadAhead::Settings settings;
    if (options.readers >= 0) {
        settings.readers = settings.waitingReaders = unsigned(options.readers);
        settings.paced = false;
    } else {
        settings.waitingReaders = WaitingReadersFor(startDevice);
    }
    if (settings.readers == 0)
        return nullptr;
    settings.checkDevice = checkDevice;
    settings.device = device;
    settings.skipped = options.skipped;
    settings.look = look;
    settings.clock = std::move(clock);
    return std::make_unique<FolderReadAhead>(std::move(settings));
}
