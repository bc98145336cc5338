#pragma once

// The walk through the folder cache: WalkFolder's steps, each folder's
// entries taken from its node when the reuse rule (cachelook.h) allows it,
// else read and remembered.

#include "search/cachenode.h"
#include "search/foldercache.h"
#include "search/folderreadahead.h"
#include "search/folderwalker.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct stat;

/** What the walks of one cache share: its clock and counters. */
struct CachedWalkShared {
    std::function<timespec()> clock;
    std::atomic<qint64> read {0};
    std::atomic<qint64> reused {0};
    /** Something the file keeps changed since it was read or written. */
    std::atomic<bool> dirty {false};
};

/** One folder being walked through the cache. */
struct CachedFrame {
    CacheNode* node = nullptr;
    QString folder;
    std::size_t pathLength = 0; // the folder's system path: CachedWalk::m_path up to this
    std::uint32_t next = 0;     // the next entry, in order
    std::uint32_t at = 0;       // where its name lies
    std::size_t child = 0;      // where the next sub-folder lies in node->children
    /** Every entry to the visitor; the passed ones from the memo; or the test made and remembered. */
    enum class Mode { All, Use, Make } mode = Mode::All;
    CacheMemo* memo = nullptr;  // Use
    std::size_t memoAt = 0;     // Use: the next of memo->passed
    bool skips = false;         // Use: only the passed entries and the children need a look
    std::vector<std::uint32_t> passed; // Make: where the names that passed so far lie
    std::uint8_t state = 0;     // the test's state of the folder (RememberedTest::FolderState)
    std::uint64_t device = 0;   // the folder's device and file system, for its sub-folders
    FileSystemId fs;
    bool fsKnown = false;
    OpenFolderPtr dir;          // open while its sub-folders are walked (first levels only)
    WalkPlace place;            // its place in the walk, for the folders read ahead
    AskedAhead ahead;           // its sub-folders asked for ahead
    std::size_t aheadAt = 0;    // the next of ahead

    int fd() const { return FdOf(dir); }
    void close() { dir.reset(); }
};

class CachedWalk {
public:
    /**
     * testIds: the cache's numbers of test's key, one for each folder state
     * when the test looks at folders (with test and found only).
     */
    CachedWalk(CachedWalkShared& shared, const WalkOptions& options, WalkVisitor* visitor,
               const RememberedTest* test, std::vector<std::uint32_t> testIds, FoundVisitor* found);
    CachedWalk(const CachedWalk&) = delete;
    CachedWalk& operator=(const CachedWalk&) = delete;

    /**
     * Walks folder (path), a folder whose look is st, from root (once for
     * each CachedWalk). False when cancelled.
     */
    bool Run(CacheNode& root, const QString& folder, const QByteArray& path, const struct stat& st);

private:
    bool give(CachedFrame& top, std::uint32_t offset, const char* name, std::size_t length, bool isFolder);
    bool found(CachedFrame& top, const char* name, std::size_t length);
    void finish(CachedFrame& top);
    bool descend(CachedFrame& top, std::uint32_t index, std::uint32_t offset, const char* name, std::size_t length);
    CacheNode& childAt(CachedFrame& top, std::uint32_t index, std::uint32_t offset, const struct stat* st);
    bool enter(CacheNode& node, QString text, int parentFd, const char* name, const struct stat* st,
               const CachedFrame* parent, std::uint32_t index, ReadTicket ticket);
    bool read(CacheNode& node, CachedFrame& frame, OpenFolderPtr open, FolderRead* pre, int parentFd,
              const char* name, bool keepOpen, const struct stat* looked);
    void askAhead(CachedFrame& frame, const CacheNode& node);
    void dropAhead(CachedFrame& frame);
    void chooseMode(CachedFrame& frame, CacheNode& node);
    std::uint32_t testId(const CachedFrame& frame) const { return m_testIds[m_folderStates ? frame.state : 0]; }
    void replaceEntries(CacheNode& node);
    QByteArray currentPath() const;
    bool cancelled();

    CachedWalkShared& m_shared;
    const WalkOptions& m_options;
    WalkVisitor* const m_visitor;
    const RememberedTest* const m_test;
    const std::vector<std::uint32_t> m_testIds;
    const bool m_folderStates;
    FoundVisitor* const m_found;
    std::vector<CachedFrame> m_frames; // [0, m_depth) are walked; those beyond keep their buffers
    std::size_t m_depth = 0;
    std::string m_path; // the system path of the folder looked at last (NUL-terminated)
    /** Known sub-folders of folders read again that were gone by their names, by device and inode. */
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<CacheNode>> m_leftBehind;
    std::string m_names; // what read() reads into
    std::vector<RawEntry> m_entries;
    bool m_checkDevice = false;
    std::uint64_t m_device = 0;
    bool m_aheadTried = false;
    std::unique_ptr<FolderReadAhead> m_ahead; // made at the first folder to read ahead; ends before the frames
};
