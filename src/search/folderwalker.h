#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/** One directory entry as the file system gives it. name is not NUL-terminated text of the program's; it is the raw bytes. */
struct DirEntry {
    const char* name;  // raw bytes of the name (file system encoding, UTF-8 here)
    std::size_t length;
    bool isFolder;     // a real folder; a symbolic link is never one
};

/** What a walk calls back; the walker itself knows nothing of windows. */
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    /** A folder is about to be read (its text as the walk formed it). */
    virtual void FolderStarted(const QString& /*folder*/) {}
    /** One entry of folder ("." and ".." are never given). */
    virtual void Entry(const QString& folder, const DirEntry& entry) = 0;
    /** Called after every entry (a visitor's own step: progress, a look at the clock). */
    virtual void Pump() {}
    /** Tested after every entry: true ends the whole walk at once. */
    virtual bool Cancelled() { return false; }
};

/** Folders a walk leaves out, by their device and inode (folders walked already). */
struct WalkSkips {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> folders;
    bool Contains(std::uint64_t device, std::uint64_t inode) const
    {
        return std::find(folders.begin(), folders.end(), std::pair{device, inode}) != folders.end();
    }
};

struct WalkOptions {
    /** Walk into sub-folders (those whose names begin with "." never). */
    bool subFolders = true;
    /** Stay on the file system of the starting folder (whole-computer walks). */
    bool sameFileSystem = false;
    /** Sub-folders not to walk (null or empty: none); the starting folder is always walked. */
    const WalkSkips* skipped = nullptr;
    /**
     * Threads that read folders ahead of the walk (the entries and their
     * order stay the same): kReadersByDisk chooses by the starting folder's
     * disk (one for a rotational disk), 0 reads each folder when the walk
     * reaches it.
     */
    int readers = kReadersByDisk;
    static constexpr int kReadersByDisk = -1;
};

/**
 * Walks folder depth first, entries in the order the file system delivers
 * them. For each entry: visitor.Entry, visitor.Pump, then visitor.Cancelled
 * (true ends the walk), then, for a folder not beginning with ".", its own
 * walk. A sub-folder's text is folder + "/" + name, or folder + name when
 * folder already ends with "/"; the empty folder text stands for the root.
 * Symbolic links to folders are never followed; folders that cannot be read
 * are passed over silently. Uses no recursion and holds at most 64 folders
 * open while their sub-folders are walked, so any depth works. A large
 * folder is visited while it is read, a chunk at a time, so a walk holds
 * little of it. Folders ahead of the visit are read by a few threads of the
 * walk's own (options.readers), which end with it. Returns false when
 * cancelled.
 */
bool WalkFolder(const QString& folder, const WalkOptions& options, WalkVisitor& visitor);

/**
 * Why folder cannot be read as a walk opens it (the system's reason, such as
 * "Permission denied"); empty when it can. A walk passes over such a folder
 * silently; this lets a caller tell the user about the folders it was given.
 */
QString FolderReadError(const QString& folder);

/** Folder text + separator + name, as the walk joins them (no doubled separator after a root). */
QString JoinFolder(const QString& folder, const QString& name);
