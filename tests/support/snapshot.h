#pragma once

// What a folder holds, to show that nothing in it changed.

#include "core/savefile.h"

#include <QDir>
#include <QMap>

/** Every file of a folder (hidden ones too, not those of sub-folders) with its bytes. */
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, ReadWholeFile(dir.filePath(name)));
    return files;
}
