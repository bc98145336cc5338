// An anchor of the info benchmark: the system calls songhound-cli info makes,
// without any work on the bytes. Reads a plan of `bench_details --plan FILE...`
// (one line per file: PATH, a tab, then POS:LEN of each read); opens each file
// as the program does, fstat, the same preads into one buffer, close, and
// prints one short line per file (as headtail.c does).
//
// With --ring a file's reads after its first go to the kernel together, in one
// io_uring_enter (their places are known once the first read is done), to
// show what batching them would save.
//
//     cc -O2 -o replay bench/details/replay.c && replay [--ring] PLAN
#include <fcntl.h>
#include <linux/io_uring.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { kMostReads = 64, kBufferBytes = 1 << 16 };

static struct {
    int fd;
    struct io_uring_sqe* sqes;
    unsigned *sqTail, *sqMask, *sqArray, *cqHead, *cqTail, *cqMask;
    struct io_uring_cqe* cqes;
} ring;

static int RingSetUp(void)
{
    struct io_uring_params p;
    memset(&p, 0, sizeof p);
    ring.fd = (int)syscall(__NR_io_uring_setup, kMostReads, &p);
    if (ring.fd < 0)
        return 0;
    const size_t sqBytes = p.sq_off.array + p.sq_entries * sizeof(unsigned);
    const size_t cqBytes = p.cq_off.cqes + p.cq_entries * sizeof(struct io_uring_cqe);
    const int prot = PROT_READ | PROT_WRITE, flags = MAP_SHARED | MAP_POPULATE;
    char* sq = mmap(0, sqBytes, prot, flags, ring.fd, IORING_OFF_SQ_RING);
    char* cq = mmap(0, cqBytes, prot, flags, ring.fd, IORING_OFF_CQ_RING);
    ring.sqes = mmap(0, p.sq_entries * sizeof(struct io_uring_sqe), prot, flags, ring.fd, IORING_OFF_SQES);
    if (sq == MAP_FAILED || cq == MAP_FAILED || ring.sqes == MAP_FAILED)
        return 0;
    ring.sqTail = (unsigned*)(sq + p.sq_off.tail);
    ring.sqMask = (unsigned*)(sq + p.sq_off.ring_mask);
    ring.sqArray = (unsigned*)(sq + p.sq_off.array);
    ring.cqHead = (unsigned*)(cq + p.cq_off.head);
    ring.cqTail = (unsigned*)(cq + p.cq_off.tail);
    ring.cqMask = (unsigned*)(cq + p.cq_off.ring_mask);
    ring.cqes = (struct io_uring_cqe*)(cq + p.cq_off.cqes);
    return 1;
}

/** Reads n places of fd in one io_uring_enter; the bytes read, or -1. */
static long RingRead(int fd, const long long* pos, const long long* len, int n, char (*buffers)[kBufferBytes])
{
    unsigned tail = *ring.sqTail;
    for (int i = 0; i < n; ++i, ++tail) {
        const unsigned slot = tail & *ring.sqMask;
        struct io_uring_sqe* e = &ring.sqes[slot];
        memset(e, 0, sizeof *e);
        e->opcode = IORING_OP_READ;
        e->fd = fd;
        e->addr = (unsigned long)buffers[i];
        e->len = (unsigned)len[i];
        e->off = (unsigned long long)pos[i];
        ring.sqArray[slot] = slot;
    }
    __atomic_store_n(ring.sqTail, tail, __ATOMIC_RELEASE);
    if (syscall(__NR_io_uring_enter, ring.fd, n, n, IORING_ENTER_GETEVENTS, 0, 0) != n)
        return -1;
    long done = 0;
    unsigned head = *ring.cqHead;
    for (int i = 0; i < n; ++i, ++head) {
        while (head == __atomic_load_n(ring.cqTail, __ATOMIC_ACQUIRE)) {
        }
        const int res = ring.cqes[head & *ring.cqMask].res;
        if (res < 0)
            return -1;
        done += res;
    }
    __atomic_store_n(ring.cqHead, head, __ATOMIC_RELEASE);
    return done;
}

int main(int argc, char** argv)
{
    const int useRing = argc == 3 && strcmp(argv[1], "--ring") == 0;
    if (argc != 2 + useRing)
        return 2;
    if (useRing && !RingSetUp())
        return 3;
    FILE* plan = fopen(argv[argc - 1], "r");
    if (!plan)
        return 2;
    static char buffers[kMostReads][kBufferBytes];
    static char line[1 << 16];
    while (fgets(line, sizeof line, plan)) {
        char* tab = strchr(line, '\t');
        if (!tab)
            continue;
        *tab = '\0';
        long long pos[kMostReads], len[kMostReads];
        int reads = 0;
        for (char* p = tab + 1; *p && *p != '\n' && reads < kMostReads;) {
            char* colon;
            pos[reads] = strtoll(p, &colon, 10);
            char* next;
            len[reads] = strtoll(colon + 1, &next, 10);
            if (len[reads] > kBufferBytes)
                len[reads] = kBufferBytes;
            ++reads;
            p = next + (*next == ' ');
        }
        const int fd = open(line, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return 2;
        struct stat st;
        long done = fstat(fd, &st);
        if (useRing && reads > 1) {
            done += pread(fd, buffers[0], (size_t)len[0], (off_t)pos[0]);
            done += RingRead(fd, pos + 1, len + 1, reads - 1, buffers + 1);
        } else {
            for (int i = 0; i < reads; ++i)
                done += pread(fd, buffers[0], (size_t)len[i], (off_t)pos[i]);
        }
        close(fd);
        printf("%s %ld\n", line, done);
    }
    return 0;
}
