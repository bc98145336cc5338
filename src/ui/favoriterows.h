#pragma once

#include <QString>

struct UiContext;

/**
 * Adds a row for path to the Favorites window's list at position (1-based;
 * 0 appends), when that window is loaded; otherwise does nothing and never
 * opens it. The favourites file is not touched.
 */
void AddFavoriteRow(UiContext& context, const QString& path, int position = 0);

/** Removes every row of the Favorites window when it is loaded; the file is not touched. */
void ClearFavoriteRows(UiContext& context);
