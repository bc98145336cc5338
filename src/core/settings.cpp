/*
 * Fills the text settings in AppState from the ini file and returns what the window needs from
 * that read. Values stay text, and where a fallback is given, a missing key and an empty one both
 * end up as that fallback.
 */
#include "core/settings.h"

#include "core/appstate.h"
#include "core/inifile.h"
#include "core/settingskeys.h"

#include <QFileInfo>

namespace K = SettingsKeys;

namespace {
QString orDefault(const QString& value, const char* fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

LoadedSettings LoadSettingsAtStartUp(AppState& state)
{
    LoadedSettings loaded;
    state.SettingsLoaded = true;
    const QString file = state.SettingsFile();
    loaded.fileExisted = QFileInfo(file).isFile();
    // Returning here skips the fallbacks below, so options such as IncludeSubFolders keep whatever
    // state already held. The write's result is not looked at, so loading ends the same way if it
    // fails.
    if (!loaded.fileExisted) {
        state.FolderList.clear();
        WriteIniValue(file, K::MusicSearch::kSection, K::MusicSearch::kAutoPlayAll, QString());
        return loaded;
    }
    auto read = [&](QLatin1StringView section, QLatin1StringView key) {
        return ReadIniValue(file, section, key);
    };
    state.TrackInfoOption = orDefault(read(K::MusicSearch::kSection, K::MusicSearch::kTrackInfo), "0");
    // No fallback here or for RememberLast: a missing key leaves the option empty, and an empty
    // RememberLast fails the "1" test, so searchBoxText stays empty.
    state.RandomFavOption = read(K::Settings::kSection, K::Settings::kRandomFav);
    state.RememberLastOption = read(K::Settings::kSection, K::Settings::kRememberLast);
    if (state.RememberLastOption == u"1")
        loaded.searchBoxText = read(K::Settings::kSection, K::Settings::kLastSearch);
    state.FolderList = read(K::MusicSearch::kSection, K::MusicSearch::kSearchFolder);
    state.IncludeSubFolders =
        orDefault(read(K::MusicSearch::kSection, K::MusicSearch::kIncludeSubFldrs), "Yes");
    state.AutoPlayAllFlag =
        orDefault(read(K::MusicSearch::kSection, K::MusicSearch::kAutoPlayAll), "False");
    state.StretchBGOption = orDefault(read(K::Settings::kSection, K::Settings::kStretchBG), "0");
    state.RememberFoldersOption =
        orDefault(read(K::Settings::kSection, K::Settings::kRememberFolders), "1");
    state.FoldAccentsOption = orDefault(read(K::Settings::kSection, K::Settings::kFoldAccents), "1");
    state.MatchFoldersOption = orDefault(read(K::Settings::kSection, K::Settings::kMatchFolders), "0");
    return loaded;
}
