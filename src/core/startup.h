#pragma once

#include <QString>

struct AppState;

// Steps of start-up and shut-down that need no window.

/** Name of the per-user marker file in the data folder: the welcome was shown. */
inline constexpr const char* kFirstRunMarkerName = ".welcomed";

/** True when the welcome message has been shown to this user before. */
bool FirstRunMarkerPresent(const AppState& state);
/** Records that the welcome was shown. False when the data folder cannot be written. */
bool SetFirstRunMarker(const AppState& state);

/** The welcome message's text (CR LF line breaks). */
QString WelcomeText();

/** StartTray of section Settings ("1": start with only the tray icon). */
QString ReadStartTray(const AppState& state);
/** Writes StartTray ("1"/"0"); false when it could not be written. */
bool WriteStartTray(const AppState& state, bool startInTray);

/** Writes text as LastSearch of section Settings (after every search attempt). */
void WriteLastSearch(const AppState& state, const QString& text);

/**
 * Shut-down: clears what the run kept (folder list, sub-folder choice, whole
 * computer, search text and terms, results, song lists, the remembered Results
 * placement) and then writes AutoPlayAllFlag as AutoPlayAll, unless the
 * settings were never loaded in this run. AutoPlayAllFlag itself is kept.
 */
void ClearRunStateAndSaveAutoPlay(AppState& state);
