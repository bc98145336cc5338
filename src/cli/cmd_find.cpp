// songhound-cli find [--no-subfolders] [--no-cache] [-0] [--folders] [--exact-accents] TEXT FOLDER...

#include "cli/climessages.h"
#include "cli/commands.h"
#include "core/cancelflag.h"
#include "core/coreseams.h"
#include "core/seams.h"
#include "search/searchdriver.h"

using namespace Qt::StringLiterals;

int CmdFind(const QStringList& args, CliIo& io)
{
    bool subFolders = true;
    bool noCache = false;
    bool nulEnds = false;
    bool folderNames = false;
    bool exactAccents = false;
    bool optionsEnded = false;
    QStringList positional;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == u"--")
            optionsEnded = true;
        else if (!optionsEnded && arg == u"--no-subfolders")
            subFolders = false;
        else if (!optionsEnded && arg == u"--no-cache")
            noCache = true;
        else if (!optionsEnded && arg == u"-0")
            nulEnds = true;
        else if (!optionsEnded && arg == u"--folders")
            folderNames = true;
        else if (!optionsEnded && arg == u"--exact-accents")
            exactAccents = true;
        else if (!optionsEnded && arg.startsWith(u"--")) {
            io.err << "songhound-cli find: unknown option '" << arg << "'\n";
            return CliExit::kBadInput;
        } else
            positional.append(arg);
    }
    if (positional.size() < 2) {
        io.err << "songhound-cli find: usage: find [--no-subfolders] [--no-cache] [-0] [--folders] [--exact-accents] TEXT FOLDER...\n";
        return CliExit::kBadInput;
    }

    SearchRequest request;
    request.text = positional.takeFirst();
    request.folders = positional;
    request.subFolders = subFolders;
    request.noCache = noCache;
    request.folderNames = folderNames;
    request.foldAccents = !exactAccents;
    UseFolderCache(noCache);

    StderrMessages messages(io.err);
    if (request.text.isEmpty()) {
        ShowNoTextMessage(messages);
        return CliExit::kBadInput;
    }
    const int unreadable = ReportUnreadableFolders("find", positional, io.err);
    // Each missing folder is told when met, as the search goes on.
    MissingFolderReporter<SearchObserver> reporter(messages);
    MountedDrives drives;
    const CancelFlag cancel;
    const SearchOutcome outcome = RunSearchSession(request, drives, reporter, cancel);

    // A name may hold a line break: with -0 each path ends with a NUL, which no name holds.
    PutPathLines(io.out, outcome.paths, nulEnds ? '\0' : '\n');
    io.out.flush();
    if (!outcome.missingFolders.isEmpty() || unreadable > 0)
        return CliExit::kBadInput; // a folder was missing or unreadable (the others were searched)
    return outcome.end == SearchEnd::Found ? CliExit::kOk : CliExit::kNoMatch;
}
