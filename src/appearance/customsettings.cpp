#include "appearance/customsettings.h"

#include "appearance/customkeys.h"
#include "core/appstate.h"
#include "core/inifile.h"

using namespace Qt::StringLiterals;

namespace CustomSettings {

namespace {

bool isOn(const QString& file, QLatin1StringView key)
{
    return !ReadIniValue(file, CustomKeys::kSection, key).isEmpty();
}

bool writeFlag(const QString& file, QLatin1StringView key, bool on)
{
    return WriteIniValue(file, CustomKeys::kSection, key, on ? u"1"_s : QString());
}

} // namespace

Checks ReadChecks(const AppState& state)
{
    const QString file = CustomIniFile(state);
    Checks checks;
    checks.showFav = isOn(file, CustomKeys::kPlayFavButtonVis);
    checks.showEdit = isOn(file, CustomKeys::kEditFavButtonVis);
    checks.folders = isOn(file, CustomKeys::kFoldersVis);
    checks.showPlayAll = isOn(file, CustomKeys::kPlayallButtonVis);
    checks.labels = isOn(file, CustomKeys::kLabelsVis);
    checks.title = isOn(file, CustomKeys::kTitleVis);
    checks.icons = isOn(file, CustomKeys::kHoundImage);
    return checks;
}

bool SaveCustomSettings(const AppState& state, const Checks& checks)
{
    const QString file = CustomIniFile(state);
    bool ok = writeFlag(file, CustomKeys::kPlayFavButtonVis, checks.showFav);
    ok = writeFlag(file, CustomKeys::kEditFavButtonVis, checks.showEdit) && ok;
    ok = writeFlag(file, CustomKeys::kPlayallButtonVis, checks.showPlayAll) && ok;
    ok = writeFlag(file, CustomKeys::kFoldersVis, checks.folders) && ok;
    ok = writeFlag(file, CustomKeys::kLabelsVis, checks.labels) && ok;
    ok = writeFlag(file, CustomKeys::kHoundImage, checks.icons) && ok;
    ok = writeFlag(file, CustomKeys::kMagnifyGlasses, checks.icons) && ok;
    ok = writeFlag(file, CustomKeys::kTitleVis, checks.title) && ok;
    return ok;
}

bool StoreColor(const AppState& state, QLatin1StringView key, SchemeColor color)
{
    return WriteIniValue(CustomIniFile(state), CustomKeys::kSection, key, ColorToHexDigits(color));
}

} // namespace CustomSettings
