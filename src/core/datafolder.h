#pragma once

#include <QString>

/**
 * The program's data folder, with a final separator: $SONGHOUND_HOME when set,
 * else <user data folder>/Songhound/ ($XDG_DATA_HOME or ~/.local/share on
 * Linux). On Windows the program's own drive + "Songhound\", as it always was.
 */
QString DefaultDataFolder();

/** Creates folder when missing. False when it is not there afterwards. */
bool EnsureDataFolder(const QString& folder);

/** True when a file can be created in folder (the program still runs when not). */
bool IsFolderWritable(const QString& folder);

/**
 * Path of the data file name in dataFolder. The file's name matches without
 * regard to letter case: when a file differing from name only in case exists
 * there, its path is given; otherwise dataFolder + name.
 */
QString DataFilePath(const QString& dataFolder, const QString& name);

/** Canonical names of the data files. */
namespace DataFiles {
inline constexpr auto kSettings = "Settings.ini";
inline constexpr auto kCustom = "Custom.ini";
inline constexpr auto kFavorites = "PlayList1.m3u";
inline constexpr auto kFavoritesRandom = "Playlist1r.m3u";
inline constexpr auto kResultsPlaylist = "snghdpl.m3u";
inline constexpr auto kResultsRandomPlaylist = "snghdrpl.m3u";
} // namespace DataFiles
