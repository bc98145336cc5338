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
#include <ftw.h>
#include <cstdio>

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
