/*
 * Keeps the "*"-separated folder list and the sub-folder choice in step between AppState and the
 * settings file. A picked folder joins the list as plain text, and the star trimming happens only
 * on saving.
 */
#include "search/foldersettings.h"

#include "core/appstate.h"
#include "core/inifile.h"
#include "core/runinivalues.h"
#include "core/settingskeys.h"

using namespace Qt::StringLiterals;
namespace K = SettingsKeys;

QString NormaliseFolderList(const QString& typed)
{
    QString list = typed;
    if (list.endsWith(u'*'))
        list.chop(1);
    if (list.startsWith(u'*'))
        list.remove(0, 1);
#ifdef Q_OS_WIN
    list = list.toUpper();
#endif
    return list;
}

QString AddBrowsedFolder(const QString& list, const QString& picked)
{
    if (picked.isEmpty())
        return list;
    if (list.isEmpty())
        return picked;
    return picked + u'*' + list;
}

bool SaveFolderSettings(AppState& state, const QString& typedList, bool includeSubFolders)
{
    state.FolderList = NormaliseFolderList(typedList);
    const QString file = state.SettingsFile();
    bool ok = WriteIniValue(file, K::MusicSearch::kSection, K::MusicSearch::kSearchFolder,
                            state.FolderList);
    state.IncludeSubFolders = includeSubFolders ? u"Yes"_s : u"No"_s;
    // The write stands left of && so that it still runs when the first one failed.
    ok = WriteIniValueForRun(state, file, K::MusicSearch::kSection, K::MusicSearch::kIncludeSubFldrs,
                             state.IncludeSubFolders)
         && ok;
    return ok;
}

QString ReloadIncludeSubFolders(AppState& state)
{
    const QString stored = ReadIniValueForRun(state, state.SettingsFile(), K::MusicSearch::kSection,
                                        K::MusicSearch::kIncludeSubFldrs);
    // Any non-empty stored text is taken unchanged, not just "Yes" or "No".
    state.IncludeSubFolders = stored.isEmpty() ? u"Yes"_s : stored;
    return state.IncludeSubFolders;
}
