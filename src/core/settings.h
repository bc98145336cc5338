#pragma once

#include <QString>

struct AppState;

/** What loading the settings found that the main window shows. */
struct LoadedSettings {
    bool fileExisted = false;
    /** The text for the search box: LastSearch when RememberLast is "1", else empty. */
    QString searchBoxText;
};

/**
 * Fills the in-memory settings of state from Settings.ini in its data folder,
 * with the start-up defaults (TrackInfo "0", IncludeSubFldrs "Yes",
 * AutoPlayAll "False", StretchBG "0"). Without a Settings.ini every setting
 * stays empty for this run and the file is created holding only an empty
 * AutoPlayAll; when it cannot be created the program carries on in memory.
 */
LoadedSettings LoadSettingsAtStartUp(AppState& state);
