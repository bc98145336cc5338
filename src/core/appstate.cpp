/*
 * Builds data file paths from the DataFolder held in the state.
 */
#include "core/appstate.h"

#include "core/datafolder.h"

QString AppState::DataFile(const QString& name) const
{
    return DataFilePath(DataFolder, name);
}

QString AppState::SettingsFile() const
{
    return DataFile(QString::fromLatin1(DataFiles::kSettings));
}
