#include "ui/favoriterows.h"

#include "ui/uicontext.h"

// The Favorites window fills these in; until it can be loaded there are no
// rows to change.

void AddFavoriteRow(UiContext& context, const QString& path, int position)
{
    if (context.favorites.isNull())
        return;
    Q_UNUSED(path);
    Q_UNUSED(position);
}

void ClearFavoriteRows(UiContext& context)
{
    if (context.favorites.isNull())
        return;
}
