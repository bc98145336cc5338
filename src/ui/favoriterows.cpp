/*
 * Clears the favourites file and brings it back, telling the rest of the program through the hub's
 * announcements. A clear reads the old bytes, empties the file, hands the bytes to the undo and
 * then announces the cleared rows. When the file step fails, both directions show a message and
 * return before announcing anything.
 */
#include "ui/favoriterows.h"

#include "core/savefile.h"
#include "core/seams.h"
#include "favorites/favorites.h"
#include "ui/uihub.h"

#include <QWidget>

using namespace Qt::StringLiterals;

void AddFavoriteRow(UiHub& context, const QString& path, int position)
{
    context.AnnounceFavoriteAppended(path, position);
}

void ClearFavoriteRows(UiHub& context)
{
    context.AnnounceFavoritesCleared();
}

namespace {

// Asks the undo itself, so the same call serves after a clear and after a restore.
void showUndoEntry(UiHub& context)
{
    context.AnnounceUndoClearAvailable(context.favoritesUndo.CanUndo());
}

} // namespace

bool ClearFavorites(UiHub& context, QWidget* parent)
{
    // Must be read before the clear, which empties the file.
    const QByteArray before = ReadWholeFile(FavoritesFilePath(context.state));
    QString error;
    if (!ClearFavoritesFile(context.state, &error)) {
        context.seams.messages.ShowMessage(
            u"Favorites"_s, u"The Favorites list could not be cleared.\r\n\r\n"_s + error,
            MsgIcon::Warning, MsgButtons::Ok, parent);
        return false;
    }
    // Reached only after a successful clear, so a failed one leaves the undo as it was.
    RememberClearedFavorites(context, before);
    ClearFavoriteRows(context);
    return true;
}

void RememberClearedFavorites(UiHub& context, const QByteArray& before)
{
    context.favoritesUndo.Remember(before);
    showUndoEntry(context);
}

bool UndoClearFavorites(UiHub& context, QWidget* parent)
{
    // The Favorites window writes its rows when it closes: they are the favourites now.
    const std::optional<QByteArray> shown = context.FavoritesShown();
    // The test is whether there is a value, not whether it has content: a shown list without rows
    // still counts, and the file is not read.
    const QByteArray now = shown ? *shown : ReadWholeFile(FavoritesFilePath(context.state));
    QString error;
    if (!context.favoritesUndo.Undo(context.state, now, &error)) {
        context.seams.messages.ShowMessage(
            u"Favorites"_s, u"The Favorites list could not be restored.\r\n\r\n"_s + error,
            MsgIcon::Warning, MsgButtons::Ok, parent);
        return false;
    }
    context.AnnounceFavoritesRestored();
    showUndoEntry(context);
    return true;
}
