/*
 * Keeps small pieces of state on disk between runs: an empty marker file, whose mere existence is
 * the record, and single values in the settings file. Shut-down empties the run's fields in memory
 * and then stores the auto-play text, which is why that field is left out of the clearing.
 */
#include "core/startup.h"

#include "core/appstate.h"
#include "core/inifile.h"
#include "core/savefile.h"
#include "core/settingskeys.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
namespace K = SettingsKeys;

namespace {
QString markerPath(const AppState& state)
{
    return QDir(state.DataFolder).filePath(QString::fromLatin1(kFirstRunMarkerName));
}
} // namespace

bool FirstRunMarkerPresent(const AppState& state)
{
    // Existence alone counts; the content is not looked at.
    return QFileInfo::exists(markerPath(state));
}

bool SetFirstRunMarker(const AppState& state)
{
    // An existing marker ends the test early, so nothing is written again and a data folder that
    // has since become read-only still gives true.
    return FirstRunMarkerPresent(state) || WriteFileAtomically(markerPath(state), QByteArray());
}

QString WelcomeText()
{
    return u"Welcome to the Songhound\r\n\r\n"
           u"Please select the Folders/Drives to search - from the Options menu.\r\n"
           u"You should only need to do this once.\r\n\r\n"
           u"Would you like to set the folders now ?"_s;
}

QString ReadStartTray(const AppState& state)
{
    return ReadIniValue(state.SettingsFile(), K::Settings::kSection, K::Settings::kStartTray);
}

bool WriteStartTray(const AppState& state, bool startInTray)
{
    return WriteIniValue(state.SettingsFile(), K::Settings::kSection, K::Settings::kStartTray,
                  startInTray ? u"1"_s : u"0"_s);
}

void WriteLastSearch(const AppState& state, const QString& text)
{
    // The result is dropped, so the caller does not learn of a failed write.
    WriteIniValue(state.SettingsFile(), K::Settings::kSection, K::Settings::kLastSearch, text);
}

void ClearRunStateAndSaveAutoPlay(AppState& state)
{
    state.FolderList.clear();
    state.IncludeSubFolders.clear();
    state.WholePCSearch.clear();
    state.SearchText.clear();
    state.FirstTerm.clear();
    state.SecondTerm.clear();
    state.ResultCount = 0;
    state.ResultPaths.clear();
    state.ListEntries.clear();
    state.ResultsTop = 0;
    state.ResultsLeft = 0;
    state.ResultsWidth = 0;
    state.ResultsHeight = 0;
    // A shut-down before the settings were loaded (during the welcome question)
    // must not blank the stored value with the empty in-memory one.
    if (!state.SettingsLoaded)
        return;
    // Comes after the clearing, so it can use only what was not cleared above, such as
    // AutoPlayAllFlag.
    WriteIniValue(state.SettingsFile(), K::MusicSearch::kSection, K::MusicSearch::kAutoPlayAll,
                  state.AutoPlayAllFlag);
}
