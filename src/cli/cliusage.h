#pragma once

#include "cli/commands.h"
#include "core/commandline.h"

#include <QString>

#include <span>

/** A command of songhound-cli: its name, what runs it, and its help. */
struct CliCommandInfo {
    const char* name;     // "find"
    CliCommand run;
    const char* synopsis; // after "songhound-cli NAME "
    const char* about;    // what it does, lines ending with "\n"
    std::span<const CommandOption> options; // "--help" included
};

/** Every command, in the order the help lists them. */
std::span<const CliCommandInfo> CliCommands();

/** The command named name, or nullptr. */
const CliCommandInfo* FindCliCommand(const QString& name);

/** songhound-cli --help: every command's synopsis and the exit codes. */
QString CliUsage();

/** songhound-cli NAME --help: the command's synopsis, what it does and its options. */
QString CliCommandUsage(const CliCommandInfo& command);
