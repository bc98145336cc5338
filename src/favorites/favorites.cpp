#include "favorites/favorites.h"

#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/savefile.h"
#include "core/seams.h"
#include "core/utilities.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kFavoritesTitle = u"Favorites"_s;

/** True when the file holds at least one non-empty line. */
bool hasSongs(const QString& file)
{
    return !ReadFavoriteLines(file).isEmpty();
}

void reportWriteFailure(IMessages& messages, const QString& file, const QString& reason,
                        QObject* parent)
{
    messages.ShowMessage(kFavoritesTitle,
                         u"The playlist could not be written:\r\n"_s + file + u"\r\n\r\n"_s + reason,
                         MsgIcon::Warning, MsgButtons::Ok, parent);
}

} // namespace

QString FavoritesFilePath(const AppState& state)
{
    return state.DataFile(QString::fromLatin1(DataFiles::kFavorites));
}

QString FavoritesRandomFilePath(const AppState& state)
{
    return state.DataFile(QString::fromLatin1(DataFiles::kFavoritesRandom));
}

QStringList ReadFavoriteLines(const QString& file)
{
    QStringList lines = SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(file)));
    lines.removeAll(QString());
    return lines;
}

bool EnsureFavoritesFile(const AppState& state, QString* error)
{
    const QString file = FavoritesFilePath(state);
    if (QFileInfo::exists(file))
        return true;
    return WriteFileAtomically(file, QByteArray(), error);
}

bool AppendFavorite(const AppState& state, const QString& path, QString* error)
{
    return AppendFavorites(state, QStringList{path}, error);
}

bool AppendFavorites(const AppState& state, const QStringList& paths, QString* error)
{
    const QString file = FavoritesFilePath(state);
    bool readOk = true;
    const QByteArray old = QFileInfo::exists(file) ? ReadWholeFile(file, &readOk) : QByteArray();
    if (!readOk) {
        if (error)
            *error = u"The favourites file could not be read."_s;
        return false;
    }
    QStringList lines = SplitLinesAnyEnd(QString::fromUtf8(old));
    lines.removeAll(QString());
    lines.append(paths);
    return WriteFileAtomically(file, JoinLinesCrLf(lines), error);
}

bool ClearFavoritesFile(const AppState& state, QString* error)
{
    return WriteFileAtomically(FavoritesFilePath(state), QByteArray(), error);
}

void ShowNoFavoritesMessage(IMessages& messages, QObject* parent)
{
    messages.ShowMessage(kFavoritesTitle,
                         u"There is currently no songs in the Favorites list.\r\n\r\n"
                         u"Add songs to the Favorites by right-clicking the search results...\r\n"
                         u"or click the 'Favorites' button and Browse for them."_s,
                         MsgIcon::None, MsgButtons::Ok, parent);
}

void PlayFavorites(const AppState& state, IShell& shell, IMessages& messages, QObject* parent)
{
    EnsureFavoritesFile(state);
    const QString file = FavoritesFilePath(state);
    if (!hasSongs(file)) {
        ShowNoFavoritesMessage(messages, parent);
        return;
    }
    shell.ShellOpen(u"Open"_s, file);
}

void PlayFavoritesRandom(const AppState& state, IShell& shell, IMessages& messages,
                         QObject* parent)
{
    EnsureFavoritesFile(state);
    QStringList songs = ReadFavoriteLines(FavoritesFilePath(state));
    const QString shuffled = FavoritesRandomFilePath(state);
    if (songs.isEmpty()) {
        QString error;
        if (!WriteFileAtomically(shuffled, QByteArray(), &error))
            reportWriteFailure(messages, shuffled, error, parent);
        ShowNoFavoritesMessage(messages, parent);
        return;
    }
    ShuffleArray(songs);
    QString error;
    if (!WriteFileAtomically(shuffled, JoinLinesCrLf(songs), &error)) {
        reportWriteFailure(messages, shuffled, error, parent);
        return;
    }
    shell.ShellOpen(u"Open"_s, shuffled);
}
