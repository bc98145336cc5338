/*
 * Turns text settings into yes/no answers by exact, case-sensitive comparison. Some tests accept
 * just the "on" word, others anything but the "off" word, so the two kinds disagree on unexpected
 * text. ReadSettingsFlags gathers answers from AppState into one struct.
 */
#include "core/settingsflags.h"

#include "core/appstate.h"

bool WalksSubFolders(const QString& includeSubFolders)
{
    return includeSubFolders == u"Yes";
}

bool WalksWholeComputer(const QString& wholePCSearch)
{
    return wholePCSearch == u"True";
}

bool OptionOn(const QString& option)
{
    return option == u"1";
}

bool OptionNotOff(const QString& option)
{
    return option != u"0";
}

bool RemembersFolders(const QString& rememberFolders)
{
    return OptionNotOff(rememberFolders);
}

bool TrackInfoTicked(const QString& trackInfo)
{
    return trackInfo != u"0";
}

bool AutoPlaysResults(const QString& autoPlayAll)
{
    return autoPlayAll == u"True";
}

// Empty counts as off, other text except "False" as on: "Yes" gives true here but false in
// AutoPlaysResults.
bool ShowsAutoPlayOn(const QString& autoPlayAll)
{
    return !autoPlayAll.isEmpty() && autoPlayAll != u"False";
}

SettingsFlags ReadSettingsFlags(const AppState& state)
{
    SettingsFlags flags;
    flags.subFolders = WalksSubFolders(state.IncludeSubFolders);
    flags.wholeComputer = WalksWholeComputer(state.WholePCSearch);
    // An empty or "2" option gives false here, though TrackInfoTicked gives true for both.
    flags.trackInfo = OptionOn(state.TrackInfoOption);
    flags.randomFav = OptionOn(state.RandomFavOption);
    flags.rememberLast = OptionOn(state.RememberLastOption);
    flags.stretchBG = OptionOn(state.StretchBGOption);
    flags.autoPlayResults = AutoPlaysResults(state.AutoPlayAllFlag);
    flags.autoPlayShownOn = ShowsAutoPlayOn(state.AutoPlayAllFlag);
    return flags;
}

// Empty gives true here but false in WalksWholeComputer.
bool WholeComputerTickedOnCancel(const QString& wholePCSearch)
{
    return wholePCSearch != u"False";
}
