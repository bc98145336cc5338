#pragma once

// Small file helpers for tests that build their input files.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

/** Writes data as the whole file at path; the test fails when it cannot. */
inline void WriteTestFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

/** The bytes of the file at path; empty when it cannot be read. */
inline QByteArray ReadTestFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
