/*
 * Builds the lines of the Results window's playlists and writes them to disk. A caller takes one
 * of the two paths, passes it with its lines to WriteResultsPlaylist, and on failure can put the
 * reason it gets back into PlaylistErrorText.
 */
#include "results/resultplaylists.h"

#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "core/utilities.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

QString ResultsPlaylistPath(const AppState& state)
{
    return state.DataFile(QString::fromLatin1(DataFiles::kResultsPlaylist));
}

QString ResultsRandomPlaylistPath(const AppState& state)
{
    return state.DataFile(QString::fromLatin1(DataFiles::kResultsRandomPlaylist));
}

QStringList RandomPlaylistLines(const QStringList& rowPaths, QRandomGenerator& random)
{
    QStringList lines = rowPaths;
    // Empty paths go first, so they take up none of the 3000 places.
    lines.removeAll(QString());
    ShuffleArray(lines, random);
    // Cutting after the shuffle gives rows from the whole list a chance; cutting before it would
    // shut out everything past row 3000.
    if (lines.size() > kMaxRandomPlaylistLines)
        lines.resize(kMaxRandomPlaylistLines);
    return lines;
}

QStringList RandomPlaylistLines(const QStringList& rowPaths)
{
    return RandomPlaylistLines(rowPaths, *QRandomGenerator::global());
}

bool WriteResultsPlaylist(const QString& file, const QStringList& lines, QString* error)
{
    QList<QByteArray> bytes;
    bytes.reserve(lines.size());
    for (const QString& path : lines)
        bytes.append(PlaylistLineOf(path));
    return WriteFileAtomically(file, JoinLinesCrLf(bytes), error);
}

QString PlaylistErrorText(const QString& file, const QString& reason)
{
    return u"The playlist could not be written:\r\n"_s + file + u"\r\n\r\n"_s + reason
           + u"\r\n\r\nNo songs were handed to the player."_s;
}
