/*
 * Translates between the option texts kept in AppState and the plain booleans of the Options
 * dialog. Loading reads memory alone and never opens the settings file. Saving puts each box's
 * text into AppState first and then writes that same text to the file, one value at a time.
 */
#include "appearance/options.h"

#include "core/appstate.h"
#include "core/inifile.h"
#include "core/settingsflags.h"
#include "core/settingskeys.h"

using namespace Qt::StringLiterals;

namespace Options {

Checks LoadChecks(const AppState& state)
{
    Checks checks;
    checks.trackInfo = TrackInfoTicked(state.TrackInfoOption);
    checks.lastSearch = OptionOn(state.RememberLastOption);
    checks.randFav = OptionOn(state.RandomFavOption);
    checks.backGrndStretch = OptionOn(state.StretchBGOption);
    checks.rememberFolders = RemembersFolders(state.RememberFoldersOption);
    checks.foldAccents = OptionNotOff(state.FoldAccentsOption);
    checks.matchFolders = OptionOn(state.MatchFoldersOption);
    return checks;
}

bool SaveChecks(AppState& state, const Checks& checks)
{
    namespace K = SettingsKeys;
    const QString file = state.SettingsFile();
    // Both states get an explicit text, so a value that was empty before is settled by the first
    // OK: an empty TrackInfoOption loads as ticked and is then stored as "1".
    const auto flag = [](bool on) { return on ? u"1"_s : u"0"_s; };

    state.RememberLastOption = flag(checks.lastSearch);
    bool ok = WriteIniValue(file, K::Settings::kSection, K::Settings::kRememberLast,
                            state.RememberLastOption);
    state.RandomFavOption = flag(checks.randFav);
    // The write stands left of && so that it runs even after an earlier failure; with ok in front,
    // one failed write would skip the ones after it. When RememberLast alone fails, the other six
    // are still written and the result is false.
    ok = WriteIniValue(file, K::Settings::kSection, K::Settings::kRandomFav, state.RandomFavOption)
         && ok;
    state.TrackInfoOption = flag(checks.trackInfo);
    ok = WriteIniValue(file, K::MusicSearch::kSection, K::MusicSearch::kTrackInfo,
                       state.TrackInfoOption)
         && ok;
    state.StretchBGOption = flag(checks.backGrndStretch);
    ok = WriteIniValue(file, K::Settings::kSection, K::Settings::kStretchBG, state.StretchBGOption)
         && ok;
    state.RememberFoldersOption = flag(checks.rememberFolders);
    ok = WriteIniValue(file, K::Settings::kSection, K::Settings::kRememberFolders,
                       state.RememberFoldersOption)
         && ok;
    state.FoldAccentsOption = flag(checks.foldAccents);
    ok = WriteIniValue(file, K::Settings::kSection, K::Settings::kFoldAccents, state.FoldAccentsOption)
         && ok;
    state.MatchFoldersOption = flag(checks.matchFolders);
    ok = WriteIniValue(file, K::Settings::kSection, K::Settings::kMatchFolders, state.MatchFoldersOption)
         && ok;
    return ok;
}

} // namespace Options
