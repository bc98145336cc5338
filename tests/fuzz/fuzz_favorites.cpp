// The favourites file readers over any bytes, and appending a song to any
// favourites file: the readers give the non-empty lines in order, without
// line-end characters (as text, and as rows that keep each line's bytes);
// saving the rows gives those lines back byte for byte (behind a byte-order
// mark when the first begins with the bytes of one); appending keeps every
// line that was there byte for byte, in order, and adds the new song last,
// every line ended by CR LF.
//
// Input: the path to append NUL the favourites file's contents.

#include "core/appstate.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "fuzzinput.h"

#include <QDir>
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

    // The non-empty lines, split the plain way at CR LF, LF and CR, after a
    // UTF-8 byte-order mark at the start (which is no part of a line).
    QList<QByteArray> expected;
    QByteArray current;
    const qsizetype mark = before.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype i = mark; i < before.size(); ++i) {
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
        joined += line + "\r\n";
        if (IsPlaylistDirective(line))
            continue;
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
    // Saved, the lines come back byte for byte (a first line beginning with
    // the bytes of a byte-order mark has a mark put before it), and read
    // again they are the same songs.
    if (joined.startsWith("\xEF\xBB\xBF"))
        joined.prepend("\xEF\xBB\xBF");
    const FavoritesDocument document = ParseFavorites(before);
    if (FavoritesFileContent(document.Rows, document.Header, document.Tail) != joined)
        __builtin_trap();
    const QList<FavoriteRow> again = ParseFavorites(joined).Rows;
    if (again.size() != songs.size())
        __builtin_trap();
    for (qsizetype i = 0; i < again.size(); ++i) {
        if (again[i].Line != songs[i])
            __builtin_trap();
    }

    // A path holding a line break is written as a file:// URL: still one line.
    // (A song goes before the lines that follow the last song, which stay last.)
    if (song.isEmpty() || IsPlaylistDirective(PlaylistLineOf(song)) || song.startsWith(u"file://"))
        return 0;
    if (!AppendFavorite(state, song))
        __builtin_trap();
    QList<FavoriteRow> appended = document.Rows;
    appended.append(SplitFavoritePath(song));
    if (ReadWholeFile(file) != FavoritesFileContent(appended, document.Header, document.Tail))
        __builtin_trap();
    // A URL names an absolute path: a relative name holding a line break is
    // the one in the current folder.
    const bool asUrl = song.contains(u'\r') || song.contains(u'\n');
    const QString named = asUrl && !song.startsWith(u'/') ? QDir::currentPath() + u'/' + song : song;
    if (ReadFavoriteLines(file).constLast() != named)
        __builtin_trap();
    return 0;
}
