/*
 * Turns the raw argument vector into strings that keep their bytes, scans them for a request for
 * help or the version, and lays out an option table as text. The scan and the layout both read
 * CommandOption entries, where a null value marks a flag. Nothing is kept between calls.
 */
#include "core/commandline.h"

#include "core/pathbytes.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QStringList ArgumentsFromBytes(int argc, const char* const argv[])
{
    QStringList args;
    // With argc 0 the count would be -1, hence the floor.
    args.reserve(std::max(argc - 1, 0));
    for (int i = 1; i < argc; ++i)
        args.append(PathFromBytes(argv[i]));
    return args;
}

namespace {

/** True when arg is an option of options that takes its value from the next argument. */
bool TakesNextValue(const QString& arg, std::span<const CommandOption> options)
{
    return std::any_of(options.begin(), options.end(), [&arg](const CommandOption& option) {
        // The whole argument must match, so "--out=DIR" does not swallow the argument after it.
        return option.value && arg == QLatin1StringView(option.name);
    });
}

} // namespace

StandardAsk FindStandardAsk(const QStringList& args, std::span<const CommandOption> options)
{
    bool version = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == u"--"_s)
            break;
        if (arg == u"--help"_s || arg == u"-h"_s)
            return StandardAsk::Help;
        // Remembered rather than returned, so that "--version --help" still gives Help.
        if (arg == u"--version"_s)
            version = true;
        else if (TakesNextValue(arg, options))
            ++i; // its value, whatever it reads
    }
    return version ? StandardAsk::Version : StandardAsk::None;
}

QString OptionLines(std::span<const CommandOption> options)
{
    auto shown = [](const CommandOption& option) {
        QString text = QLatin1StringView(option.name);
        if (option.value)
            text += u' ' + QLatin1StringView(option.value);
        return text;
    };
    qsizetype width = 0;
    for (const CommandOption& option : options)
        width = std::max(width, shown(option).size());
    QString lines;
    for (const CommandOption& option : options)
        lines += u"  "_s + shown(option).leftJustified(width + 2) + QString::fromUtf8(option.help)
                 + u'\n';
    return lines;
}
