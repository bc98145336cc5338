#include "ui/favoriterows.h"

#include "core/seams.h"
#include "favorites/favorites.h"
#include "ui/uicontext.h"

#include <QWidget>

using namespace Qt::StringLiterals;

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
