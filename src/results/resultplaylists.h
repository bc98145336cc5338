#pragma once

#include <QString>
#include <QStringList>

struct AppState;
class QRandomGenerator;

// The two playlists of the Results window in the data folder, rewritten from
// scratch on every use and never read back: snghdpl.m3u (Play All, the rows in
// list order) and snghdrpl.m3u (Random, the rows shuffled, at most 3000 lines).
// One song per line as PlaylistLineOf writes it (the window hands over plain
// files only), every line ended by CR LF, nothing else.

/** A Random playlist holds at most this many songs. */
inline constexpr int kMaxRandomPlaylistLines = 3000;

QString ResultsPlaylistPath(const AppState& state);
QString ResultsRandomPlaylistPath(const AppState& state);

/**
 * The lines of the Random playlist: every non-empty path of rowPaths once, in
 * an order drawn by ShuffleArray, cut after kMaxRandomPlaylistLines.
 */
QStringList RandomPlaylistLines(const QStringList& rowPaths, QRandomGenerator& random);
QStringList RandomPlaylistLines(const QStringList& rowPaths);

/**
 * Writes the songs of lines as the playlist file (replaced in one step). False with a
 * readable reason when it could not be written; the old file is then kept.
 */
[[nodiscard]] bool WriteResultsPlaylist(const QString& file, const QStringList& lines,
                                        QString* error = nullptr);

/** The message that tells the user a playlist could not be written. */
inline constexpr auto kPlaylistErrorTitle = "Songhound - Playlist";
QString PlaylistErrorText(const QString& file, const QString& reason);
