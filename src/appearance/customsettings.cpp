/*
 * Turns the check boxes of a dialog into flag texts in Custom.ini and back. Reading and writing go
 * through two small helpers, isOn and writeFlag, which fix the file and the section, so a caller
 * picks only the key. No values are kept here between calls.
 */
#include "appearance/customsettings.h"

#include "appearance/customkeys.h"
#include "core/appstate.h"
#include "core/runinivalues.h"

using namespace Qt::StringLiterals;

namespace CustomSettings {

namespace {

bool isOn(const AppState& state, QLatin1StringView key)
{
    // Any text counts as on, so "0" reads as ticked too; only an empty value reads as off.
    return !ReadIniValueForRun(state, CustomIniFile(state), CustomKeys::kSection, key).isEmpty();
}

bool writeFlag(AppState& state, QLatin1StringView key, bool on)
{
    // Off has to be the empty text: isOn would read a "0" as on.
    return WriteIniValueForRun(state, CustomIniFile(state), CustomKeys::kSection, key,
                               on ? u"1"_s : QString());
}

} // namespace

Checks ReadChecks(const AppState& state)
{
    Checks checks;
    checks.showFav = isOn(state, CustomKeys::kPlayFavButtonVis);
    checks.showEdit = isOn(state, CustomKeys::kEditFavButtonVis);
    checks.folders = isOn(state, CustomKeys::kFoldersVis);
    checks.showPlayAll = isOn(state, CustomKeys::kPlayallButtonVis);
    checks.labels = isOn(state, CustomKeys::kLabelsVis);
    checks.title = isOn(state, CustomKeys::kTitleVis);
    checks.icons = isOn(state, CustomKeys::kHoundImage);
    return checks;
}

bool SaveCustomSettings(AppState& state, const Checks& checks)
{
    bool ok = writeFlag(state, CustomKeys::kPlayFavButtonVis, checks.showFav);
    // The call stands left of && so that it runs even after a failed write; with ok first, the
    // remaining flags would be skipped.
    ok = writeFlag(state, CustomKeys::kEditFavButtonVis, checks.showEdit) && ok;
    ok = writeFlag(state, CustomKeys::kPlayallButtonVis, checks.showPlayAll) && ok;
    ok = writeFlag(state, CustomKeys::kFoldersVis, checks.folders) && ok;
    ok = writeFlag(state, CustomKeys::kLabelsVis, checks.labels) && ok;
    ok = writeFlag(state, CustomKeys::kHoundImage, checks.icons) && ok;
    // ReadChecks takes icons from HoundImage alone; this second write keeps the copy in step.
    ok = writeFlag(state, CustomKeys::kMagnifyGlasses, checks.icons) && ok;
    ok = writeFlag(state, CustomKeys::kTitleVis, checks.title) && ok;
    return ok;
}

bool StoreColor(AppState& state, QLatin1StringView key, SchemeColor color)
{
    return WriteIniValueForRun(state, CustomIniFile(state), CustomKeys::kSection, key,
                               ColorToHexDigits(color));
}

} // namespace CustomSettings
