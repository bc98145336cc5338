/*
 * Writes a fixed starter INI file with one [Settings] section, at the path that CustomIniFile
 * gives for the state.
 */
#include "appearance/customini.h"

#include "appearance/customkeys.h"
#include "core/appstate.h"
#include "core/savefile.h"

#include <QStringList>

using namespace Qt::StringLiterals;

bool WriteDefaultCustomIni(const AppState& state, QString* error)
{
    // Built once, on the first call; keys without a preset still get a line, with nothing after
    // the "=".
    static const QStringList kLines = {
        u"[Settings]"_s,          u"Background="_s,         u"TitleVis="_s,
        u"Songhound=ffffff"_s,    u"HoundImage="_s,         u"Underline="_s,
        u"LabelsVis="_s,          u"LabelsColor=ffffff"_s,  u"FoldersVis=1"_s,
        u"FoldersColor=ff0080"_s, u"Searching...=ffffff"_s, u"SearchProgress="_s,
        u"CountResults=ffffff"_s, u"ButtonsColor=00ff00"_s, u"PlayFavButtonVis=1"_s,
        u"EditFavButtonVis=1"_s,  u"PlayallButtonVis=1"_s,  u"Variable1="_s,
        u"Variable2="_s,          u"Variable3="_s,          u"Variable4="_s,
    };
    // The result is returned unchanged and error is passed on unchecked, even when null.
    return WriteFileAtomically(CustomIniFile(state),
                               JoinLinesCrLf(kLines), error);
}
