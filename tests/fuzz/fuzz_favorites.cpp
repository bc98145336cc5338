// The favourites file reader over any bytes, and appending a song to any
// favourites file: the reader gives the non-empty lines in order, without
// line-end characters; appending keeps every song that was there, in order,
// adds the new one last and writes UTF-8 lines ended by CR LF.
//
// Input: the path to append NUL the favourites file's contents.

#include "core/appstate.h"
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "fuzzinput.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> f = SplitFuzzInput(data, size, 2);
    const QString song = QString::fromUtf8(f[0]);
    const QByteArray before = f[1];

    AppState state;
    state.DataFolder = FuzzScratchFolder() + u'/';
    const QString file = FavoritesFilePath(state);
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(before) != before.size())
            __builtin_trap();
    }

    // The reader, against a plain split of the decoded text.
    const QStringList songs = ReadFavoriteLines(file);
    QStringList expected;
    QString current;
    const QString text = QString::fromUtf8(before);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            current += c;
            continue;
        }
        if (!current.isEmpty())
            expected.append(current);
        current.clear();
    }
    if (!current.isEmpty())
        expected.append(current);
    if (songs != expected)
        __builtin_trap();

    // A path holding a line break cannot be one line of the file: leave it out.
    if (song.isEmpty() || song.contains(u'\r') || song.contains(u'\n'))
        return 0;
    if (!AppendFavorite(state, song))
        __builtin_trap();
    const QByteArray after = ReadWholeFile(file);
    if (!after.endsWith("\r\n") || ReadFavoriteLines(file) != expected + QStringList{song})
        __builtin_trap();
    QByteArray joined;
    for (const QString& s : expected + QStringList{song})
        joined += s.toUtf8() + "\r\n";
    if (after != joined)
        __builtin_trap();
    return 0;
}
