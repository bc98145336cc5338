#pragma once

// The walker's reading of one folder, shared by the live walk and the folder
// cache so that both see exactly the same entries.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** One entry of a folder as read: its name lies NUL-terminated at offset in the names buffer. */
struct RawEntry {
    std::uint32_t offset;
    std::uint32_t length;
    bool isFolder; // a real folder; a symbolic link is never one
};

/**
 * Folders at most this deep stay open while their sub-folders are walked, so
 * those are opened by name relative to them: the system then need not look up
 * the whole path again for every folder. Deeper folders are closed at once and
 * their sub-folders opened by the full path, so a walk of any depth holds at
 * most this many folders open.
 */
inline constexpr std::size_t kOpenLevels = 64;

/** The path the system is asked for: "" is the root. */
QByteArray WalkSystemPath(const class QString& folder);

/**
 * Opens a folder for reading: by name within the open folder parentFd when
 * there is one (a name that has become a symbolic link is not followed), else
 * by its path. -1 when it cannot be opened (a path of PATH_MAX bytes or more
 * never can, as the system would answer).
 */
int OpenWalkFolder(const QByteArray& path, int parentFd, const char* name);

/**
 * Appends all entries of the open folder fd ("." and ".." left out) to names
 * and entries, a large block of records per system call. A folder that goes
 * away while it is read keeps what was read.
 */
void ReadOpenFolder(int fd, std::string& names, std::vector<RawEntry>& entries);

/**
 * Appends the entries of the open folder fd ("." and ".." left out) until at
 * least minBytes of names are read, or to the end: true at the end (a folder
 * that goes away meanwhile ends there, keeping what was read). The folder
 * keeps its place for the next chunk.
 */
bool ReadFolderChunk(int fd, std::string& names, std::vector<RawEntry>& entries, std::size_t minBytes);

/**
 * The names a walk reads of one folder at a time: a folder larger than this
 * is visited while it is read, chunk by chunk (within the open levels; deeper
 * folders are read whole, as they are closed before their sub-folders).
 */
inline constexpr std::size_t kFolderChunkBytes = 64 * 1024;

/**
 * JoinFolder(folder, PathFromBytes(name)), made with one allocation (a name
 * of ASCII bytes is taken as it is).
 */
QString JoinFolderBytes(const QString& folder, const char* name, std::size_t length);

/** The system path of the entry name (length bytes) of the folder parentPath. */
QByteArray ChildSystemPath(const QByteArray& parentPath, const char* name, std::size_t length);

/**
 * The file system a folder lies on: looked up by name within the open folder
 * dirFd when there is one, else by its whole path.
 */
bool WalkDeviceOf(int dirFd, const char* name, const QByteArray& path, unsigned long* device);

struct WalkSkips;

/**
 * Whether a walk goes into the sub-folder name of the open folder dirFd (else
 * the one at path): it lies on device when checkDevice, and is not one of
 * skipped (null: none).
 */
bool WalkEnters(int dirFd, const char* name, const QByteArray& path, bool checkDevice, std::uint64_t device,
                const WalkSkips* skipped);
