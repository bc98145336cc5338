#pragma once

#include "core/twipsrect.h"

// Where a window that follows the main window goes so that it never lies over
// the main window. Values in twips; rectangles are outer rectangles.

/** The least size a following window may take: what its content needs. */
struct LeastSize {
    double width = 0;
    double height = 0;
};

/**
 * The window wanted, kept on the screen's available area and clear of main:
 * as it is when it lies clear of main there; else beside main on the right
 * or the left (tops level), else below or above it (left edges level),
 * whichever first has room for at least least (narrower or lower than wanted
 * when that is all the room there is); else beside or below it, where there
 * is the most room, no smaller than least (over the main window's lower part
 * then, never over its title bar). The main window never moves.
 */
TwipsRect ClearOfMain(const TwipsRect& wanted, const TwipsRect& main, const TwipsRect& screen,
                      LeastSize least);

/** Whether the two rectangles share any area (touching edges do not). */
bool Overlap(const TwipsRect& a, const TwipsRect& b);
