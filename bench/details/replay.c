// An anchor of the info benchmark: the system calls songhound-cli info makes,
// without any work on the bytes. Reads a plan of `bench_details --plan FILE...`
// (one line per file: PATH, a tab, then POS:LEN of each read); opens each file
// as the program does, fstat, the same preads into one buffer, close, and
// prints one short line per file (as headtail.c does).
//
//     cc -O2 -o replay bench/details/replay.c && replay PLAN
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    FILE* plan = fopen(argv[1], "r");
    if (!plan)
        return 2;
    static char buffer[1 << 20];
    static char line[1 << 16];
    while (fgets(line, sizeof line, plan)) {
        char* tab = strchr(line, '\t');
        if (!tab)
            continue;
        *tab = '\0';
        const int fd = open(line, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return 2;
        struct stat st;
        long done = fstat(fd, &st);
        for (char* p = tab + 1; *p && *p != '\n';) {
            char* colon;
            const long long pos = strtoll(p, &colon, 10);
            char* next;
            long long len = strtoll(colon + 1, &next, 10);
            if (len > (long long)sizeof buffer)
                len = sizeof buffer;
            done += pread(fd, buffer, (size_t)len, (off_t)pos);
            p = next + (*next == ' ');
        }
        close(fd);
        printf("%s %ld\n", line, done);
    }
    return 0;
}
