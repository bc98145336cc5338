#pragma once

#include <QString>
#include <QStringList>

struct AppState;
class IMessages;
class IShell;
class QObject;

// The favourites file PlayList1.m3u in the data folder: one song's full path
// per line, UTF-8, lines ended by CR LF, no header or comment lines. Readers
// accept CR LF, LF and CR and skip empty lines. The order of the lines is the
// order of the favourites; the same song may stand on several lines.

/** Full path of the favourites file. */
QString FavoritesFilePath(const AppState& state);
/** Full path of the shuffled copy Playlist1r.m3u (rewritten at every shuffled play). */
QString FavoritesRandomFilePath(const AppState& state);

/** The non-empty lines of a playlist file, in order; empty when it is missing. */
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
