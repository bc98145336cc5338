#include "appearance/customsettings.h"

#include "appearance/customkeys.h"
#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/inifile.h"

using namespace Qt::StringLiterals;

namespace CustomSettings {

namespace {

QString customFile(const AppState& state)
{
    return state.DataFile(QString::fromLatin1(DataFiles::kCustom));
}

bool isOn(const QString& file, QLatin1StringView key)
{
    return !ReadIniValue(file, CustomKeys::kSection, key).isEmpty();
}

void writeFlag(const QString& file, QLatin1StringView key, bool on)
{
    WriteIniValue(file, CustomKeys::kSection, key, on ? u"1"_s : QString());
}

} // namespace

Checks ReadChecks(const AppState& state)
{
    const QString file = customFile(state);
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

void SaveCustomSettings(const AppState& state, const Checks& checks)
{
    const QString file = customFile(state);
    writeFlag(file, CustomKeys::kPlayFavButtonVis, checks.showFav);
    writeFlag(file, CustomKeys::kEditFavButtonVis, checks.showEdit);
    writeFlag(file, CustomKeys::kPlayallButtonVis, checks.showPlayAll);
    writeFlag(file, CustomKeys::kFoldersVis, checks.folders);
    writeFlag(file, CustomKeys::kLabelsVis, checks.labels);
    writeFlag(file, CustomKeys::kHoundImage, checks.icons);
    writeFlag(file, CustomKeys::kMagnifyGlasses, checks.icons);
    writeFlag(file, CustomKeys::kTitleVis, checks.title);
}

void StoreColor(const AppState& state, QLatin1StringView key, SchemeColor color)
{
    WriteIniValue(customFile(state), CustomKeys::kSection, key, ColorToHexDigits(color));
}

} // namespace CustomSettings
