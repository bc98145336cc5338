#pragma once

/**
 * A window's rectangle in twips (1440 per inch): for a top-level window its
 * outer rectangle, frame included. The placement rules of the windows work
 * on these, without the windows.
 */
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

/**
 * The window rectangle made to lie wholly inside area: no larger than the
 * area, then moved in the least from where it was (towards the left and top
 * edges last, so the title bar stays reachable).
 */
inline TwipsRect FitWithin(TwipsRect window, const TwipsRect& area)
{
    if (window.width > area.width)
        window.width = area.width;
    if (window.height > area.height)
        window.height = area.height;
    if (window.left + window.width > area.left + area.width)
        window.left = area.left + area.width - window.width;
    if (window.top + window.height > area.top + area.height)
        window.top = area.top + area.height - window.height;
    if (window.left < area.left)
        window.left = area.left;
    if (window.top < area.top)
        window.top = area.top;
    return window;
}
