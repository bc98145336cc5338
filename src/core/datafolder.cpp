/*
 * Finds the data folder and the files in it. Paths are handled with '/' inside and turned into the
 * system's separators only on return.
 */
#include "core/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString DefaultDataFolder()
{
    QString folder = qEnvironmentVariable("SONGHOUND_HOME");
    if (folder.isEmpty()) {
#ifdef Q_OS_WIN
        // The first three characters are the drive, such as "C:/".
        folder = QCoreApplication::applicationDirPath().left(3) + QStringLiteral("Songhound");
#else
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                 + QStringLiteral("/Songhound");
#endif
    }
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath drops a final separator, except for a root such as "/", which must not get a
    // second one.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return QDir::toNativeSeparators(folder);
}

bool EnsureDataFolder(const QString& folder)
{
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

bool IsFolderWritable(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    // The probe file is removed again when the object goes out of scope.
    return probe.open();
}

QString DataFilePath(const QString& dataFolder, const QString& name)
{
    const QString exact = QDir(dataFolder).filePath(name);
    // The exact name wins over a file that differs in case, and saves reading the folder.
    if (QFileInfo::exists(exact))
        return QDir::toNativeSeparators(exact);
    QDirIterator it(dataFolder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return QDir::toNativeSeparators(it.filePath());
    }
    return QDir::toNativeSeparators(exact);
}
