// The favourites file readers over any bytes, and appending a song to any
// favourites file: the readers give the non-empty lines in order, without
// line-end characters (as text, and as rows that keep each line's bytes);
// saving the rows gives those lines back byte for byte (a full path that
// players would misread as the URL of the same bytes; all behind a byte-order
// mark when the first line begins with the bytes of one) and read again they
// name the same songs; appending keeps every
// line that was there, in order, and adds the new song last, every line ended
// by CR LF.
//
// Input: the path to append NUL the favourites file's contents.

#include "core/appstate.h"
#include "core/playlistline.h"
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
    // A byte-order mark at the start is no part of the first line.
    for (qsizetype i = before.startsWith("\xEF\xBB\xBF") ? 3 : 0; i < before.size(); ++i) {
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
    // Every line is kept; those beginning with "#" are directives, not songs.
    QByteArray joined;
    QStringList texts;
    QList<QByteArray> songs;
    for (const QByteArray& line : expected) {
        if (IsPlaylistDirective(line)) {
            joined += line + "\r\n";
            continue;
        }
        // A full path that players would misread is written back as its URL.
        const QByteArray safe = PlayerSafeLine(line);
        if (PathOfPlaylistLine(safe) != PathOfPlaylistLine(line))
            __builtin_trap();
        joined += safe + "\r\n";
        songs.append(line);
        texts.append(PathOfPlaylistLine(line));
    }

    if (ReadFavoriteLines(file) != texts)
        __builtin_trap();
    const QList<FavoriteRow> rows = ReadFavoriteRows(file);
    if (rows.size() != songs.size())
        __builtin_trap();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].Line != songs[i])
            __builtin_trap();
    }
    if (joined.startsWith("\xEF\xBB\xBF"))
        joined.prepend("\xEF\xBB\xBF");
    const FavoritesDocument document = ParseFavorites(before);
    if (FavoritesFileContent(document.Rows, document.Header, document.Tail) != joined)
        __builtin_trap();
    const QList<FavoriteRow> again = ParseFavorites(joined).Rows;
    if (again.size() != songs.size())
        __builtin_trap();
    for (qsizetype i = 0; i < again.size(); ++i) {
        if (again[i].FullPath() != texts[i])
            __builtin_trap();
    }

    // A path holding a line break is written as a file:// URL: still one line.
    // (A song goes before the lines that follow the last song, which stay last.)
    // The program appends full paths (a relative name with a line break is
    // written as the URL of the one in the current folder, and a first line
    // beginning with the bytes of a byte-order mark gets a mark before it:
    // tst_favorites tests both).
    if (!song.startsWith(u'/'))
        return 0;
    if (!AppendFavorite(state, song))
        __builtin_trap();
    QList<FavoriteRow> appended = document.Rows;
    appended.append(SplitFavoritePath(song));
    if (ReadWholeFile(file) != FavoritesFileContent(appended, document.Header, document.Tail))
        __builtin_trap();
    if (ReadFavoriteLines(file).constLast() != song)
        __builtin_trap();
    return 0;
}
