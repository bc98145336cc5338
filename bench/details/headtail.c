// The anchor of the info benchmark: opens each file named on the command line
// once, reads its first 4096 bytes and its last 128, closes it, and prints one
// short line per file (so that its output, like songhound-cli info's, is written).
//
//     cc -O2 -o headtail bench/details/headtail.c
#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    static char head[4096];
    char tail[128];
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 2;
        const ssize_t a = read(fd, head, sizeof head);
        const off_t end = lseek(fd, 0, SEEK_END);
        const ssize_t b = pread(fd, tail, sizeof tail, end > 128 ? end - 128 : 0);
        close(fd);
        printf("%s %zd %zd\n", argv[i], a, b);
    }
    return 0;
}
