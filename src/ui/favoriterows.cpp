/*
 * Keeps the favourites file, the hub's undo record and the Favorites window's rows in step. Rows
 * change only through the hub's announcements; nothing here reaches for the window itself.
 * Clearing and undoing deal with the file first and announce afterwards, so a failure is reported
 * and returns before any row changes.
 */
#include "ui/favoriterows.h"

#include "core/savefile.h"
#include "core/seams.h"
#include "favorites/favorites.h"
#include "ui/uihub.h"

#include <QWidget>

using namespace Qt::StringLiterals;

void AddFavoriteRow(UiHub& hub, const QString& path, int position)
{
    hub.AnnounceFavoriteAppended(path, position);
}

void ClearFavoriteRows(UiHub& hub)
{
    hub.AnnounceFavoritesCleared();
}

namespace {

void showUndoEntry(UiHub& hub)
{
    hub.AnnounceUndoClearAvailable(hub.favoritesUndo.CanUndo());
}

} // namespace

bool ClearFavorites(UiHub& hub, QWidget* parent)
{
    // Read before the clear, which empties the file, but remembered only once the clear has
    // succeeded: a failed one leaves an earlier undo in place.
    const QByteArray before = ReadWholeFile(FavoritesFilePath(hub.state));
    QString error;
    if (!ClearFavoritesFile(hub.state, &error)) {
        hub.seams.messages.ShowMessage(
            u"Favorites"_s, u"The Favorites list could not be cleared.\r\n\r\n"_s + error,
            MsgIcon::Warning, MsgButtons::Ok, parent);
        return false;
    }
    RememberClearedFavorites(hub, before);
    ClearFavoriteRows(hub);
    return true;
}

void RememberClearedFavorites(UiHub& hub, const QByteArray& before)
{
    hub.favoritesUndo.Remember(before);
    showUndoEntry(hub);
}

bool UndoClearFavorites(UiHub& hub, QWidget* parent)
{
    // The Favorites window writes its rows when it closes: they are the favourites now.
    const std::optional<QByteArray> shown = hub.FavoritesShown();
    // An empty list of shown rows still counts as shown; the file is read only when there is no
    // value at all.
    const QByteArray now = shown ? *shown : ReadWholeFile(FavoritesFilePath(hub.state));
    QString error;
    if (!hub.favoritesUndo.Undo(hub.state, now, &error)) {
        hub.seams.messages.ShowMessage(
            u"Favorites"_s, u"The Favorites list could not be restored.\r\n\r\n"_s + error,
            MsgIcon::Warning, MsgButtons::Ok, parent);
        return false;
    }
    hub.AnnounceFavoritesRestored();
    showUndoEntry(hub);
    return true;
}
