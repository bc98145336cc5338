/*
 * Works out where the Results window opens and how it and its list are sized afterwards.
 * InitialResultsRect picks the opening rectangle; ApplyResizeRules then adjusts it against the
 * main window and the screen, and stores the placement that a later opening can start from.
 */
#include "results/resultsplacement.h"

#include <cmath>
#include <limits>

using namespace ResultsGeometry;

namespace {

/** True when a − b lies strictly between −kSnapDistance and kSnapDistance. */
bool near(double a, double b)
{
    const double d = a - b;
    // Strict on both sides: against a main height of 6000, a height of 5501 snaps and 5500 does
    // not.
    return d > -kSnapDistance && d < kSnapDistance;
}

} // namespace

void RememberTwips(int& slot, double value)
{
    // A NaN would fail both range comparisons below and so reach the cast.
    if (!std::isfinite(value))
        return;
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    // Tested before the cast, because converting a double that does not fit an int is undefined;
    // 40000 leaves slot as it was.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return;
    slot = static_cast<int>(rounded);
}

TwipsRect InitialResultsRect(bool shownOnce, const RememberedPlacement& remembered,
                             const TwipsRect& main, qint64 resultCount)
{
    if (shownOnce && remembered.width > 0 && remembered.height > 0)
        return TwipsRect{double(remembered.left), double(remembered.top), double(remembered.width),
                         double(remembered.height)};
    TwipsRect rect;
    rect.left = main.left + main.width;
    rect.top = main.top;
    rect.width = kDesignedWidth;
    rect.height = resultCount <= kMainHeightMatches ? main.height : kDesignedHeight;
    return rect;
}

ResizeOutcome ApplyResizeRules(const ResizeInput& input, RememberedPlacement& remembered)
{
    TwipsRect w = input.window;
    const TwipsRect& main = input.main;
    // Taken before any rule changes w, while the outer and inner sizes still belong together.
    const double chrome = std::nearbyint(w.height - input.clientHeight);
    const double frameWidth = w.width - input.clientWidth;

    if (input.hasMain) {
        if (near(w.height, main.height))
            w.height = main.height;
        if (main.left + main.width - w.left < kSnapDistance)
            w.left = main.left + main.width;
        if (near(main.left, w.left))
            w.left = main.left;
        if (main.top + main.height - w.top < kSnapDistance)
            w.top = main.top + main.height;
        if (near(main.top, w.top))
            w.top = main.top;
    }
    // Only the right edge moves. The designed width of 6615 is below this minimum, so a newly
    // opened window is widened to 6735 here.
    if (w.width < kMinimumWidth)
        w.width = kMinimumWidth;
    // Remembered before the fit to the screen, so the stored values are the ones the snapping and
    // minimum width gave.
    RememberTwips(remembered.top, w.top);
    RememberTwips(remembered.left, w.left);
    RememberTwips(remembered.width, w.width);
    RememberTwips(remembered.height, w.height);
    w = FitWithin(w, input.screen);
    ResizeOutcome out;
    // Uses the fitted height: 5760 outside and 5400 inside give a chrome of 360 and a list of
    // 4160.
    out.listHeight = w.height - (chrome + kHeaderHeight);
    out.listWidth = w.width - frameWidth;
    out.stripWidth = w.width;
    out.window = w;
    return out;
}

TwipsRect WaitRectOver(const TwipsRect& results, double waitWidth, double waitHeight)
{
    return TwipsRect{results.left + results.width / 2 - waitWidth / 2,
                     results.top + kWaitOffsetTop, waitWidth, waitHeight};
}
