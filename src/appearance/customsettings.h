#pragma once

#include "appearance/schemecolor.h"

#include <QLatin1StringView>

struct AppState;

/** What the Customise dialog reads from and writes to Custom.ini. */
namespace CustomSettings {

/** The dialog's check boxes; each stands for a flag key of Custom.ini. */
struct Checks {
    bool showFav = false;     // chkShowFav: "PlayFavButtonVis"
    bool showEdit = false;    // chkShowEdit: "EditFavButtonVis"
    bool folders = false;     // chkFolders: "FoldersVis"
    bool showPlayAll = false; // chkShowPlayAll: "PlayallButtonVis"
    bool labels = false;      // chkLabels: "LabelsVis"
    bool title = false;       // chkTitle: "TitleVis"
    bool icons = false;       // chkIcons: "HoundImage" (and "MagnifyGlasses")
};

/** Each box ticked when its key holds any non-empty value ("yes" ticks "Show Folder Path"). */
Checks ReadChecks(const AppState& state);

/**
 * Writes the flags in the dialog's order: "PlayFavButtonVis",
 * "EditFavButtonVis", "PlayallButtonVis", "FoldersVis", "LabelsVis",
 * "HoundImage", "MagnifyGlasses", "TitleVis"; "1" when ticked, else empty.
 * False when a value could not be written (every value is still tried).
 */
[[nodiscard]] bool SaveCustomSettings(AppState& state, const Checks& checks);

/** Writes a colour to key ("LabelsColor" or "ButtonsColor") as upper-case hex digits. False on failure. */
[[nodiscard]] bool StoreColor(AppState& state, QLatin1StringView key, SchemeColor color);

} // namespace CustomSettings
