/*
 * Connects the core's interfaces to the real system: pauses put the thread to sleep, the desktop
 * folder comes from the standard locations, and drives are the mounted volumes. IsPseudoFileSystem
 * filters that volume list by file system type.
 */
#include "core/coreseams.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>

void SleepPauses::Pause(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

QString StandardDesktop::DesktopFolder()
{
    const QString home = QDir::homePath();
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Home is returned as it is; only a separate desktop folder is created.
    if (desktop.isEmpty() || desktop == home)
        return home;
    if (!QDir().mkpath(desktop))
        return home;
    return QDir::cleanPath(desktop);
}

bool IsPseudoFileSystem(const QByteArray& type)
{
    static const QByteArrayList pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "binfmt_misc", "autofs", "bpf", "efivarfs", "rpc_pipefs", "nsfs", "overlay-internal",
        "ramfs", "squashfs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "nfsd"};
    // Matches the whole type name with its letter case, so "fuse.portal" is left out but
    // "fuse.sshfs" stays.
    return pseudo.contains(type);
}

QStringList MountedDrives::Drives()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || IsPseudoFileSystem(volume.fileSystemType()))
            continue;
        const QString root = volume.rootPath();
        // Several volumes can report one root path; it is listed once, at its first place.
        if (!roots.contains(root))
            roots.append(root);
    }
    return roots;
}
