/*
 * Uses the reported music location only when it is a folder on disk, and the home folder
 * otherwise.
 */
#include "core/userfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString MusicFolderToStart()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return music;
    return QDir::homePath();
}
