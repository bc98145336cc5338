#pragma once

#include "core/clearofmain.h"

#include <optional>

// Where the Favorites window and the song browser go on the screen. All
// values are twips (1440 per inch); rectangles are outer window rectangles
// (frame included), screen sizes those of the available screen area.

/** Narrowest Favorites window a resize leaves alone, and the width a narrower one gets. */
inline constexpr double kFavoritesMinWidth = 6150;
inline constexpr double kFavoritesSnapWidth = 6000;
/** How near (in twips) an edge must come to the main window's to be pulled against it. */
inline constexpr double kFavoritesSnap = 500;

/**
 * The Favorites window as it opens: under the main window (left edges level)
 * when the main window leaves room on the screen for that; a coordinate
 * without room stays as it was. Should the window then lie over the main
 * window, it goes above the main window, else to its right, else to its left
 * (tops level), whichever first fits on the screen clear of the main window.
 */
TwipsRect FavoritesOpenPlacement(TwipsRect window, const TwipsRect& main, double screenWidth,
                                  double screenHeight);

/**
 * The Favorites window after the user resized it: pulled against the main
 * window's right or bottom edge (or lined up with its left or top edge) when
 * within 500 twips of it, or lying anywhere beyond that edge; 6000 wide when
 * narrower than 6150; moved up so that its bottom stays on the screen. Without
 * a main window only the width and screen rules apply.
 */
TwipsRect FavoritesResizePlacement(TwipsRect window, const std::optional<TwipsRect>& main,
                                    double screenHeight);

/** The song browser as it opens: right beside the Favorites window, tops level. */
TwipsRect BrowserOpenPlacement(TwipsRect browser, const TwipsRect& favorites);

/** A window moved left and up as far as needed to keep its right and bottom edges on the screen. */
TwipsRect KeepOnScreen(TwipsRect window, double screenWidth, double screenHeight);
