// songhound-cli find [--no-subfolders] TEXT FOLDER...

#include "cli/climessages.h"
#include "cli/commands.h"
#include "core/appstate.h"
#include "core/coreseams.h"
#include "core/seams.h"
#include "search/searchdriver.h"

using namespace Qt::StringLiterals;

int CmdFind(const QStringList& args, CliIo& io)
{
    bool subFolders = true;
    bool optionsEnded = false;
    QStringList positional;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == u"--")
            optionsEnded = true;
        else if (!optionsEnded && arg == u"--no-subfolders")
            subFolders = false;
        else if (!optionsEnded && arg.startsWith(u"--")) {
            io.err << "songhound-cli find: unknown option '" << arg << "'\n";
            return CliExit::kBadInput;
        } else
            positional.append(arg);
    }
    if (positional.size() < 2) {
        io.err << "songhound-cli find: usage: find [--no-subfolders] TEXT FOLDER...\n";
        return CliExit::kBadInput;
    }

    AppState state;
    state.SearchText = positional.takeFirst();
    state.IncludeSubFolders = subFolders ? u"Yes"_s : u"No"_s;
    state.FolderList = positional.join(u'*'); // only tested for being empty

    StderrMessages messages(io.err);
    MountedDrives drives;
    const int unreadable = state.SearchText.isEmpty() ? 0 : ReportUnreadableFolders("find", positional, io.err);
    const SearchEnd end = [&] {
        if (state.SearchText.isEmpty())
            return RunSearch(state, messages, drives, {}); // the "no text" refusal
        const SearchTerms terms = SplitSearchTerms(state.SearchText);
        state.FirstTerm = terms.FirstTerm;
        state.SecondTerm = terms.SecondTerm;
        SearchFolderElements(positional, state, messages, drives, {});
        return state.ResultCount > 0 ? SearchEnd::Found : SearchEnd::NoMatch;
    }();
    if (end == SearchEnd::NoText)
        return CliExit::kBadInput;

    for (const QString& path : std::as_const(state.ResultPaths)) {
        PutPath(io.out, path);
        io.out << '\n';
    }
    io.out.flush();
    if (messages.shown > 0 || unreadable > 0)
        return CliExit::kBadInput; // a folder was missing or unreadable (the others were searched)
    return end == SearchEnd::Found ? CliExit::kOk : CliExit::kNoMatch;
}
