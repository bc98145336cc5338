#pragma once

#include <QString>

struct AppState;

/** What the main window's folder label shows when no folders are set. */
inline constexpr const char* kNoFolderPathText = "No folder path currently set";
/** What it shows while the whole computer is searched. */
inline constexpr const char* kWholeComputerText = "Whole Computer";

/**
 * The folder list as the OK button stores it: one final "*" and then one
 * leading "*" dropped. Nothing else changes; on Windows the list is also
 * upper-cased (names there ignore letter case; here they do not).
 */
QString NormaliseFolderList(const QString& typed);

/** The list with a folder picked in the browser put in front of it. */
QString AddBrowsedFolder(const QString& list, const QString& picked);

/**
 * Takes over the dialog's choices: FolderList from the typed list
 * (normalised) and IncludeSubFolders "Yes"/"No", both written to Settings.ini.
 * False when either could not be written; the choices hold for this run.
 */
[[nodiscard]] bool SaveFolderSettings(AppState& state, const QString& typedList, bool includeSubFolders);

/** IncludeSubFldrs as it holds for this run, or "Yes" when empty; becomes state.IncludeSubFolders. */
QString ReloadIncludeSubFolders(AppState& state);
