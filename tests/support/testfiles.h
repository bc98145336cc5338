#pragma once

// Small helpers that make files for tests.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

/** Creates an empty file (or leaves an existing one). */
inline void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::Append), qPrintable(path));
}

/** Creates an empty file and the folders on its way (or leaves an existing file). */
inline void touchPath(const QString& path)
{
    QVERIFY2(QDir().mkpath(QFileInfo(path).path()), qPrintable(path));
    touch(path);
}

/** Writes data as the whole file; the test fails when it cannot. */
inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

/** Makes a folder named by its bytes (QDir would re-encode the name). */
inline bool makeFolderByBytes(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0700) == 0;
}

/** Makes a file named by its bytes holding data (QFile would re-encode the name); false when it cannot. */
inline bool makeFileByBytes(const QByteArray& path, const QByteArray& data = {})
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    ::close(fd);
    return ok;
}

/**
 * Removes a folder and everything in it by the names' bytes. QTemporaryDir
 * removes by decoded names and leaves behind names that are not UTF-8.
 */
inline void removeTreeByBytes(const QByteArray& folder)
{
    ::nftw(folder.constData(),
           [](const char* path, const struct stat*, int, struct FTW*) { std::remove(path); return 0; },
           16, FTW_DEPTH | FTW_PHYS);
}
#endif
