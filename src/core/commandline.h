#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The conventions both programs' command lines keep:
// - the arguments are the system's exact bytes (a name that is not UTF-8
//   keeps them, as paths do everywhere in the program);
// - "--help" (or "-h") and "--version" print their answer and end with 0;
// - "--" ends the options: what follows is never an option;
// - an option's value follows it as the next argument, or after "=".

/** The arguments after the program's name, as the system gave them (bytes kept). */
QStringList ArgumentsFromBytes(int argc, const char* const argv[]);

/** One option of a command, for its help and for finding the standard options. */
struct CommandOption {
    const char* name;  // "--out", "-0"
    const char* value; // the value's name ("DIR"), or nullptr for a flag
    const char* help;  // one line
};

/** What the arguments ask of the standard options. */
enum class StandardAsk { None, Help, Version };

/**
 * Help when "--help" or "-h" stands among the options (before "--", not as
 * the value of one of options), else Version for "--version", else None.
 */
StandardAsk FindStandardAsk(const QStringList& args, std::span<const CommandOption> options = {});

/** The lines of an "Options:" block for options, names aligned; each line ends with "\n". */
QString OptionLines(std::span<const CommandOption> options);

/** The help of the standard options, for commands' option tables. */
inline constexpr CommandOption kHelpOption{"-h, --help", nullptr, "Print this help and exit."};
inline constexpr CommandOption kVersionOption{"--version", nullptr, "Print the version and exit."};
