#pragma once

// When the folder cache may give a folder's remembered names instead of
// reading it: pure rules over what stat and statfs tell, so that they can be
// tested on any sequence of looks without the disks that give them.

#include <cstdint>
#include <ctime>

struct stat;

/** A folder's identity and change stamp: one stat, and the file system it lies on. */
struct FolderLook {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t mtimeSec = 0;
    std::int64_t ctimeSec = 0;
    std::uint32_t mtimeNsec = 0;
    std::uint32_t ctimeNsec = 0;
    /** statfs's f_type of the file system. */
    std::uint64_t fsType = 0;
    /** statfs's f_fsid (its two words), which tells one volume of a type from another. */
    std::uint64_t fsId = 0;
    bool operator==(const FolderLook&) const = default;
};

/** The file system part of a look (statfs). */
struct FileSystemId {
    std::uint64_t type = 0;
    std::uint64_t id = 0;
    bool operator==(const FileSystemId&) const = default;
};

/** The look of a folder from its stat and its file system. */
FolderLook LookOf(const struct stat& st, const FileSystemId& fs);

/** The file system of the open folder fd; false when the system does not tell. */
bool FileSystemOf(int fd, FileSystemId* fs);

/**
 * Whether a file system's folder stamps change with every change of their
 * entries and its volumes keep their identities (device, inode, f_fsid) to
 * themselves: ext2/3/4, xfs, btrfs, tmpfs, f2fs, zfs, bcachefs. FAT, exFAT,
 * NTFS, FUSE, network, overlay, ecryptfs, iso9660, udf, squashfs and every
 * other type are not: their folders are read every time.
 */
bool StampsFollowContents(std::uint64_t fsType);

/**
 * The racy rule: a folder whose newest time (modification or change) is not
 * older than the moment it was read, less racyWindowNs, may change again
 * within the same timestamp step without its stamp showing it.
 */
bool ReadWhileNew(const FolderLook& look, timespec readAt, std::int64_t racyWindowNs);

/**
 * Whether names remembered with the look `remembered` (readWhileNew: the racy
 * rule held when they were read) may stand for the folder whose look is now
 * `now`: the same identity and stamp to the nanosecond, on a file system of
 * the allow-list, not read while new, and not a folder whose times are both
 * zero (some file systems give every folder, or their root, no times at all).
 */
bool MayReuseNames(const FolderLook& remembered, bool readWhileNew, const FolderLook& now);
