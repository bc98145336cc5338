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
