#include "ui/favoriterows.h"

#include "ui/frmfavorites.h"
#include "ui/uicontext.h"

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
