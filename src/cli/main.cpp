// songhound-cli: the program's search, song details, tags and lists for
// terminals and scripts, over the same core as the desktop program.

#include "cli/cliusage.h"
#include "cli/commands.h"
#include "core/commandline.h"
#include "core/datafolder.h"
#include "core/inifile.h"
#include "core/largeblocks.h"
#include "core/settingsflags.h"
#include "core/settingskeys.h"
#include "core/version.h"
#include "search/foldercache.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

void UseFolderCache(bool noCache)
{
    namespace K = SettingsKeys;
    const QString settings =
        DataFilePath(DefaultDataFolder(), QString::fromLatin1(DataFiles::kSettings));
    const bool on = !noCache
                    && RemembersFolders(ReadIniValue(settings, K::Settings::kSection,
                                                     K::Settings::kRememberFolders));
    if (on)
        SetSharedFolderCache(true);
}

int main(int argc, char* argv[])
{
    PrepareLargeHeap(); // a search reads the folder cache into many small blocks
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliIo io{out, err};

    // The arguments as the system gave them: a path that is not UTF-8 keeps its bytes.
    QStringList args = ArgumentsFromBytes(argc, argv);
    if (args.isEmpty()) {
        err << CliUsage();
        return CliExit::kBadInput;
    }
    const QString first = args.takeFirst();
    if (first == u"--version") {
        out << "songhound-cli " << VersionText() << '\n';
        return CliExit::kOk;
    }
    if (first == u"--help" || first == u"-h") {
        out << CliUsage();
        return CliExit::kOk;
    }
    if (const CliCommandInfo* command = FindCliCommand(first)) {
        if (FindStandardAsk(args, command->options) == StandardAsk::Help) {
            out << CliCommandUsage(*command);
            return CliExit::kOk;
        }
        const int code = command->run(args, io);
        SaveSharedFolderCache(); // when the command used it
        // The process ends: the system takes the cache's memory back at
        // once, faster than freeing its folders one by one.
        static auto* const kept = new std::shared_ptr<FolderCache>;
        *kept = SharedFolderCache();
        return code;
    }
    err << "songhound-cli: unknown command '" << first << "' (see --help)\n";
    return CliExit::kBadInput;
}
