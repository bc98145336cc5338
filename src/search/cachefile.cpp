/*
 * Keeps the folder cache on disk as one file inside a private folder, reached by descriptor so
 * that every later step works in the very folder that was checked. OpenCacheFolder splits the path
 * and hands back the open folder and the bare file name, which loading, writing and removing then
 * take. Loading checks owner, kind and size before any payload is parsed. Writing fills a
 * temporary file beside the target and renames it into place, so a reader finds the old file or
 * the new one, not a half-written mix.
 */
#include "search/cachefile.h"

#include "core/pathbytes.h"
#include "core/savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// On success the caller owns the returned descriptor and must close it; on -1, why holds the
// reason and name may already be set.
int OpenCacheFolder(const QString& file, bool create, QByteArray* name, QString* why, bool* missing)
{
    if (missing)
        *missing = false;
    const QByteArray path = PathToBytes(file);
    const qsizetype slash = path.lastIndexOf('/');
    // Refuses a bare "cache" (slash is -1), "/cache" (slash is 0) and "/a/" (no name after the
    // slash); "/a/cache" gives folder "/a" and name "cache".
    if (slash <= 0 || slash + 1 == path.size()) {
        *why = QStringLiteral("The folder cache's file needs a folder of its own.");
        return -1;
    }
    *name = path.mid(slash + 1);
    const QByteArray folder = path.left(slash);
    // ENOENT means the parent is absent too, so one level up is made and the folder tried again;
    // deeper gaps stay. Other mkdir results are left to the open below, which decides.
    if (create && ::mkdir(folder.constData(), 0700) != 0 && errno == ENOENT) {
        const qsizetype up = folder.lastIndexOf('/');
        if (up > 0)
            ::mkdir(folder.left(up).constData(), 0700);
        ::mkdir(folder.constData(), 0700);
    }
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT;
        *why = SystemReason(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        *why = QStringLiteral("The folder of the folder cache is not the user's own, or others may write it.");
        return -1;
    }
    return fd;
}

void RemoveCacheFile(const QString& file)
{
    QByteArray name;
    QString why;
    const int dirFd = OpenCacheFolder(file, false, &name, &why);
    if (dirFd < 0)
        return;
    ::unlinkat(dirFd, name.constData(), 0);
    ::close(dirFd);
}

bool LoadCacheFile(int dirFd, const QByteArray& name, LoadedCacheFile& out)
{
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO bears this name; the S_ISREG
    // test then turns it down.
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const auto readSome = [fd](char* into, std::size_t n) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(fd, into, n);
            if (got < 0 && errno == EINTR)
                continue;
            return got > 0 ? std::size_t(got) : 0;
        }
    };
    struct stat st {};
    char header[kCacheHeaderSize];
    std::uint64_t size = 0;
    std::uint64_t sum = 0;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
              && st.st_size >= qint64(kCacheHeaderSize) && st.st_size < (qint64(1) << 40);
    std::size_t got = 0;
    while (ok && got < kCacheHeaderSize) {
        const std::size_t n = readSome(header + got, kCacheHeaderSize - got);
        ok = n > 0;
        got += n;
    }
    // The header's payload size must match the file exactly, so a truncated or lengthened file is
    // refused before its payload is read.
    ok = ok && ReadCacheHeader(header, &size, &sum) && size == std::uint64_t(st.st_size) - kCacheHeaderSize;
    if (ok) {
        ok = ReadCachePayload(readSome, size, &sum, out);
    }
    ::close(fd);
    // A payload that fails midway may have filled part of out, so it is emptied.
    if (!ok)
        out = LoadedCacheFile();
    return ok;
}

namespace {

/** Removes the new files of name that programs ended before renaming left in the folder dirFd. */
void removeLeftovers(int dirFd, const QByteArray& name)
{
    // closedir closes the descriptor given to fdopendir, so a duplicate is used and dirFd stays
    // open for the caller.
    const int fd = ::dup(dirFd);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    const QByteArray start = name + ".new-";
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        bool number = false;
        const qint64 pid = entry.startsWith(start) ? entry.mid(start.size()).toLongLong(&number) : 0;
        // Signal 0 only probes the process. Just ESRCH proves it gone; EPERM means it runs under
        // another user, so its file stays.
        if (number && pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

bool WriteCacheFile(int dirFd, const QByteArray& name, const std::vector<CacheFileRoot>& roots,
                    const std::vector<QByteArray>& testKeys, QString* error)
{
    const QByteArray temporary = name + ".new-" + QByteArray::number(qint64(::getpid()));
    ::unlinkat(dirFd, temporary.constData(), 0); // left by an earlier run that ended meanwhile
    const int fd = ::openat(dirFd, temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (error)
            *error = SystemReason(errno);
        return false;
    }
    int fault = 0;
    // Continues after short writes and keeps the first error in fault, which makes later calls
    // fail at once. A write of 0 bytes counts as a full disk, as it sets no errno.
    const auto writeAll = [fd, &fault](const char* at, std::size_t left) {
        while (left > 0 && fault == 0) {
            const ssize_t n = ::write(fd, at, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fault = n < 0 ? errno : ENOSPC;
                break;
            }
            at += n;
            left -= std::size_t(n);
        }
        return fault == 0;
    };
    QByteArray header(qsizetype(kCacheHeaderSize), '\0'); // the real one once the payload is summed
    if (writeAll(header.constData(), kCacheHeaderSize) && WriteCachePayload(roots, testKeys, writeAll, &header)
        && ::pwrite(fd, header.constData(), kCacheHeaderSize, 0) != qint64(kCacheHeaderSize))
        fault = errno != 0 ? errno : EIO;
    // Some file systems report a failed write only at close, so this counts too, unless an earlier
    // error is already held.
    if (::close(fd) != 0 && fault == 0)
        fault = errno;
    if (fault == 0 && ::renameat(dirFd, temporary.constData(), dirFd, name.constData()) != 0)
        fault = errno;
    if (fault != 0) {
        ::unlinkat(dirFd, temporary.constData(), 0);
        if (error)
            *error = SystemReason(fault);
        return false;
    }
    removeLeftovers(dirFd, name);
    return true;
}
