/*
 * Decides whether remembered names may stand in for reading a folder. LookOf joins a stat with the
 * result of FileSystemOf, ReadWhileNew judges the look at the time of reading, and MayReuseNames
 * later weighs that verdict and the old look against a fresh one.
 */
#include "search/cachelook.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstring>

namespace {

std::int64_t nanoseconds(std::int64_t sec, std::int64_t nsec)
{
    return sec * 1'000'000'000LL + nsec;
}

} // namespace

FolderLook LookOf(const struct stat& st, const FileSystemId& fs)
{
    FolderLook look;
    look.device = st.st_dev;
    look.inode = st.st_ino;
    look.mtimeSec = st.st_mtim.tv_sec;
    look.mtimeNsec = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    look.ctimeSec = st.st_ctim.tv_sec;
    look.ctimeNsec = static_cast<std::uint32_t>(st.st_ctim.tv_nsec);
    look.fsType = fs.type;
    look.fsId = fs.id;
    return look;
}

bool FileSystemOf(int fd, FileSystemId* fs)
{
    struct statfs sf {};
    if (::fstatfs(fd, &sf) != 0)
        return false;
    std::uint32_t words[2] = {};
    static_assert(sizeof sf.f_fsid == sizeof words);
    std::memcpy(words, &sf.f_fsid, sizeof words);
    // Going through 32 bits keeps a type with its top bit set, such as 0x9123683E, from being
    // sign-extended and missing its case in StampsFollowContents.
    fs->type = std::uint64_t(std::uint32_t(sf.f_type));
    fs->id = std::uint64_t(words[0]) | (std::uint64_t(words[1]) << 32);
    return true;
}

bool StampsFollowContents(std::uint64_t fsType)
{
    switch (fsType) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
    case 0xCA451A4E: // bcachefs
        return true;
    default:
        return false;
    }
}

bool ReadWhileNew(const FolderLook& look, timespec readAt, std::int64_t racyWindowNs)
{
    const std::int64_t newest = std::max(nanoseconds(look.mtimeSec, look.mtimeNsec),
                                         nanoseconds(look.ctimeSec, look.ctimeNsec));
    // With a window of 1 s, a folder changed at 10.5 s and read at 11 s counts as new, as 10.5 is
    // not below 10. A stamp in the future counts too.
    return newest >= nanoseconds(readAt.tv_sec, readAt.tv_nsec) - racyWindowNs;
}

bool MayReuseNames(const FolderLook& remembered, bool readWhileNew, const FolderLook& now)
{
    if (readWhileNew || !(remembered == now) || !StampsFollowContents(now.fsType))
        return false;
    return now.mtimeSec != 0 || now.ctimeSec != 0; // times of 1970: none kept
}
