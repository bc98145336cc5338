#pragma once

// Small helpers that make files for tests.

#include <QFile>
#include <QtTest>

/** Creates an empty file (or leaves an existing one). */
inline void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::Append), qPrintable(path));
}

/** Writes data as the whole file; the test fails when it cannot. */
inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}
