#pragma once

struct AppState;

/** The on/off settings of the Options dialog. */
namespace Options {

struct Checks {
    bool trackInfo = false;       // chkTrackInfo: TrackInfoOption
    bool lastSearch = false;      // chkLastSearch: RememberLastOption
    bool randFav = false;         // chkRandFav: RandomFavOption
    bool backGrndStretch = false; // chkBackGrndStretch: StretchBGOption
    bool rememberFolders = true;  // chkRememberFolders: RememberFoldersOption
    bool foldAccents = true;      // chkFoldAccents: FoldAccentsOption
    bool matchFolders = false;    // chkMatchFolders: MatchFoldersOption
};

/**
 * The boxes as the dialog opens, from the values in memory: track info ticked
 * for anything but "0" (empty included), remember folders and ignore accents
 * unless "0", the others only for exactly "1".
 */
Checks LoadChecks(const AppState& state);

/**
 * OK: sets the seven values in memory to "1" or "0" and writes them, in this
 * order: RememberLast, RandomFav (section Settings), TrackInfo (MusicSearch),
 * StretchBG, RememberFolders, FoldAccents, MatchFolders (Settings). The caller then closes the dialog and applies the scheme.
 * False when a value could not be written (the values in memory are set anyway).
 */
[[nodiscard]] bool SaveChecks(AppState& state, const Checks& checks);

} // namespace Options
