// songhound-cli list: the text or HTML song list, written by the same run as
// the Make List dialog's.

#include "cli/climessages.h"
#include "cli/commands.h"

#include "core/cancelflag.h"
#include "core/coreseams.h"
#include "core/seams.h"
#include "lists/listmaker.h"
#include "lists/listprogress.h"
#include "search/searchdriver.h"

using namespace Qt::StringLiterals;

namespace {

// Returns the exit code as well as writing the message, so a caller can end CmdList with "return
// usage(...)" before any folder is looked at.
int usage(CliIo& io, const QString& problem)
{
    io.err << "songhound-cli list: " << problem
           << " (usage: songhound-cli list (--text|--html) NAME [--out DIR] [--no-subfolders] [--no-cache] FOLDER...)\n";
    return CliExit::kBadInput;
}

} // namespace

int CmdList(const QStringList& args, CliIo& io)
{
    ListRequest request;
    bool kindGiven = false;
    bool nameGiven = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Only a double dash makes an option: "-x" is taken as the name or a folder, and so is
        // every argument after "--".
        if (!optionsEnded && arg.startsWith(u"--"_s)) {
            if (arg == u"--"_s) {
                optionsEnded = true;
            } else if (arg == u"--text"_s || arg == u"--html"_s) {
                const ListKind kind = arg == u"--html"_s ? ListKind::Html : ListKind::Text;
                // The same kind given twice passes, "--text --html" does not. kindGiven is tested
                // first because request.kind is not the user's choice until an option has set it.
                if (kindGiven && kind != request.kind)
                    return usage(io, u"give either --text or --html"_s);
                request.kind = kind;
                kindGiven = true;
            } else if (arg == u"--no-subfolders"_s) {
                request.subFolders = false;
            } else if (arg == u"--no-cache"_s) {
                request.noCache = true;
            } else if (arg == u"--out"_s) {
                // The increment comes first, so the bounds test covers the index read after it and
                // the loop does not meet the folder again as a name.
                if (++i >= args.size() || args.at(i).isEmpty())
                    return usage(io, u"--out needs a folder"_s);
                request.outFolder = args.at(i);
            } else {
                return usage(io, u"unknown option '"_s + arg + u"'"_s);
            }
        } else if (!nameGiven) {
            // In "--text Rock /a /b" the name is Rock, and /a and /b are the folders.
            request.name = arg;
            nameGiven = true;
        } else {
            request.folders.append(arg);
        }
    }
    if (!kindGiven)
        return usage(io, u"give --text or --html"_s);
    if (!nameGiven)
        return usage(io, u"no list name"_s);
    if (request.folders.isEmpty())
        return usage(io, u"no folder"_s);
    request.foldersText = request.folders.join(u" and "_s);
    request.announce = false;

    const int unreadable = ReportUnreadableFolders("list", request.folders, io.err);
    StderrMessages messages(io.err);
    // Each missing folder is told when met, as the list goes on.
    MissingFolderReporter<ListProgress> progress(messages);
    MountedDrives drives;
    StandardDesktop desktop;
    const CancelFlag cancel;
    // Must come before MakeListFile, whose walks are to find the cache switched on; main() saves
    // it after the command returns.
    UseFolderCache(request.noCache);
    const ListResult result =
        MakeListFile(ListServices{messages, drives, desktop, progress}, request, cancel);
    // Either kind of folder trouble turns the exit code into kBadInput, even when a list was
    // written and its path printed.
    const bool folderReported = result.missingFolders > 0 || unreadable > 0;
    switch (result.outcome) {
    case ListOutcome::Written:
        PutPath(io.out, result.path);
        io.out << '\n';
        // The list is written from the folders that can be read; the others were reported.
        return folderReported ? CliExit::kBadInput : CliExit::kOk;
    case ListOutcome::NoSongs:
        // kNoMatch is kept for a run in which no folder was reported, so a script can rely on the
        // difference.
        return folderReported ? CliExit::kBadInput : CliExit::kNoMatch;
    default:
        return CliExit::kBadInput;
    }
}
