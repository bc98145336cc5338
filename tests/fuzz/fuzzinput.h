#pragma once

// Cuts a fuzzer's input into fields at NUL bytes: "a\0b\0rest" gives a, b and
// rest (the last field keeps any further NUL bytes). Missing fields are empty.

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

inline QList<QByteArray> SplitFuzzInput(const uint8_t* data, size_t size, int fields)
{
    QList<QByteArray> out;
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype start = 0;
    for (int i = 0; i < fields - 1; ++i) {
        const qsizetype nul = all.indexOf('\0', start);
        if (nul < 0) {
            out.append(all.mid(start));
            start = all.size();
            continue;
        }
        out.append(all.mid(start, nul - start));
        start = nul + 1;
    }
    out.append(all.mid(start));
    return out;
}

/** A folder for the target's files: in memory (/dev/shm) where there is one, so fsync costs nothing. */
inline QString FuzzScratchFolder()
{
    struct Scratch {
        QString path;
        Scratch()
        {
            const QString shm = QStringLiteral("/dev/shm");
            const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
            path = base + QStringLiteral("/songhound-fuzz-") + QString::number(::getpid());
            QDir().mkpath(path);
        }
        ~Scratch() { QDir(path).removeRecursively(); }
    };
    static const Scratch scratch;
    return scratch.path;
}
