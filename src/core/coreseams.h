#pragma once

#include "core/seams.h"

/** Real pauses: the calling thread sleeps. */
class SleepPauses final : public IPauses {
public:
    void Pause(int milliseconds) override;
};

/** Real desktop folder from the standard locations, created when missing; home as fall-back. */
class StandardDesktop final : public IDesktop {
public:
    QString DesktopFolder() override;
};

/** Real mounted volumes, without pseudo file systems (proc, sysfs, tmpfs, ...). */
class MountedDrives final : public IDrives {
public:
    QStringList Drives() override;
};

/** True for file system types that hold no user files (proc, sysfs, cgroup, ...). */
bool IsPseudoFileSystem(const QByteArray& type);
