#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct AppState;
class IMessages;
class IShell;
class QObject;

// The favourites file PlayList1.m3u in the data folder: one song per line (its
// full path's bytes, or a file:// URL for a path that players would misread;
// see PlaylistLineOf), lines ended by CR LF. Readers accept CR LF, LF and CR and
// skip empty lines. Players may add an #EXTM3U header and directive or comment
// lines ("#..."): those are kept byte for byte with the song that follows them
// (or at the end of the file) and are never taken for songs. The order of the
// songs is the order of the favourites; the same song may stand on several lines.

/** Full path of the favourites file. */
QString FavoritesFilePath(const AppState& state);
/** Full path of the shuffled copy Playlist1r.m3u (rewritten at every shuffled play). */
QString FavoritesRandomFilePath(const AppState& state);

/** The songs of a playlist file (their paths), in order; empty when it is missing. */
QStringList ReadFavoriteLines(const QString& file);

/** Creates the favourites file empty when it is missing. False when it cannot be. */
bool EnsureFavoritesFile(const AppState& state, QString* error = nullptr);

/**
 * Appends path as the last line of the favourites file (created when missing;
 * blank lines it held are dropped). The file is replaced atomically; false with
 * a reason when it could not be read or written (nothing is changed then).
 */
[[nodiscard]] bool AppendFavorite(const AppState& state, const QString& path,
                                  QString* error = nullptr);

/** The same for many songs at once, in order: one rewrite of the file for all of them. */
[[nodiscard]] bool AppendFavorites(const AppState& state, const QStringList& paths,
                                   QString* error = nullptr);

/** Empties the favourites file (created with no lines). False with a reason on failure. */
[[nodiscard]] bool ClearFavoritesFile(const AppState& state, QString* error = nullptr);

/**
 * The undo of Clear Favorites, for the rest of the run. A clear that takes
 * songs away remembers the favourites as they were; a clear of no songs keeps
 * the one remembered before. Undo writes them back byte for byte, followed by
 * any songs added since the clear, so that nothing is lost either way.
 */
class FavoritesUndo {
public:
    /** Remembers the favourites before a clear (the file's bytes). */
    void Remember(const QByteArray& before);
    bool CanUndo() const { return !m_before.isNull(); }
    /**
     * Writes the remembered favourites back to the favourites file, followed by
     * the songs of now (the favourites at this moment), and forgets them. False
     * with a reason when the file cannot be written (they stay remembered).
     */
    [[nodiscard]] bool Undo(const AppState& state, const QByteArray& now, QString* error = nullptr);

private:
    QByteArray m_before; // null: nothing to undo
};

/**
 * Hands the favourites file to the player, or, when it holds no song, shows
 * the "Favorites" message. The file is created empty when missing.
 */
void PlayFavorites(const AppState& state, IShell& shell, IMessages& messages,
                   QObject* parent = nullptr);

/**
 * Writes the favourites in random order to Playlist1r.m3u (emptied also when
 * there are none) and hands it to the player, or shows the "Favorites"
 * message when there are no songs.
 */
void PlayFavoritesRandom(const AppState& state, IShell& shell, IMessages& messages,
                         QObject* parent = nullptr);

/** The "Favorites" message: there are no songs to play. */
void ShowNoFavoritesMessage(IMessages& messages, QObject* parent = nullptr);

// ---------------------------------------------------------------- rows
// While the Favorites window is open its rows are the working copy of the
// file: one row per non-empty line, in file order. A row shows the song's
// Title and Path, and keeps the line itself, so that saving the rows writes
// every song back under its real path, byte for byte.

/** One favourite as the Favorites window shows it. */
struct FavoriteRow {
    QString Title;   // the file name less its last four characters (".mp3")
    QString Path;    // the folder with its final separator; empty when the line cannot be split
    QByteArray Line; // the line of the favourites file that names the song, as stored
    QList<QByteArray> Lead; // the directive and comment lines just before it, as stored

    /** The song's real full path (from the line). */
    QString FullPath() const;

    bool operator==(const FavoriteRow&) const = default;
};

/** A favourites file taken apart: its #EXTM3U header, its songs, and the lines after the last song. */
struct FavoritesDocument {
    QList<QByteArray> Header;
    QList<FavoriteRow> Rows;
    QList<QByteArray> Tail;
};
/** The parts of a favourites file's content. */
FavoritesDocument ParseFavorites(const QByteArray& data);

/**
 * The row of one full path. The folder ends at the last separator before the
 * final character; Title is the name less its last four characters. A path
 * that cannot be split that way (no separator, or a name shorter than four
 * characters) gives a row that shows the whole path as its Title, with an
 * empty Path.
 */
FavoriteRow SplitFavoritePath(const QString& path);
/** The same for a line of the favourites file, which the row keeps unchanged. */
FavoriteRow FavoriteRowFromLine(const QByteArray& line);

/** One row per non-empty line of a playlist file, in order; none when it is missing. */
QList<FavoriteRow> ReadFavoriteRows(const QString& file);

/**
 * The favourites file's content: the header, each row's lead and line, then
 * the tail, every line ended by CR LF; rows without a line are left out.
 */
QByteArray FavoritesFileContent(const QList<FavoriteRow>& rows, const QList<QByteArray>& header = {},
                                const QList<QByteArray>& tail = {});

/**
 * Rewrites the favourites file from rows, atomically, keeping its header and
 * tail. A file that already holds exactly these songs and lines is left as it
 * is. False with a reason when it could not be written; the file then keeps
 * what it held.
 */
[[nodiscard]] bool SaveFavoriteRows(const AppState& state, const QList<FavoriteRow>& rows,
                                    QString* error = nullptr);

/** rows in the order of their Titles, A to Z or Z to A (letter case ignored; equal Titles keep their order). */
QList<FavoriteRow> SortFavoriteRows(const QList<FavoriteRow>& rows, bool Descending);

/** The count label: "<count> songs in your Favorites" (no singular form). */
QString FavoritesCountText(qint64 count);

/**
 * Sets RandomFavOption to "1" or "0" and writes it at once as RandomFav of
 * section Settings. False when Settings.ini could not be written (the value
 * in memory is set all the same).
 */
bool SetRandomFavOption(AppState& state, bool random);
