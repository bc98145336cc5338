#pragma once

#include "core/twipsrect.h"

#include <QtGlobal>

// Where the Results window opens and how it follows its size changes, as pure
// rules over rectangles. Every value is in twips (1440 per inch); rectangles
// are a window's outer rectangle (frame included).


/** The placement remembered for the run (16-bit signed values, twips). */
struct RememberedPlacement {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

namespace ResultsGeometry {
/** The window as designed. */
inline constexpr double kDesignedWidth = 6615;
inline constexpr double kDesignedHeight = 5760;
/** Height of the header strip above the list. */
inline constexpr double kHeaderHeight = 1240;
/** The window is never narrower than this. */
inline constexpr double kMinimumWidth = 6735;
/** Edges closer than this to the main window's snap to it. */
inline constexpr double kSnapDistance = 500;
/** A first search with at most this many matches opens the window at the main window's height. */
inline constexpr int kMainHeightMatches = 8;
/** The progress window stands this far below the Results window's top. */
inline constexpr double kWaitOffsetTop = 2100;
} // namespace ResultsGeometry

/**
 * Where a new Results window opens: the remembered placement when a Results
 * window was already shown in this run (shownOnce); otherwise against the main
 * window's right edge, level with its top, at the designed width and at the
 * main window's height when resultCount is 8 or less (the designed height
 * otherwise). A remembered placement without a size (never stored) counts as
 * none.
 */
TwipsRect InitialResultsRect(bool shownOnce, const RememberedPlacement& remembered,
                             const TwipsRect& main, qint64 resultCount);

/** What one size change of the window asks for. */
struct ResizeInput {
    TwipsRect window;     // outer rectangle now
    double clientWidth;   // inner width now
    double clientHeight;  // inner height now
    bool hasMain = false; // whether the main window is there to snap to
    TwipsRect main;       // the main window's outer rectangle
    TwipsRect screen;     // the available screen area
};

struct ResizeOutcome {
    TwipsRect window;  // the outer rectangle the window is to take
    double listWidth;  // the list's width (the window's inner width)
    double listHeight; // the list's height (window height less chrome and header)
    double stripWidth; // width of the header picture and of the dividing line
};

/**
 * The rules run on every size change of the window, in this order: snap the
 * height to the main window's (within 500); dock right of, align left with,
 * dock below and align top with the main window (each within 500); size the
 * list; widen to at least 6735; remember top and left; remember width and
 * height; keep the whole window on the screen's available area (smaller
 * when it does not fit; the list follows). Remembered values are
 * rounded to whole twips (halves to even); a value outside the 16-bit signed
 * range is not remembered.
 */
ResizeOutcome ApplyResizeRules(const ResizeInput& input, RememberedPlacement& remembered);

/** Stores value, rounded halves to even, in slot when it fits 16 bits signed; otherwise keeps slot. */
void RememberTwips(int& slot, double value);

/** Where the progress window stands over a Results window: centred across it, 2100 below its top. */
TwipsRect WaitRectOver(const TwipsRect& results, double waitWidth, double waitHeight);
