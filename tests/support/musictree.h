#pragma once

// Folders of song files for tests: the files are empty unless a test writes them.

#include "support/testfiles.h"

#include <QDir>
#include <QStringList>

/** Empty song files in folder (made as needed); their full paths. */
inline QStringList makeSongs(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (const QString& name : names) {
        paths << folder + u'/' + name;
        touch(paths.last());
    }
    return paths;
}

/**
 * count empty songs in folder named by pattern with the number in place of
 * %1, filled with zeros to width digits: "song 0000.mp3", "song 0001.mp3", ...
 */
inline QStringList numberedSongs(const QString& folder, int count,
                                 const QString& pattern = QStringLiteral("song %1.mp3"), int width = 4)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << pattern.arg(i, width, 10, QChar(u'0'));
    return makeSongs(folder, names);
}

/**
 * Songs in two levels under root: two match "qu+bo" (one in a sub-folder),
 * two do not.
 */
inline void makeQueenSongs(const QString& root)
{
    makeSongs(root + QStringLiteral("/Queen"),
              {QStringLiteral("Queen - Bohemian Rhapsody.MP3"), QStringLiteral("Queen.mp3")});
    makeSongs(root + QStringLiteral("/Queen/Live"), {QStringLiteral("Bohemian (queen live).mp3")});
    makeSongs(root + QStringLiteral("/Other"), {QStringLiteral("Abba.mp3")});
}
