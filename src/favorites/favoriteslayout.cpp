/*
 * Works out window positions by plain arithmetic on rectangles. Each placement takes its rectangle
 * by value, changes the copy and returns it, so a caller sees no effect until it applies the
 * result. Nothing is remembered between calls. In the resize rules the order counts: each step
 * reads the coordinates the steps before it left.
 */
#include "favorites/favoriteslayout.h"

namespace {

/** A difference of window coordinates, compared at single precision as the placement rules want. */
float diff(double a, double b)
{
    return static_cast<float>(a - b);
}

bool near(double a, double b)
{
    const float d = diff(a, b);
    return d > -kFavoritesSnap && d < kFavoritesSnap;
}

} // namespace

TwipsRect FavoritesOpenPlacement(TwipsRect window, const TwipsRect& main, double screenWidth,
                                  double screenHeight)
{
    if (diff(screenWidth, main.width) > main.left)
        window.left = main.left;
    // Needs the main window's bottom in the upper half of the screen: 12000 high, a bottom at 5000
    // gives top 5000, one at 6500 leaves top as it was.
    if (screenHeight / 2 > main.top + main.height)
        window.top = main.top + main.height;
    if (!Overlap(window, main))
        return window;
    // No room under the main window: rather above it or beside it, wholly on
    // the screen, than over its search box.
    const TwipsRect screen{0, 0, screenWidth, screenHeight};
    const TwipsRect candidates[] = {
        {window.left, main.top - window.height, window.width, window.height},
        {main.left + main.width, main.top, window.width, window.height},
        {main.left - window.width, main.top, window.width, window.height},
    };
    for (const TwipsRect& candidate : candidates) {
        const TwipsRect fitted = FitWithin(candidate, screen);
        // A candidate whose size changed in the fitting is passed over, so the window is never
        // shrunk to make room.
        if (!Overlap(fitted, main) && fitted.width == window.width && fitted.height == window.height)
            return fitted;
    }
    return window;
}

TwipsRect FavoritesResizePlacement(TwipsRect window, const std::optional<TwipsRect>& main,
                                    double screenHeight)
{
    if (main) {
        const TwipsRect& m = *main;
        // One-sided, unlike near: with the main window's right edge at 5000, a left of 4600
        // (difference 400) and one of 9000 (difference -4000) both become 5000.
        if (diff(m.left + m.width, window.left) < kFavoritesSnap)
            window.left = m.left + m.width;
        if (near(m.left, window.left))
            window.left = m.left;
        if (diff(m.top + m.height, window.top) < kFavoritesSnap)
            window.top = m.top + m.height;
        if (near(m.top, window.top))
            window.top = m.top;
    }
    if (window.width < kFavoritesMinWidth)
        window.width = kFavoritesSnapWidth;
    // Comes after the pull, so the screen's bottom outranks the main window's edges.
    if (diff(screenHeight, window.height) < window.top)
        window.top = screenHeight - window.height;
    return window;
}

TwipsRect BrowserOpenPlacement(TwipsRect browser, const TwipsRect& favorites)
{
    browser.left = favorites.left + favorites.width;
    browser.top = favorites.top;
    return browser;
}

TwipsRect KeepOnScreen(TwipsRect window, double screenWidth, double screenHeight)
{
    if (diff(screenWidth, window.width) < window.left)
        window.left = screenWidth - window.width;
    if (diff(screenHeight, window.height) < window.top)
        window.top = screenHeight - window.height;
    return window;
}
