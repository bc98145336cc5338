#pragma once

// Runs songhound-cli and hands back what it printed and its exit code.

#include "core/savefile.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>
#endif

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

/** Exit code of a run whose change of user was refused. */
constexpr int kNoUserChange = 99;

enum class CliUser {
    Me,
    /** An ordinary user, for folders it may not read (root reads every folder, so root becomes "nobody"). */
    Ordinary,
};

/** Runs the command-line program (or another copy of it) with args; waits up to a minute. */
inline CliRun runCli(const QStringList& args, CliUser user = CliUser::Me,
                     const QString& program = QStringLiteral(SH_CLI_PATH))
{
    QProcess p;
#ifdef Q_OS_UNIX
    if (user == CliUser::Ordinary && ::geteuid() == 0) {
        p.setChildProcessModifier([] {
            constexpr uid_t kNobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(kNoUserChange);
        });
    }
#else
    Q_UNUSED(user);
#endif
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

#ifdef Q_OS_UNIX
struct CliBytesRun {
    int code = -1;
    QByteArray out;
};

/**
 * Runs the command-line program with arguments passed as raw bytes (QProcess
 * would re-encode them); its output goes through outFile.
 */
inline CliBytesRun runCliBytes(const QList<QByteArray>& args, const QString& outFile)
{
    const QByteArray program = QFile::encodeName(QStringLiteral(SH_CLI_PATH));
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outFile);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    CliBytesRun run;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadWholeFile(outFile);
    return run;
}
#endif
