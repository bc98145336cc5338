// The Favorites window's menu of a row and its commands.

#include "ui/frmfavorites.h"

#include "core/appstate.h"
#include "core/seams.h"
#include "favorites/favorites.h"
#include "favorites/favoritesmodel.h"
#include "ui/uihub.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

using namespace Qt::StringLiterals;

// The menu is a child of the window, so Qt deletes it together with the window. Commands that need
// no argument are connected straight to their methods; those that share a method with another
// command go through a lambda that supplies the argument.
void frmFavorites::buildMenu()
{
    mnuFavorites = new QMenu(this);
    mnuFavorites->setObjectName(u"mnuFavorites"_s);
    auto entry = [this](const QString& name, const QString& text) {
        QAction* a = mnuFavorites->addAction(text);
        a->setObjectName(name);
        return a;
    };
    mnuPlay = entry(u"mnuPlay"_s, u"Play Song"_s);
    mnuDelete = entry(u"mnuDelete"_s, u"Remove Song"_s);
    mnuDelete->setShortcut(QKeySequence::Delete); // shown by the menu; the list takes the key
    mnuMoveToTop = entry(u"mnuMoveToTop"_s, u"Move to Top"_s);
    mnuMoveToLast = entry(u"mnuMoveToLast"_s, u"Move to Last"_s);
    mnuFavorites->addSeparator();
    mnuPlayAll = entry(u"mnuPlayAll"_s, u"Play All (in order)"_s);
    mnuPlayAllRandom = entry(u"mnuPlayAllRandom"_s, u"Play All (random)"_s);
    mnuFavorites->addSeparator();
    mnuSortAZ = entry(u"mnuSortAZ"_s, u"Sort A-Z"_s);
    mnuSortZA = entry(u"mnuSortZA"_s, u"Sort Z-A"_s);
    mnuFavorites->addSeparator();
    mnuEditTag = entry(u"mnuEditTag"_s, u"&Tag and File Info..."_s);

    connect(mnuPlay, &QAction::triggered, this, &frmFavorites::PlaySelectedSong);
    connect(mnuDelete, &QAction::triggered, this, &frmFavorites::mnuDelete_Click);
    // Positions are 1-based, so 1 is the top row.
    connect(mnuMoveToTop, &QAction::triggered, this, [this] { MoveToPos(1); });
    connect(mnuMoveToLast, &QAction::triggered, this, &frmFavorites::mnuMoveToLast_Click);
    connect(mnuPlayAll, &QAction::triggered, this, &frmFavorites::mnuPlayAll_Click);
    connect(mnuPlayAllRandom, &QAction::triggered, this, &frmFavorites::mnuPlayAllRandom_Click);
    connect(mnuSortAZ, &QAction::triggered, this, [this] { sortRows(false); });
    connect(mnuSortZA, &QAction::triggered, this, [this] { sortRows(true); });
    connect(mnuEditTag, &QAction::triggered, this, &frmFavorites::mnuEditTag_Click);
}

// ---------------------------------------------------------------- commands

void frmFavorites::mnuDelete_Click()
{
    // With no row remembered the position is 0, which names no row, so nothing is removed.
    // RemoveFavoriteRow leaves the count alone, hence the call after it.
    RemoveFavoriteRow(m_selectedIndex);
    ShowFavoritesCount();
}

void frmFavorites::mnuMoveToLast_Click()
{
    // Position 0 stands for the end, as it does in AddFavoriteRow, so the row count is not needed
    // here.
    MoveToPos(0);
}

void frmFavorites::mnuPlayAll_Click()
{
    // PlayFavorites is not handed the rows, so they must be in the favourites file first. When the
    // save fails nothing is played, because the file would still hold the older list.
    if (RefreshFavorites())
        PlayFavorites(m_hub.state, m_hub.seams.shell, m_hub.seams.messages, this);
}

void frmFavorites::mnuPlayAllRandom_Click()
{
    if (RefreshFavorites())
        PlayFavoritesRandom(m_hub.state, m_hub.seams.shell, m_hub.seams.messages, this);
}

// The order matters: RefreshFavorites saves the rows and reads them back from the file, so sorting
// after it would leave the new order unsaved. The remembered row is forgotten because its position
// may now belong to another song.
void frmFavorites::sortRows(bool descending)
{
    m_rows->Sort(descending);
    forget();
    RefreshFavorites();
}

void frmFavorites::mnuEditTag_Click()
{
    // Position 0 means that no row is remembered, and there is then no path to open.
    if (m_selectedIndex == 0)
        return;
    m_hub.OpenTagEditor(m_selectedSong);
}
