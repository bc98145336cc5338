#pragma once

// The small real MP3 files kept with the tests.

#include "core/savefile.h"

#include <QByteArray>
#include <QString>

/** The path of a fixture song (a name under tests/fixtures/mp3). */
inline QString fixture(const QString& name)
{
    return QStringLiteral(SH_FIXTURES "/mp3/") + name;
}

/** The folder of the fixture songs. */
inline QString fixtureFolder()
{
    return QStringLiteral(SH_FIXTURES "/mp3");
}

/** The bytes of a fixture song; empty when it cannot be read. */
inline QByteArray fixtureBytes(const QString& name)
{
    return ReadWholeFile(fixture(name));
}
