#include "ui/favoriterows.h"

#include "core/seams.h"
#include "favorites/favorites.h"
#include "ui/frmfavorites.h"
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

bool ClearFavorites(UiContext& context, QWidget* parent)
{
    QString error;
    if (!ClearFavoritesFile(context.state, &error)) {
        context.seams.messages.ShowMessage(
            u"Favorites"_s, u"The Favorites list could not be cleared.\r\n\r\n"_s + error,
            MsgIcon::Warning, MsgButtons::Ok, parent);
        return false;
    }
    ClearFavoriteRows(context);
    return true;
}
