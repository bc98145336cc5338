/*
 * Keeps the favourites playlist on disk: reads it, adds to it, saves, clears, restores and plays
 * it. A change reads the whole file, takes it apart with FavoriteLines and replaces the file in
 * one atomic write, so a failed write leaves the old content. FavoriteRow is the form for showing
 * a song, but its Line holds the stored bytes and is what gets written back. Functions with an
 * error argument leave telling the user to their caller, while the two play functions show
 * messages themselves.
 */
#include "favorites/favorites.h"

#include "favorites/favoritelines.h"

#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/inifile.h"
#include "core/pathbytes.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "core/seams.h"
#include "core/settingskeys.h"
#include "core/utilities.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kFavoritesTitle = u"Favorites"_s;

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
    QStringList paths;
    // Yields songs only: directive, header and blank lines are left out.
    for (const FavoriteRow& row : ParseFavorites(ReadWholeFile(file)).Rows)
        paths.append(row.FullPath());
    return paths;
}

bool EnsureFavoritesFile(const AppState& state, QString* error)
{
    const QString file = FavoritesFilePath(state);
    // An existing file is left alone whatever it holds; only a missing one is created, empty.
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
    // Stopping here protects the list: going on with empty content would replace every stored song
    // with just the new ones. A missing file is no failure and counts as an empty list.
    if (!readOk) {
        if (error)
            *error = u"The favourites file could not be read."_s;
        return false;
    }
    // The other lines are kept byte for byte, whatever their encoding.
    FavoriteLines lines(old);
    // Paths go to the end in the order given, with no check for one that is already listed.
    for (const QString& path : paths)
        lines.Insert(lines.Count(), SplitFavoritePath(path));
    // Content ends every line with CR LF and leaves out blank lines, so the file's line breaks may
    // change even where its songs don't.
    return WriteFileAtomically(file, lines.Content(), error);
}

bool ClearFavoritesFile(const AppState& state, QString* error)
{
    // Header and tail go along with the songs. Nothing is kept here, so the bytes for
    // FavoritesUndo must be read before this call.
    return WriteFileAtomically(FavoritesFilePath(state), QByteArray(), error);
}

/** The songs of a favourites file with the directive lines that go with them and its tail; empty without songs. */
static QByteArray songLinesWithTheirDirectives(const QByteArray& data)
{
    const FavoriteLines lines(data);
    // The header is left out because these lines are put behind content that may have its own. A
    // file with directives but no song counts as nothing added.
    return lines.Count() ? lines.Content({}, lines.Tail()) : QByteArray();
}

void FavoritesUndo::Remember(const QByteArray& before)
{
    if (FavoriteLines(before).Count() == 0)
        return; // nothing taken away: an earlier clear stays undoable
    // One step is kept: a later clear that took songs away replaces the earlier one.
    m_before = before;
}

bool FavoritesUndo::Undo(const AppState& state, const QByteArray& now, QString* error)
{
    // Having nothing to undo counts as success, and the file isn't touched.
    if (!CanUndo())
        return true;
    QByteArray restored = m_before;
    if (const QByteArray added = songLinesWithTheirDirectives(now); !added.isEmpty()) {
        // Without a final line break the first added line would run into the last restored one:
        // "a.mp3" and "b.mp3" would become the single line "a.mp3b.mp3".
        if (!restored.endsWith('\n') && !restored.endsWith('\r'))
            restored += "\r\n";
        restored += added;
    }
    // On failure m_before is kept, so the undo can be tried again; it is dropped only after the
    // write succeeded.
    if (!WriteFileAtomically(FavoritesFilePath(state), restored, error))
        return false;
    m_before = QByteArray();
    return true;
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
    const FavoriteLines lines(ReadWholeFile(file));
    // Songs are counted, not bytes, so a file with just a header gets the message too.
    if (lines.Count() == 0) {
        ShowNoFavoritesMessage(messages, parent);
        return;
    }
    // Lines stored in a form that players misread (an older version's) are
    // written as URLs first; should that fail, the file plays as it is.
    if (lines.PlayersMisreadSome())
        (void)WriteFileAtomically(file, lines.Content());
    shell.ShellOpen(u"Open"_s, file);
}

void PlayFavoritesRandom(const AppState& state, IShell& shell, IMessages& messages,
                         QObject* parent)
{
    EnsureFavoritesFile(state);
    // The songs are shuffled as they are, each with its directive lines, so
    // the copy holds every line byte for byte.
    FavoritesDocument document = ParseFavorites(ReadWholeFile(FavoritesFilePath(state)));
    QList<FavoriteRow>& songs = document.Rows;
    const QString shuffled = FavoritesRandomFilePath(state);
    if (songs.isEmpty()) {
        QString error;
        // The shuffled copy is emptied as well, or it would go on holding the songs of an earlier
        // run.
        if (!WriteFileAtomically(shuffled, QByteArray(), &error))
            reportWriteFailure(messages, shuffled, error, parent);
        ShowNoFavoritesMessage(messages, parent);
        return;
    }
    ShuffleArray(songs);
    QString error;
    // The header goes first again, while the tail isn't passed on. When writing fails nothing is
    // opened, since the copy would still hold an earlier shuffle.
    if (!WriteFileAtomically(shuffled, FavoritesFileContent(songs, document.Header), &error)) {
        reportWriteFailure(messages, shuffled, error, parent);
        return;
    }
    shell.ShellOpen(u"Open"_s, shuffled);
}

// ---------------------------------------------------------------- rows

QString FavoriteRow::FullPath() const
{
    // Taken from Line and not joined from Path and Title: those are forms for showing, and Title
    // lacks the name's last four characters.
    return PathOfPlaylistLine(Line);
}

FavoritesDocument ParseFavorites(const QByteArray& data)
{
    const FavoriteLines lines(data);
    return {lines.Header(), lines.Rows(), lines.Tail()};
}

FavoriteRow SplitFavoritePath(const QString& path)
{
    FavoriteRow row;
    row.Line = PlaylistLineOf(path);
    const qsizetype n = path.size();
    // The last character is never taken as the folder's end.
    qsizetype k = -1; // 0-based index of the separator
    // Starting at n - 2 passes over a final separator. For "/music/a.mp3" n is 12 and k becomes 6,
    // so the name has 5 characters, Path is "/music/" and Title is "a".
    for (qsizetype i = n - 2; i >= 0; --i) {
        if (IsPathSeparator(path.at(i))) {
            k = i;
            break;
        }
    }
    const qsizetype nameLength = k < 0 ? 0 : n - k - 1;
    // Four characters are cut from the name below, so a shorter one, or a text without a folder,
    // can't be split. A name of exactly four gives an empty Title.
    if (k < 0 || nameLength < 4) {
        row.Title = ShownPath(path); // shown whole, written back unchanged
        return row;
    }
    row.Path = ShownPath(path.left(k + 1));
    row.Title = ShownPath(path.mid(k + 1, nameLength - 4));
    return row;
}

FavoriteRow FavoriteRowFromLine(const QByteArray& line)
{
    FavoriteRow row = SplitFavoritePath(PathOfPlaylistLine(line));
    // The split made a new line from the path; putting the stored bytes back keeps the song as it
    // was in the file. Lead stays empty here and is filled by FavoriteLines::Row.
    row.Line = line;
    return row;
}

QList<FavoriteRow> ReadFavoriteRows(const QString& file)
{
    return ParseFavorites(ReadWholeFile(file)).Rows;
}

QByteArray FavoritesFileContent(const QList<FavoriteRow>& rows, const QList<QByteArray>& header,
                                const QList<QByteArray>& tail)
{
    return FavoriteLines::FromRows(rows).Content(header, tail);
}

bool SaveFavoriteRows(const AppState& state, const QList<FavoriteRow>& rows, QString* error)
{
    return SaveFavoriteLines(state, FavoriteLines::FromRows(rows), error);
}

bool SaveFavoriteLines(const AppState& state, const FavoriteLines& lines, QString* error)
{
    const QString file = FavoritesFilePath(state);
    bool readOk = true;
    const bool exists = QFileInfo::exists(file);
    const FavoriteLines stored(exists ? ReadWholeFile(file, &readOk) : QByteArray());
    // A missing file looks like an empty list and would match one, so exists is tested too and the
    // file is then created.
    if (readOk && exists && lines.SameSongs(stored))
        return true; // nothing changed: the file stays as it is, line ends and all
    // Header and tail come from the file as just read, not from lines, so a list built from bare
    // rows doesn't lose them.
    return WriteFileAtomically(file, lines.Content(stored.Header(), stored.Tail()), error);
}

QList<FavoriteRow> SortFavoriteRows(const QList<FavoriteRow>& rows, bool Descending)
{
    QStringList titles;
    titles.reserve(rows.size());
    for (const FavoriteRow& row : rows)
        titles.append(row.Title);
    QList<FavoriteRow> sorted;
    sorted.reserve(rows.size());
    // Only Title decides, not the folder; whole rows are moved, so each song keeps its line and
    // lead.
    for (qsizetype i : SortedOrder(titles, Descending))
        sorted.append(rows.at(i));
    return sorted;
}

QString FavoritesCountText(qint64 count)
{
    return QString::number(count) + u" songs in your Favorites"_s;
}

bool SetRandomFavOption(AppState& state, bool random)
{
    // The option is set before the write, so this run uses the new choice even when false is
    // returned.
    state.RandomFavOption = random ? u"1"_s : u"0"_s;
    return WriteIniValue(state.SettingsFile(), SettingsKeys::Settings::kSection,
                         SettingsKeys::Settings::kRandomFav, state.RandomFavOption);
}
