#include "core/clearofmain.h"

#include <algorithm>
#include <array>

bool Overlap(const TwipsRect& a, const TwipsRect& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
           && b.top < a.top + a.height;
}

TwipsRect ClearOfMain(const TwipsRect& wanted, const TwipsRect& main, const TwipsRect& screen,
                      LeastSize least)
{
    const TwipsRect fitted = FitWithin(wanted, screen);
    if (!Overlap(fitted, main))
        return fitted;
    const double screenRight = screen.left + screen.width;
    const double screenBottom = screen.top + screen.height;
    const double mainRight = main.left + main.width;
    const double mainBottom = main.top + main.height;
    // The room on each side of the main window, in the order they are tried.
    struct Side {
        TwipsRect room;
        bool beside; // right or left: the width is what is short
        bool after;  // right or below: past the main window's right or bottom edge
    };
    const std::array<Side, 4> sides = {{
        {{mainRight, screen.top, std::max(0.0, screenRight - mainRight), screen.height}, true, true},
        {{screen.left, screen.top, std::max(0.0, main.left - screen.left), screen.height}, true, false},
        {{screen.left, mainBottom, screen.width, std::max(0.0, screenBottom - mainBottom)}, false, true},
        {{screen.left, screen.top, screen.width, std::max(0.0, main.top - screen.top)}, false, false},
    }};
    const auto placeIn = [&](const Side& side) {
        TwipsRect w = fitted;
        w.width = std::min(w.width, side.room.width);
        w.height = std::min(w.height, side.room.height);
        w.width = std::max(w.width, std::min(least.width, screen.width));
        w.height = std::max(w.height, std::min(least.height, screen.height));
        if (side.beside) {
            w.left = side.after ? mainRight : main.left - w.width;
            w.top = main.top;
        } else {
            w.left = main.left;
            w.top = side.after ? mainBottom : main.top - w.height;
        }
        // Along the main window's edge it may slide to stay on the screen;
        // away from the main window it never crosses onto it.
        w.left = std::clamp(w.left, screen.left, std::max(screen.left, screenRight - w.width));
        w.top = std::clamp(w.top, screen.top, std::max(screen.top, screenBottom - w.height));
        return w;
    };
    for (const Side& side : sides) {
        if (side.room.width >= least.width && side.room.height >= least.height)
            return placeIn(side);
    }
    // No side has room enough: the one with the most, at the least size;
    // never above, where it would cover the main window's title bar and search box.
    // The room measured along the side's short way, as a share of the least size.
    const auto roomOf = [&](const Side& side) {
        return side.beside ? side.room.width / std::max(1.0, least.width)
                           : side.room.height / std::max(1.0, least.height);
    };
    const Side* best = &sides[0];
    for (const Side& side : sides) {
        if (&side == &sides[3])
            break;
        if (roomOf(side) > roomOf(*best))
            best = &side;
    }
    return placeIn(*best);
}
