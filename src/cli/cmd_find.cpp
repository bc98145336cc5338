// songhound-cli find [--no-subfolders] [--no-cache] [-0] [--folders] [--exact-accents] TEXT FOLDER...

#include "cli/climessages.h"
#include "cli/commands.h"
#include "core/cancelflag.h"
#include "core/coreseams.h"
#include "core/seams.h"
#include "search/searchdriver.h"

using namespace Qt::StringLiterals;

namespace {

/** The search's observer: tells each missing folder, and lets waiting lines out while the walk goes on. */
class MatchLines final : public MissingFolderReporter<SearchObserver> {
public:
    MatchLines(IMessages& messages, PathLineWriter& lines) : MissingFolderReporter(messages), m_lines(lines) {}
    void Pump() override
    {
        if (++m_entries % 1024 == 0) // the clock is read once per 1024 entries
            m_lines.Pump();
    }

private:
    PathLineWriter& m_lines;
    unsigned m_entries = 0;
};

} // namespace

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
    // A name may hold a line break: with -0 each path ends with a NUL, which no name holds.
    PathLineWriter lines(io.out, nulEnds ? '\0' : '\n');
    // Each match is printed as it is found, each missing folder told when met.
    request.onMatch = [&lines](const QString& path) { lines.Put(path); };
    MatchLines reporter(messages, lines);
    MountedDrives drives;
    const CancelFlag cancel;
    const SearchOutcome outcome = RunSearchSession(request, drives, reporter, cancel);
    lines.Flush();
    io.out.flush();
    if (!outcome.missingFolders.isEmpty() || unreadable > 0)
        return CliExit::kBadInput; // a folder was missing or unreadable (the others were searched)
    return outcome.end == SearchEnd::Found ? CliExit::kOk : CliExit::kNoMatch;
}
