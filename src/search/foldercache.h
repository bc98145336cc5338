#pragma once

#include "search/folderwalker.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

/**
 * A test of a folder's entries whose answers a folder cache may remember per
 * folder, for as long as the folder's entries stay byte for byte the same.
 */
class RememberedTest {
public:
    virtual ~RememberedTest() = default;
    /**
     * Names everything the answer depends on besides the entry itself: the
     * search text, the options, the version of the rules. The same key must
     * give the same answers, in this run and in any later one that reads the
     * file.
     */
    virtual QByteArray Key() const = 0;
    virtual bool Passes(const DirEntry& entry) const = 0;

    /**
     * A test that also looks at the names of the folders between the walk's
     * starting folder and an entry sums them up in the state of the entry's
     * folder (one of kFolderStates): the starting folder's state is 0, each
     * sub-folder's is FolderState of its parent's state and its own name, and
     * an entry is tested by Passes with its folder's state. The cache
     * remembers the answers under the key and the state together.
     */
    virtual bool LooksAtFolders() const { return false; }
    virtual std::uint8_t FolderState(std::uint8_t /*parent*/, const char* /*name*/, std::size_t /*length*/) const
    {
        return 0;
    }
    virtual bool Passes(const DirEntry& entry, std::uint8_t /*state*/) const { return Passes(entry); }
    static constexpr unsigned kFolderStates = 16;
};

/** What a walk for the entries that pass a test calls back. */
class FoundVisitor {
public:
    virtual ~FoundVisitor() = default;
    /** A folder is about to be looked at (its text as the walk formed it). */
    virtual void FolderStarted(const QString& /*folder*/) {}
    /** An entry of folder passed the test; path is JoinFolder(folder, its name). */
    virtual void Found(const QString& folder, const QString& path) = 0;
    /** Lets pending events run; called after every entry found and every folder. */
    virtual void Pump() {}
    /** Tested with Pump: true ends the whole walk at once. */
    virtual bool Cancelled() { return false; }
};

/**
 * The names of the folders walked, remembered so that a walk reads only the
 * folders that changed (docs/ARCHITECTURE.md, "The folder cache", holds the
 * rules). A walk through the cache looks at each folder it reaches with one
 * stat relative to its open parent and reuses the folder's remembered names
 * only when the reuse rule allows it (MayReuseNames: the same identity and
 * stamp, a file system whose stamps follow their contents, not read while
 * new); otherwise it reads the folder. Walks give exactly the entries, in the
 * same order, that a live walk (WalkFolder) gives at that moment; folders that
 * cannot be read are never remembered, only tried again.
 *
 * Safe to share between threads: walks of different starting folders run in
 * parallel, walks of the same one take turns.
 *
 * The file (when one is given) is read whole at the first walk and written by
 * Save, in a folder of the user's own that others cannot write; where its
 * folder is not such a place, every walk is live and nothing is written. A
 * damaged, foreign or unreadable file is ignored (the cache starts empty and
 * the next Save replaces it); a file that cannot be written leaves the walks
 * working.
 */
class FolderCache {
public:
    /** file: where the cache is kept between runs; empty keeps it in memory only. */
    explicit FolderCache(QString file = QString());
    ~FolderCache();
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;

    /** WalkFolder through the cache: every entry to visitor. */
    bool Walk(const QString& folder, const WalkOptions& options, WalkVisitor& visitor);

    /**
     * The entries under folder that pass test, in walk order, as a WalkFolder
     * that tested each would give them. Each folder remembers the answers of
     * the last few tests (by their keys), so a repeat tests no name again.
     */
    bool Find(const QString& folder, const WalkOptions& options, const RememberedTest& test,
              FoundVisitor& found);

    /** Writes the file when something it keeps changed since it was read or written. False with a reason on failure. */
    bool Save(QString* error = nullptr);

    const QString& File() const;

    struct Stats {
        qint64 folders = 0;     // folders remembered
        qint64 entries = 0;     // their entries
        qint64 nameBytes = 0;   // the bytes of those entries' names
        qint64 memoryBytes = 0; // what the cache holds in memory (allocated sizes)
        qint64 foldersRead = 0; // folders read from the disk by walks so far
        qint64 foldersReused = 0; // folders taken from the cache by walks so far
        bool loaded = false;    // the file was read and trusted
        bool live = false;      // the file's folder is not a safe place: every walk is live
    };
    Stats CurrentStats() const;

    /** Replaces the clock that stamps the moment a folder is read (tests). */
    void SetClockForTests(std::function<timespec()> clock);

    /**
     * A folder whose newest time (modification or change) is not older than
     * the moment it was read, less this, is read again by the next walk: a
     * change made later within the same timestamp step would leave its stamp
     * as it was. Two seconds cover the coarsest file systems.
     */
    static constexpr long long kRacyWindowNs = 2'000'000'000LL;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

/** What FolderCache::Find gives, by a live walk that tests every entry. */
bool FindLive(const QString& folder, const WalkOptions& options, const RememberedTest& test, FoundVisitor& found);

/** cache->Walk when there is a cache, else WalkFolder. */
bool WalkFolderThrough(FolderCache* cache, const QString& folder, const WalkOptions& options,
                       WalkVisitor& visitor);

/** Where the program keeps its folder cache: $XDG_CACHE_HOME/Songhound/folders.cache (else ~/.cache/...). */
QString DefaultFolderCacheFile();

/** The program's shared folder cache; null while it is off (the default). */
std::shared_ptr<FolderCache> SharedFolderCache();

/**
 * Turns the shared cache on (with file; read at its first walk) or off: off
 * forgets it and deletes its file. Turning it on again while on with the same
 * file keeps it.
 */
void SetSharedFolderCache(bool on, const QString& file = DefaultFolderCacheFile());

/** Writes the shared cache's file when it is on and changed. */
void SaveSharedFolderCache();
