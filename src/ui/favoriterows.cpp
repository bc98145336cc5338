#include "ui/favoriterows.h"

#include "core/savefile.h"
#include "core/seams.h"
#include "favorites/favorites.h"
#include "ui/frmfavorites.h"
#include "ui/frmmain.h"
#include "ui/uicontext.h"

#include <QWidget>

using namespace Qt::StringLiterals;

void AddFavoriteRow(UiContext& context, const QString& path, int position)
{
    if (frmFavorites* favorites = context.favorites)
        favorites->AddFavoriteRow(path, position);
}

void ClearFavoriteRows(UiContext& context)
{
    if (frmFavorites* favorites = context.favorites)
        favorites->ClearFavoriteRows();
}

namespace {

void showUndoEntry(UiContext& context)
{
    if (frmMain* main = context.main)
        main->submnuUndoClearFav->setEnabled(context.favoritesUndo.CanUndo());
}

} // namespace

bool ClearFavorites(UiContext& context, QWidget* parent)
{
    const QByteArray before = ReadWholeFile(FavoritesFilePath(context.state));
    QString error;
    if (!ClearFavoritesFile(context.state, &error)) {
        context.seams.messages.ShowMessage(
            u"Favorites"_s, u"The Favorites list could not be cleared.\r\n\r\n"_s + error,
            MsgIcon::Warning, MsgButtons::Ok, parent);
        return false;
    }
    RememberClearedFavorites(context, before);
    ClearFavoriteRows(context);
    return true;
}

void RememberClearedFavorites(UiContext& context, const QByteArray& before)
{
    context.favoritesUndo.Remember(before);
    showUndoEntry(context);
}

bool UndoClearFavorites(UiContext& context, QWidget* parent)
{
    // The Favorites window writes its rows when it closes: they are the favourites now.
    frmFavorites* favorites = context.favorites;
    const QByteArray now = favorites ? FavoritesFileContent(favorites->Rows())
                                     : ReadWholeFile(FavoritesFilePath(context.state));
    QString error;
    if (!context.favoritesUndo.Undo(context.state, now, &error)) {
        context.seams.messages.ShowMessage(
            u"Favorites"_s, u"The Favorites list could not be restored.\r\n\r\n"_s + error,
            MsgIcon::Warning, MsgButtons::Ok, parent);
        return false;
    }
    if (favorites)
        favorites->ReloadFavoriteRows();
    showUndoEntry(context);
    return true;
}
