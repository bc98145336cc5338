// The favourites file readers over any bytes, and appending a song to any
// favourites file: the readers give the non-empty lines in order, without
// line-end characters (as text, and as rows that keep each line's bytes);
// saving the rows gives those lines back byte for byte; appending keeps every
// line that was there byte for byte, in order, and adds the new song last,
// every line ended by CR LF.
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

    // The non-empty lines, split the plain way at CR LF, LF and CR.
    QList<QByteArray> expected;
    QByteArray current;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const char c = before[i];
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        if (!current.isEmpty())
            expected.append(current);
        current.clear();
    }
    if (!current.isEmpty())
        expected.append(current);
    QByteArray joined;
    QStringList texts;
    for (const QByteArray& line : expected) {
        joined += line + "\r\n";
        texts.append(QString::fromUtf8(line));
    }

    if (ReadFavoriteLines(file) != texts)
        __builtin_trap();
    const QList<FavoriteRow> rows = ReadFavoriteRows(file);
    if (rows.size() != expected.size())
        __builtin_trap();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].Line != expected[i])
            __builtin_trap();
    }
    if (FavoritesFileContent(rows) != joined)
        __builtin_trap();

    // A path holding a line break cannot be one line of the file: leave it out.
    if (song.isEmpty() || song.contains(u'\r') || song.contains(u'\n'))
        return 0;
    if (!AppendFavorite(state, song))
        __builtin_trap();
    if (ReadWholeFile(file) != joined + song.toUtf8() + "\r\n")
        __builtin_trap();
    return 0;
}
