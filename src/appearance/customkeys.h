#pragma once

#include "core/appstate.h"
#include "core/datafolder.h"

#include <QLatin1StringView>

/**
 * Keys of Custom.ini, all in its one section. Flags are "1" for on and the
 * empty text for off; colours are hexadecimal digits without a prefix, red in
 * the low byte.
 */
namespace CustomKeys {
inline constexpr QLatin1StringView kSection{"Settings"};
inline constexpr QLatin1StringView kBackground{"Background"};      // full path of the picture
inline constexpr QLatin1StringView kTitleVis{"TitleVis"};          // flag: lblTitle
inline constexpr QLatin1StringView kHoundImage{"HoundImage"};      // flag: imgHound, Image2, Image3
inline constexpr QLatin1StringView kMagnifyGlasses{"MagnifyGlasses"}; // copy of HoundImage, unused
inline constexpr QLatin1StringView kLabelsVis{"LabelsVis"};        // flag: lblFav, lblAuto, lblEnter
inline constexpr QLatin1StringView kLabelsColor{"LabelsColor"};    // colour of the labels
inline constexpr QLatin1StringView kFoldersVis{"FoldersVis"};      // exactly "1": folder labels shown
inline constexpr QLatin1StringView kButtonsColor{"ButtonsColor"};  // back colour of the picture buttons
inline constexpr QLatin1StringView kPlayFavButtonVis{"PlayFavButtonVis"}; // flag: picPlayFav
inline constexpr QLatin1StringView kEditFavButtonVis{"EditFavButtonVis"}; // flag: picEditFav
inline constexpr QLatin1StringView kPlayallButtonVis{"PlayallButtonVis"}; // flag: the Auto-Play pair
inline constexpr QLatin1StringView kSearchTextTop{"SearchTextTop"}; // "2180" low, else high
} // namespace CustomKeys

/** Path of Custom.ini in the data folder. */
inline QString CustomIniFile(const AppState& state)
{
    return state.DataFile(QString::fromLatin1(DataFiles::kCustom));
}
