#pragma once

#include <QLatin1StringView>

// Sections and keys of Settings.ini, each next to the section it lives in.
namespace SettingsKeys {

namespace MusicSearch {
inline constexpr QLatin1StringView kSection{"MusicSearch"};
inline constexpr QLatin1StringView kSearchFolder{"SearchFolder"};   // folders joined by "*"
inline constexpr QLatin1StringView kIncludeSubFldrs{"IncludeSubFldrs"}; // "Yes"/"No"
inline constexpr QLatin1StringView kTrackInfo{"TrackInfo"};         // "1"/"0"
inline constexpr QLatin1StringView kAutoPlayAll{"AutoPlayAll"};     // "True"/"False"
} // namespace MusicSearch

namespace Settings {
inline constexpr QLatin1StringView kSection{"Settings"};
inline constexpr QLatin1StringView kRandomFav{"RandomFav"};       // "1"/"0"
inline constexpr QLatin1StringView kRememberLast{"RememberLast"}; // "1"/"0"
inline constexpr QLatin1StringView kLastSearch{"LastSearch"};     // the search text
inline constexpr QLatin1StringView kStretchBG{"StretchBG"};       // "1"/"0"
inline constexpr QLatin1StringView kStartTray{"StartTray"};       // "1"/"0"
inline constexpr QLatin1StringView kRememberFolders{"RememberFolders"}; // "1"/"0" (missing: "1")
inline constexpr QLatin1StringView kFoldAccents{"FoldAccents"};   // "1"/"0" (missing: "1")
inline constexpr QLatin1StringView kMatchFolders{"MatchFolders"}; // "1"/"0" (missing: "0")
} // namespace Settings

namespace Scheme {
inline constexpr QLatin1StringView kSection{"Scheme"};
inline constexpr QLatin1StringView kOptx{"optx"}; // colour scheme number
} // namespace Scheme

namespace BrowseDef {
inline constexpr QLatin1StringView kSection{"BrowseDef"};
inline constexpr QLatin1StringView kLastBrowseDrive{"LastBrowseDrive"};
inline constexpr QLatin1StringView kLastBrowseFolder{"LastBrowseFolder"};
} // namespace BrowseDef

} // namespace SettingsKeys
