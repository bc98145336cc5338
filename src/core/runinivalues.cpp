/*
 * Lays a map of unwritten settings over the INI files: a failed write adds an entry, reads look
 * there first, and a successful write removes it.
 */
#include "core/runinivalues.h"

#include "core/appstate.h"
#include "core/inifile.h"

#include <QDir>

namespace {

QString runKey(const QString& file, const QString& section, const QString& key)
{
    // Lower case because INI names ignore it; cleanPath lets "a//b.ini" and "a/b.ini" share an
    // entry.
    return QDir::cleanPath(file) + u'\n' + section.toLower() + u'\n' + key.toLower();
}

} // namespace

QString ReadIniValueForRun(const AppState& state, const QString& file, const QString& section,
                           const QString& key)
{
    const auto kept = state.UnsavedIniValues.constFind(runKey(file, section, key));
    if (kept != state.UnsavedIniValues.cend())
        return kept->trimmed();
    return ReadIniValue(file, section, key);
}

bool WriteIniValueForRun(AppState& state, const QString& file, const QString& section,
                         const QString& key, const QString& value)
{
    QString written = value;
    // written is not const, so this picks the overload that replaces line breaks in it.
    const bool ok = WriteIniValue(file, section, key, written);
    if (ok)
        state.UnsavedIniValues.remove(runKey(file, section, key));
    else
        state.UnsavedIniValues.insert(runKey(file, section, key), written);
    return ok;
}
