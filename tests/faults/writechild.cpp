// A helper of tst_faults: replaces FILE atomically with BYTES bytes of lines
// through WriteFileAtomically, so the test can kill it mid-way or let the
// kernel refuse the write.
//
//   writechild MODE FILE BYTES
//     mid            prints "half" when half is written, then waits (to be killed)
//     before-rename  prints "written" when all is written, then waits before the rename
//     free           writes without waiting, prints "done" after the rename
//     fsize          the file size limit is set to half of BYTES (a write beyond it
//                    fails as on a full disk); exits 0 when the write reports failure
//
// The lines are "/music/song NNNNNNNN.mp3" with CR LF, so the result reads as a playlist.

#include "core/savefile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void say(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

/** Blocks until the parent closes our standard input or kills us. */
void waitForParent()
{
    char c;
    while (::read(0, &c, 1) > 0) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QByteArray mode = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    const qint64 bytes = std::atoll(argv[3]);

    if (mode == "fsize") {
        ::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of killing us
        const rlimit limit{rlim_t(bytes / 2), rlim_t(bytes / 2)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
    }

    qint64 written = 0;
    bool saidHalf = false;
    auto write = [&](QIODevice& out) {
        char line[64];
        while (written < bytes) {
            const int n = std::snprintf(line, sizeof line, "/music/song %08lld.mp3\r\n",
                                        static_cast<long long>(written / 27));
            if (out.write(line, n) != n)
                return false;
            written += n;
            if (mode == "mid" && !saidHalf && written >= bytes / 2) {
                saidHalf = true;
                say("half");
                waitForParent();
            }
        }
        if (mode == "before-rename") {
            say("written");
            waitForParent();
        }
        return true;
    };
    QString error;
    const bool ok = WriteFileAtomically(file, write, &error);
    if (mode == "fsize") {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return ok ? 1 : 0;
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    say("done");
    return 0;
}
