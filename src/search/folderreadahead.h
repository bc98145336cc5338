#pragma once

// Folders read ahead of a walk on a few threads of its own, so that the walk
// need not wait for each folder in turn where every read waits for a disk or
// a network. The walk itself stays on its own thread and in its own order:
// it takes each folder's entries from here when they were read ahead, and
// reads the folder itself when they were not.

#include "search/folderread.h"

#include <QByteArray>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

struct WalkOptions;
struct WalkSkips;

/** An open folder, closed when the last one holding it lets it go. */
class OpenFolder {
public:
    explicit OpenFolder(int fd) : m_fd(fd) {}
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return m_fd; }

private:
    const int m_fd;
};
using OpenFolderPtr = std::shared_ptr<const OpenFolder>;

/** The fd of folder, or -1 when it is not open. */
inline int FdOf(const OpenFolderPtr& folder)
{
    return folder ? folder->fd() : -1;
}

/** A folder's place in the walk: the index of its entry in each folder above it, from the top. */
using WalkPlace = std::vector<std::uint32_t>;

using ReadTicket = std::uint64_t;

/** Sub-folders of one folder asked for ahead: their entry indexes, in order, and tickets. */
using AskedAhead = std::vector<std::pair<std::uint32_t, ReadTicket>>;

/** How often a thread so far waited (for a disk, a network) and was preempted (runnable while another ran). */
struct ThreadSwitches {
    long waited = 0;
    long preempted = 0;
};

/** What was read of one folder, or of its first entries. */
struct FolderRead {
    bool opened = false;
    /** Every entry read; else folder is open where the next entries begin. */
    bool complete = false;
    /** The folder, open (null when nothing needs it open any more). */
    OpenFolderPtr folder;
    /** Its look (fstat) taken before the entries were read, when asked for. */
    bool statted = false;
    struct stat st {};
    /** The moment just before it was opened (the walk's clock, when one is given). */
    timespec readAt {};
    std::string names;
    std::vector<RawEntry> entries;
    /** Sub-folders already asked for ahead. */
    AskedAhead children;
    bool childrenAsked = false;
};

/**
 * How many readers may wait for the disk of device at once: one where it is
 * a rotational disk (seeks would cost more than they win), else
 * kReadAheadThreads. A virtio disk's rotational flag is not believed: a
 * virtual machine's disk reports it whatever lies behind.
 */
unsigned WaitingReadersFor(std::uint64_t device);
inline constexpr unsigned kReadAheadThreads = 16;

/**
 * The folders read ahead for one walk. A folder is asked for by its place in
 * the walk (readers take the earliest place first), its name within its open
 * parent (else its path), and taken by its ticket when the walk reaches it.
 * At most maxFolders folders are read and not yet taken (or being read), of
 * at most maxBytes, and of each one read ahead only its first chunk: the walk
 * reads the rest itself. Readers start at the first folder asked for and end
 * with the object (promptly: each between two system calls).
 */
class FolderReadAhead {
public:
    struct Settings {
        /** The threads; at work while reads wait for a disk or a network: waitingReaders (at most readers) of them. */
        unsigned readers = kReadAheadThreads;
        unsigned waitingReaders = kReadAheadThreads;
        /** false: all readers work whatever the reads take. */
        bool paced = true;
        std::size_t maxFolders = 256;
        std::size_t maxBytes = 4u << 20;
        /** Leave out what the walk would not enter: another device's folders, the skipped ones. */
        bool checkDevice = false;
        std::uint64_t device = 0;
        const WalkSkips* skipped = nullptr;
        /** Take each folder's look before its entries, and hand every folder over open (the cache). */
        bool look = false;
        /** Stamps each read's readAt, called under the object's lock. */
        std::function<timespec()> clock;
    };

    explicit FolderReadAhead(Settings settings);
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    /**
     * Asks for the sub-folder name (length bytes) of parent (open, else null:
     * opened by path) at place. deep: once read, its own sub-folders are asked
     * for too. Readers begin at the next Wake, which comes before the walk
     * takes or drops any ticket it asked for.
     */
    ReadTicket Ask(const OpenFolderPtr& parent, const char* name, std::size_t length, QByteArray path,
                   WalkPlace place, bool deep);
    /** Lets the readers at what was asked (and starts them the first time). */
    void Wake();
    /**
     * What was read for ticket (asked for the folder name): true with it in
     * read; false when no reader has begun it, or it was left out (the walk
     * reads it itself). Waits while a reader is at it.
     */
    bool Take(ReadTicket ticket, const char* name, std::size_t length, FolderRead& read);
    /** The folder of ticket is not needed, nor those asked below it. */
    void Drop(ReadTicket ticket);
    /**
     * The walk read a folder itself in took: how long reads take decides how
     * many readers work (none or a few while reads come from memory, all of
     * them while they wait for a disk or a network).
     */
    void ReadHere(std::chrono::nanoseconds took);
    /** Whether readers work now: while none may, the walk need not ask. */
    bool Reads() const { return m_reads.load(std::memory_order_relaxed); }
    /** Drops every ticket of tickets from at on, and empties tickets. */
    void DropFrom(AskedAhead& tickets, std::size_t at);
    /**
     * The ticket of the sub-folder at entry index among tickets (next: the
     * first not yet taken, moved past it), or 0 when it was not asked for;
     * those asked before it are dropped.
     */
    ReadTicket TicketFor(const AskedAhead& tickets, std::size_t& next, std::uint32_t index);
    /** Drops the tickets of tickets from next on; tickets empty and next 0 after. */
    void DropRest(AskedAhead& tickets, std::size_t& next);

private:
    struct Request;
    void run();
    void readInto(Request& request, FolderRead& read);
    void dropLocked(ReadTicket ticket);
    void freedLocked();
    void wakeLocked(std::size_t added, unsigned self = 0);
    void startLocked();
    void paceLocked(std::chrono::nanoseconds took, bool preempted, unsigned self);
    /** Reads slower than this on average (a wait for a disk or a network) let every reader work. */
    static constexpr std::int64_t kSlowReadNs = 100'000;
    std::size_t bytesOf(const FolderRead& read) const;
    bool roomLocked() const;

    const Settings m_settings;
    /** Held for a few steps at a time: a thread that finds it taken spins a moment before it sleeps. */
    class SpinningMutex {
    public:
        void lock();
        void unlock() { m_mutex.unlock(); }

    private:
        std::mutex m_mutex;
    };
    SpinningMutex m_mutex;
    std::condition_variable_any m_work;  // readers: something to read, room, or the end
    std::condition_variable_any m_ready; // the walk: a read it waits for is done
    std::unordered_map<ReadTicket, std::unique_ptr<Request>> m_requests;
    std::map<std::pair<WalkPlace, ReadTicket>, Request*> m_waiting; // asked, not begun: earliest place first
    std::atomic<ReadTicket> m_nextTicket {1};
    std::vector<std::pair<ReadTicket, std::unique_ptr<Request>>> m_asked; // by the walk, not yet handed over
    std::int64_t m_hereNs = 0; // the walk's own reads not yet told: their time, their number
    unsigned m_hereReads = 0;
    ThreadSwitches m_hereSwitches; // at the first of them
    std::int64_t m_preemptedPerMille = 0; // of the recent reads, those preempted
    std::size_t m_held = 0;      // being read, or read and not taken
    std::size_t m_heldBytes = 0; // of those read
    unsigned m_idle = 0;         // readers waiting for work or room
    unsigned m_reading = 0;      // readers at work
    unsigned m_fastReaders = 1;  // readers at work while reads come from memory: the cores but the walk's (none for one reader)
    unsigned m_allowed = 1;      // readers that may work now
    std::int64_t m_meanReadNs = 0;
    std::atomic<bool> m_reads {false};
    bool m_roomWanted = false;   // a reader waits for room
    bool m_walkWaits = false;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

/**
 * The folders read ahead for a walk into sub-folders with options of a
 * folder on startDevice (0: not known), null when options.readers is 0; checkDevice leaves out the
 * folders of devices other than device; look and clock as in the settings.
 */
std::unique_ptr<FolderReadAhead> MakeReadAhead(const WalkOptions& options, std::uint64_t startDevice,
                                               bool checkDevice, std::uint64_t device, bool look = false,
                                               std::function<timespec()> clock = {});
