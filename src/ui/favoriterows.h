#pragma once

#include <QByteArray>
#include <QString>

class UiHub;
class QWidget;

/**
 * Adds a row for path to the Favorites window's list at position (1-based;
 * 0 appends), when that window is loaded; otherwise does nothing and never
 * opens it. The favourites file is not touched.
 */
void AddFavoriteRow(UiHub& hub, const QString& path, int position = 0);

/** Removes every row of the Favorites window when it is loaded; the file is not touched. */
void ClearFavoriteRows(UiHub& hub);

/**
 * Clear Favorites (main window menu, Results window): empties the favourites
 * file without a question, then the Favorites window's rows when it is loaded.
 * A file that cannot be written is reported (the rows are then kept); false then.
 */
bool ClearFavorites(UiHub& hub, QWidget* parent);

/**
 * Keeps the favourites before a clear (the bytes of the file, or what the
 * Favorites window's rows would write) for Undo Clear Favorites, whose menu
 * entry is then enabled.
 */
void RememberClearedFavorites(UiHub& hub, const QByteArray& before);

/**
 * Undo Clear Favorites: writes the favourites of the last clear back (with any
 * songs added since) and shows them in the Favorites window when it is loaded.
 * A file that cannot be written is reported (the undo stays); false then.
 */
bool UndoClearFavorites(UiHub& hub, QWidget* parent);
