#pragma once

#include <QStringList>
#include <QTextStream>

/** Where a command writes: results to out, one-line messages to err. */
struct CliIo {
    QTextStream& out;
    QTextStream& err;
};

/** Exit codes of every command. */
namespace CliExit {
inline constexpr int kOk = 0;
inline constexpr int kNoMatch = 1;
inline constexpr int kBadInput = 2;
} // namespace CliExit

/** A command gets the arguments after its name. */
using CliCommand = int (*)(const QStringList& args, CliIo& io);

/**
 * Lets this command's walks use the program's folder cache (written when the
 * command ends), unless noCache or the Options turned it off (RememberFolders
 * "0" in Settings.ini).
 */
void UseFolderCache(bool noCache);

/** find [--no-subfolders] [--no-cache] TEXT FOLDER...: matching paths, one per line, in walk order. */
int CmdFind(const QStringList& args, CliIo& io);
/** songhound-cli info FILE...: file information, Length/Size/Genre texts and ID3v1 fields of each file. */
int CmdInfo(const QStringList& args, CliIo& io);
/** songhound-cli tag FILE [--title T] ...: changes the given ID3v1 fields (adds a tag when there is none). */
int CmdTag(const QStringList& args, CliIo& io);

/** list (--text|--html) NAME [--out DIR] [--no-subfolders] FOLDER... */
int CmdList(const QStringList& args, CliIo& io);
