#pragma once

#include <QString>

struct AppState;

// The settings are kept as the texts they are stored as ("Yes"/"No",
// "True"/"False", "1"/"0"); these turn them into what they mean, once, in one
// place. Where two readers of one setting take its text differently (an
// empty or unexpected text), each reader has its own named rule.

/** IncludeSubFolders: searches and lists walk sub-folders only when it is exactly "Yes". */
bool WalksSubFolders(const QString& includeSubFolders);
/** WholePCSearch: every drive is walked only when it is exactly "True". */
bool WalksWholeComputer(const QString& wholePCSearch);
/** WholePCSearch as Set Folders' Cancel puts its box back: ticked unless exactly "False". */
bool WholeComputerTickedOnCancel(const QString& wholePCSearch);
/** A "1"/"0" option is on only when it is exactly "1" (RememberLast, RandomFav, StretchBG; TrackInfo for the Results window). */
bool OptionOn(const QString& option);
/** An option on by default ("1"/"0"): on unless it is exactly "0". */
bool OptionNotOff(const QString& option);
/** RememberFolders: the folder cache is on unless it is exactly "0" (on by default). */
bool RemembersFolders(const QString& rememberFolders);
/** TrackInfo as the Options window ticks it: anything but "0" (an empty setting too). */
bool TrackInfoTicked(const QString& trackInfo);
/** AutoPlayAll as the Results window takes it: it plays the first row only when it is exactly "True". */
bool AutoPlaysResults(const QString& autoPlayAll);
/** AutoPlayAll as the main window shows it: the "on" picture unless it is empty or exactly "False". */
bool ShowsAutoPlayOn(const QString& autoPlayAll);

/** The settings of state as typed values, read once (for a run that must not read state again). */
struct SettingsFlags {
    bool subFolders = false;
    bool wholeComputer = false;
    bool trackInfo = false;    // the Results window reads every row's details
    bool randomFav = false;
    bool rememberLast = false;
    bool stretchBG = false;
    bool autoPlayResults = false;
    bool autoPlayShownOn = false;
};
SettingsFlags ReadSettingsFlags(const AppState& state);
