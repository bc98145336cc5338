#pragma once

#include "favorites/favorites.h"

#include <QPointer>

struct AppState;
struct Seams;

class frmMain;
class frmResults;
class frmFavorites;
class frmBrowse;
class frmTag;
class frmWait;
class frmFolders;
class frmList;
class frmSchemes;
class frmCustom;
class frmOptions;
class frmHelp;

/**
 * What every window is handed: the shared state, the seams, and the windows
 * of the program that are loaded now (null when not). A window that opens sets
 * its pointer; QPointer clears it when the window is destroyed.
 */
struct UiContext {
    UiContext(AppState& s, Seams& m) : state(s), seams(m) {}

    AppState& state;
    Seams& seams;

    QPointer<frmMain> main;
    QPointer<frmResults> results;
    QPointer<frmFavorites> favorites;
    QPointer<frmBrowse> browse;
    QPointer<frmTag> tag;
    QPointer<frmWait> wait;
    QPointer<frmFolders> folders;
    QPointer<frmList> list;
    QPointer<frmSchemes> schemes;
    QPointer<frmCustom> custom;
    QPointer<frmOptions> options;
    QPointer<frmHelp> help;

    /** What the last Clear Favorites took away, for its undo. */
    FavoritesUndo favoritesUndo;
};
