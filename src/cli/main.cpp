// songhound-cli: the program's search, song details, tags and lists for
// terminals and scripts, over the same core as the desktop program.

#include "cli/commands.h"
#include "core/datafolder.h"
#include "core/inifile.h"
#include "core/largeblocks.h"
#include "core/pathbytes.h"
#include "core/settingsflags.h"
#include "core/settingskeys.h"
#include "core/version.h"
#include "search/foldercache.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <utility>

namespace {


// One entry per command.
const std::pair<const char*, CliCommand> kCommands[] = {
    {"find", CmdFind},
    {"info", CmdInfo},
    {"list", CmdList},
    {"tag", CmdTag},
    {nullptr, nullptr}, // end
};

const char* const kUsage =
    "Usage:\n"
    "  songhound-cli find [--no-subfolders] [--no-cache] TEXT FOLDER...\n"
    "      Print the paths of the MP3 files under FOLDER whose names hold TEXT\n"
    "      (\"qu+bo\": names holding both \"qu\" and \"bo\"), in the order they are found.\n"
    "      Folders that have not changed since the last search are not read again\n"
    "      (the folder cache); --no-cache reads every folder.\n"
    "  songhound-cli info FILE...\n"
    "      Print the MPEG file information, length, size, genre and ID3v1 tag of each FILE.\n"
    "  songhound-cli tag FILE [--title T] [--artist A] [--album B] [--year Y] [--comment C]\n"
    "                    [--genre N|NAME]\n"
    "      Change the given fields of the ID3v1 tag of FILE (a tag is added when there is none).\n"
    "  songhound-cli list (--text|--html) NAME [--out DIR] [--no-subfolders] [--no-cache] FOLDER...\n"
    "      Write a sorted list of every MP3 file under FOLDER as NAME.txt or NAME.html\n"
    "      into DIR (default: the desktop folder).\n"
    "  songhound-cli --version | --help\n"
    "\n"
    "Exit codes: 0 success, 1 nothing matched, 2 bad arguments or unreadable input.\n";

} // namespace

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
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(PathFromBytes(argv[i]));
    if (args.isEmpty()) {
        err << kUsage;
        return CliExit::kBadInput;
    }
    const QString first = args.takeFirst();
    if (first == u"--version") {
        out << "songhound-cli " << VersionText() << '\n';
        return CliExit::kOk;
    }
    if (first == u"--help" || first == u"-h") {
        out << kUsage;
        return CliExit::kOk;
    }
    for (const auto& [name, run] : kCommands) {
        if (name && first == QLatin1StringView(name)) {
            const int code = run(args, io);
            SaveSharedFolderCache(); // when the command used it
            // The process ends: the system takes the cache's memory back at
            // once, faster than freeing its folders one by one.
            static auto* const kept = new std::shared_ptr<FolderCache>;
            *kept = SharedFolderCache();
            return code;
        }
    }
    err << "songhound-cli: unknown command '" << first << "' (see --help)\n";
    return CliExit::kBadInput;
}
