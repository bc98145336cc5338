/*
 * Holds the command table of the command line program and builds its help texts from it. Each
 * entry ties a command's name to its handler, synopsis, description and option list, so looking a
 * command up and describing it draw on the same data. The general usage walks the whole table,
 * while a command's own help is put together from one entry.
 */
#include "cli/cliusage.h"

using namespace Qt::StringLiterals;

namespace {

// The second member names the option's value in the help; nullptr marks an option that takes none.
constexpr CommandOption kFindOptions[] = {
    {"--no-subfolders", nullptr, "Search each FOLDER itself, not its sub-folders."},
    {"--no-cache", nullptr, "Read every folder again (the folder cache is neither used nor written)."},
    {"-0", nullptr, "End each path with a NUL byte instead of a line end (as find -print0)."},
    {"--folders", nullptr, "Also match the names of the folders below each FOLDER (never FOLDER's own)."},
    {"--exact-accents", nullptr, "Match accented letters only as typed (\"bjork\" no longer finds \"Björk\")."},
    kHelpOption,
};

constexpr CommandOption kInfoOptions[] = {
    kHelpOption,
};

// The lengths given here are help text only; this table does not enforce them.
constexpr CommandOption kTagOptions[] = {
    {"--title", "T", "The title (30 characters)."},
    {"--artist", "A", "The artist (30 characters)."},
    {"--album", "B", "The album (30 characters)."},
    {"--year", "Y", "The year (4 characters)."},
    {"--comment", "C", "The comment (30 characters, 28 when the tag keeps a track number)."},
    {"--genre", "N|NAME", "The genre: a number 0 to 255, a genre name, or \"none\"."},
    kHelpOption,
};

constexpr CommandOption kListOptions[] = {
    {"--text", nullptr, "Write a text list, NAME.txt."},
    {"--html", nullptr, "Write an HTML list, NAME.html."},
    {"--out", "DIR", "Write the list into DIR (default: the desktop folder)."},
    {"--no-subfolders", nullptr, "List each FOLDER itself, not its sub-folders."},
    {"--no-cache", nullptr, "Read every folder again (the folder cache is neither used nor written)."},
    kHelpOption,
};

// The option lists must be declared above this table because its entries refer to them. A synopsis
// is a single line without the command's name, which the usage functions put in front. A
// description ends with its own line break, as CliCommandUsage adds just one more to get the blank
// line before "Options:".
constexpr CliCommandInfo kCommands[] = {
    {"find", CmdFind, "[--no-subfolders] [--no-cache] [-0] [--folders] [--exact-accents] TEXT FOLDER...",
     "Print the paths of the MP3 files under FOLDER whose names hold TEXT\n"
     "(\"qu+bo\": names holding both \"qu\" and \"bo\"), one per line, in the order\n"
     "they are found; a song under two FOLDERs is printed once. Letters without\n"
     "accents in TEXT match names whatever their accents (\"bjork\" finds \"Björk\").\n"
     "Folders that have not changed since the last search are not read again\n"
     "(the folder cache). No settings are read: the options alone decide.\n",
     kFindOptions},
    {"info", CmdInfo, "FILE...",
     "Print the MPEG file information, length, size, genre and ID3v1 tag of each FILE.\n",
     kInfoOptions},
    {"tag", CmdTag, "FILE [--title T] [--artist A] [--album B] [--year Y] [--comment C] [--genre N|NAME]",
     "Change the given fields of the ID3v1 tag of FILE (a tag is added when there is\n"
     "none); the other fields stay as they are. A value may also follow its option\n"
     "after \"=\" (--title=T).\n",
     kTagOptions},
    {"list", CmdList, "(--text|--html) NAME [--out DIR] [--no-subfolders] [--no-cache] FOLDER...",
     "Write a sorted list of every MP3 file under FOLDER as NAME.txt or NAME.html.\n",
     kListOptions},
};

} // namespace

std::span<const CliCommandInfo> CliCommands()
{
    // The table is static, so the span stays valid for the whole run.
    return kCommands;
}

const CliCommandInfo* FindCliCommand(const QString& name)
{
    // The comparison is exact, letter case included: "find" gives its entry, "Find" or an empty
    // name gives null. The pointer leads into the static table, so the caller must not delete it.
    for (const CliCommandInfo& command : kCommands) {
        if (name == QLatin1StringView(command.name))
            return &command;
    }
    return nullptr;
}

QString CliUsage()
{
    QString text = u"Usage:\n"_s;
    // Commands appear in table order, one line each; the entry for info gives "  songhound-cli
    // info FILE...".
    for (const CliCommandInfo& command : kCommands)
        text += u"  songhound-cli "_s + QLatin1StringView(command.name) + u' '
                + QLatin1StringView(command.synopsis) + u'\n';
    text += u"  songhound-cli --version | --help\n"
            "\n"
            "Find songs, show their details, change their ID3v1 tags and write song lists.\n"
            "\"songhound-cli COMMAND --help\" tells more of each command. \"--\" ends the\n"
            "options: every argument after it is a name.\n"
            "\n"
            "Exit codes: 0 success, 1 nothing matched, 2 bad arguments or unreadable input.\n"_s;
    return text;
}

QString CliCommandUsage(const CliCommandInfo& command)
{
    // Name and synopsis are read as Latin-1 and must stay plain ASCII: the "ö" of "Björk" is two
    // bytes in UTF-8 and would come out as two wrong characters. The description may hold such
    // letters because it is decoded as UTF-8. The line of exit codes also stands in CliUsage, so a
    // change to it belongs in both places.
    return u"Usage: songhound-cli "_s + QLatin1StringView(command.name) + u' '
           + QLatin1StringView(command.synopsis) + u"\n\n"_s
           + QString::fromUtf8(command.about) + u"\nOptions:\n"_s + OptionLines(command.options)
           + u"\nExit codes: 0 success, 1 nothing matched, 2 bad arguments or unreadable input.\n"_s;
}
