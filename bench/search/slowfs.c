/* A read-only FUSE pass-through that answers every request after a set wait,
 * as a file server across a network does: it shows FOLDER at MOUNTPOINT, and
 * each request the kernel sends (lookup, getattr, opendir, readdir,
 * releasedir, open, read, release, readlink, statfs...) waits DELAY_US
 * microseconds before it is answered. Requests are answered by many threads
 * at once, so waits overlap as round trips to a server do.
 *
 *     slowfs DELAY_US FOLDER MOUNTPOINT [FUSE OPTIONS...]
 *
 * e.g. slowfs 1000 bench/out/tree /tmp/slow -f -o max_threads=64
 * Unmount with `umount MOUNTPOINT` (root) or `fusermount -u MOUNTPOINT`.
 * The kernel's own caches stay as FUSE keeps them by default (names and
 * attributes for one second); folder listings are not cached, and
 * READDIRPLUS is off, so every folder costs its opendir, readdir and
 * releasedir, and every name looked up its lookup.
 */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static long delayNs;
static int rootFd = -1;

static void roundTrip(void)
{
    struct timespec t = {delayNs / 1000000000L, delayNs % 1000000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

/* FUSE paths begin with "/"; the *at calls take them relative to the folder. */
static const char* relative(const char* path)
{
    return path[1] ? path + 1 : ".";
}

static void* slowInit(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    cfg->use_ino = 1;
    cfg->readdir_ino = 1;
    conn->want &= ~(unsigned)FUSE_CAP_READDIRPLUS;
    prctl(PR_SET_TIMERSLACK, 1UL); /* the waits as set, not 50 us longer */
    return NULL;
}

static int slowGetattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    roundTrip();
    int r = fi ? fstat((int)fi->fh, st) : fstatat(rootFd, relative(path), st, AT_SYMLINK_NOFOLLOW);
    return r == 0 ? 0 : -errno;
}

static int slowReadlink(const char* path, char* buffer, size_t size)
{
    roundTrip();
    ssize_t n = readlinkat(rootFd, relative(path), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

static int slowAccess(const char* path, int mask)
{
    roundTrip();
    return faccessat(rootFd, relative(path), mask, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int slowOpendir(const char* path, struct fuse_file_info* fi)
{
    roundTrip();
    int fd = openat(rootFd, relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        int e = errno;
        close(fd);
        return -e;
    }
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

static int slowReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                       struct fuse_file_info* fi, enum fuse_readdir_flags flags)
{
    (void)path;
    (void)flags;
    roundTrip();
    DIR* dir = (DIR*)(uintptr_t)fi->fh;
    if (offset == 0)
        rewinddir(dir);
    else
        seekdir(dir, offset);
    struct dirent* e;
    for (;;) {
        errno = 0;
        if (!(e = readdir(dir)))
            return errno ? -errno : 0;
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = (mode_t)DTTOIF(e->d_type);
        if (fill(buffer, e->d_name, &st, e->d_off, 0))
            return 0; /* the kernel's buffer is full: the rest at the next request */
    }
}

static int slowReleasedir(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    roundTrip();
    closedir((DIR*)(uintptr_t)fi->fh);
    return 0;
}

static int slowOpen(const char* path, struct fuse_file_info* fi)
{
    roundTrip();
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    int fd = openat(rootFd, relative(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int slowRead(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    roundTrip();
    ssize_t n = pread((int)fi->fh, buffer, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int slowFlush(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    (void)fi;
    roundTrip();
    return 0;
}

static int slowRelease(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    roundTrip();
    close((int)fi->fh);
    return 0;
}

static int slowStatfs(const char* path, struct statvfs* st)
{
    (void)path;
    roundTrip();
    return fstatvfs(rootFd, st) == 0 ? 0 : -errno;
}

static const struct fuse_operations operations = {
    .init = slowInit,
    .getattr = slowGetattr,
    .readlink = slowReadlink,
    .access = slowAccess,
    .opendir = slowOpendir,
    .readdir = slowReaddir,
    .releasedir = slowReleasedir,
    .open = slowOpen,
    .read = slowRead,
    .flush = slowFlush,
    .release = slowRelease,
    .statfs = slowStatfs,
};

int main(int argc, char** argv)
{
    char* end = NULL;
    long delayUs = argc >= 4 ? strtol(argv[1], &end, 10) : -1;
    if (argc < 4 || *end != '\0' || delayUs < 0 || delayUs > 10000000) {
        fprintf(stderr, "usage: slowfs DELAY_US FOLDER MOUNTPOINT [FUSE OPTIONS...]\n");
        return 2;
    }
    delayNs = delayUs * 1000L;
    rootFd = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        fprintf(stderr, "slowfs: cannot open %s: %s\n", argv[2], strerror(errno));
        return 1;
    }
    /* fuse_main sees: slowfs MOUNTPOINT -o ro,... [FUSE OPTIONS...] */
    char** fuseArgv = calloc((size_t)argc + 2, sizeof *fuseArgv);
    int n = 0;
    fuseArgv[n++] = argv[0];
    fuseArgv[n++] = argv[3];
    fuseArgv[n++] = "-oro,fsname=slowfs,subtype=slowfs";
    for (int i = 4; i < argc; ++i)
        fuseArgv[n++] = argv[i];
    return fuse_main(n, fuseArgv, &operations, NULL);
}
