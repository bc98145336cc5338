#pragma once

#include "search/folderwalker.h"

#include <QString>

#include <ctime>
#include <functional>
#include <memory>

/**
 * The names of the folders walked, remembered so that a walk reads only the
 * folders that changed. Each folder keeps its identity and change stamp
 * (device, inode, modification and change times to the nanosecond) and its
 * entries in the order read. A walk through the cache looks at each folder it
 * reaches with one stat relative to its open parent; a folder whose stamp
 * differs, or that was cached while its stamp was still new (see kRacyWindow),
 * is read again. Walks give exactly the entries, in the same order, that a
 * live walk (WalkFolder) gives at that moment; folders that cannot be read are
 * never remembered, only tried again.
 *
 * Safe to share between threads: walks of different starting folders run in
 * parallel, walks of the same one take turns.
 *
 * The file (when one is given) is read at the first walk and written by Save:
 * atomically, with a version, the owner's user id and a checksum. It keeps
 * with each folder the entries that passed the last entry test it was walked
 * with, so the first search after a restart of a text searched before tests
 * no name again. A damaged,
 * foreign or unreadable file is ignored (the cache starts empty and the next
 * Save replaces it); a file that cannot be written leaves the walks working.
 */
class FolderCache {
public:
    /** file: where the cache is kept between runs; empty keeps it in memory only. */
    explicit FolderCache(QString file = QString());
    ~FolderCache();
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;

    /** WalkFolder through the cache (options.cache is not looked at). */
    bool Walk(const QString& folder, const WalkOptions& options, WalkVisitor& visitor);

    /** Writes the file when something changed since it was read or written. False with a reason on failure. */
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
    };
    Stats CurrentStats() const;

    /** Replaces the clock that stamps the moment a folder is read (tests). */
    void SetClockForTests(std::function<timespec()> clock);

    /**
     * A folder whose newest time (modification or change) is not older than
     * the moment it was read, less this, is read again by the next walk: a
     * change made later within the same timestamp step would leave its stamp
     * as it was. Two seconds cover the coarsest file systems (FAT).
     */
    static constexpr long long kRacyWindowNs = 2'000'000'000LL;

    struct Impl; // the walks in foldercache.cpp work on it

private:
    std::unique_ptr<Impl> d;
};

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
