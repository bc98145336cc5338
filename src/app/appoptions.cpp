/*
 * Answers the help and version questions from the raw arguments, before main builds QApplication.
 * One option table serves both the search through the arguments and the option list in the help
 * text, so an entry added there reaches both. The answer is built as a QString and written out as
 * UTF-8 through C stdio.
 */
#include "app/appoptions.h"

#include "core/commandline.h"
#include "core/version.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Qt's own options that take a value: their values are never read as ours.
constexpr CommandOption kOptions[] = {
    kHelpOption,
    kVersionOption,
    {"-platform", "NAME", "Qt: the window system plug-in (xcb, wayland, ...)."},
    {"-style", "NAME", "Qt: the widget style."},
    {"-stylesheet", "FILE", "Qt: a style sheet for every window."},
    {"-display", "DISPLAY", "Qt: the X display to open."},
    {"-session", "ID", "Qt: the session to restore."},
};

QString Usage()
{
    // Adjacent literals join into one UTF-16 string before the _s suffix applies, so only the
    // first piece needs the u prefix.
    return u"Usage: songhound [--help | --version]\n"
           "\n"
           "Songhound finds MP3 songs by a piece of their names under the folders you set,\n"
           "lists them and hands them to your own music player; it keeps favourites,\n"
           "edits ID3v1 tags, writes song lists and lives in the system tray. A second\n"
           "start shows the running program's window. songhound-cli does the same work\n"
           "in a terminal.\n"
           "\n"
           "Options:\n"_s
           + OptionLines(kOptions)
           + u"\n"
             "Environment:\n"
             "  SONGHOUND_HOME  the data folder (default: $XDG_DATA_HOME/Songhound, that is\n"
             "                  ~/.local/share/Songhound)\n"_s;
}

void Print(const QString& text)
{
    // Held in a named variable so that the bytes outlive the pointer passed to fwrite.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// An optional holding 0 still tests as true, so main returns at once after an answer; only nullopt
// lets the start go on.
std::optional<int> AnswerStandardOptions(int argc, const char* const argv[])
{
    switch (FindStandardAsk(ArgumentsFromBytes(argc, argv), kOptions)) {
    case StandardAsk::Help:
        Print(Usage());
        return 0;
    case StandardAsk::Version:
        Print(u"songhound "_s + VersionText() + u'\n');
        return 0;
    case StandardAsk::None:
        break;
    }
    return std::nullopt;
}
