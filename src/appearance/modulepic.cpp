/*
 * Computes where a background picture goes and stores the user's choices about it and about the
 * search box position in Custom.ini. FitPicture works on plain numbers and callbacks without
 * touching a window, and RoundHalfEven and halve do its rounding. A new search box position comes
 * from NextSearchTextTop, EnterTopFor gives the caption position that matches it, and
 * StoreSearchTextTop saves it as decimal text.
 */
#include "appearance/modulepic.h"

#include "appearance/customkeys.h"
#include "appearance/schemes.h"
#include "core/appstate.h"
#include "core/runinivalues.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ModulePic {

namespace {

/** Whole-number halving that drops the remainder towards zero. */
int halve(double wholeNumber)
{
    // The integer division cuts towards zero, so 3 gives 1 and -3 gives -1; a negative margin
    // arises when the image reads back larger than the area.
    return static_cast<int>(static_cast<long long>(wholeNumber) / 2);
}

} // namespace

double RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1;
    // The floor keeps this right below zero: -2.5 has down -3 and diff 0.5, and as -3 is odd the
    // result is -2.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<FitGeometry> FitPicture(double innerWidth, double innerHeight, int pictureWidth,
                                      int pictureHeight, const ReadBack& readBackWidth,
                                      const ReadBack& readBackHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return std::nullopt;
    // Calling an empty std::function would throw, so an absent callback hands the value back
    // unchanged.
    const auto width = [&](double w) { return readBackWidth ? readBackWidth(w) : w; };
    const auto height = [&](double h) { return readBackHeight ? readBackHeight(h) : h; };

    const double H = RoundHalfEven(innerHeight);
    const float r = float(pictureWidth) / float(pictureHeight);
    const double W = innerWidth;
    // Tested after the rounding, because a height of 0.5 becomes 0 and would then be a divisor.
    if (H <= 0)
        return std::nullopt;

    FitGeometry fit;
    if (W / H >= double(r)) {
        // The second side is derived from the first as read back, not as requested. For a 200 x
        // 100 picture in 9000 x 3000, r is 2 and W / H is 3, so the height is 3000, the width
        // 6000, left 1500 and top 0.
        fit.height = height(H);
        fit.width = width(fit.height * double(r));
    } else {
        fit.width = width(W);
        fit.height = height(fit.width / double(r));
    }
    fit.left = halve(RoundHalfEven(W - fit.width));
    fit.top = halve(RoundHalfEven(H - fit.height));
    return fit;
}

QString DroppedPictureFile(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    const QString& first = files.first();
    // Three letters are compared without a dot, so a file named "songmp3" is ignored as well.
    if (first.right(3).toLower() == u"mp3"_s)
        return {};
    return first;
}

bool StoreBackgroundPicture(AppState& state, const QString& path)
{
    return WriteIniValueForRun(state, CustomIniFile(state), CustomKeys::kSection,
                               CustomKeys::kBackground, path);
}

int NextSearchTextTop(int currentTop)
{
    return currentTop == ModuleSchemes::kSearchTextTopLow ? ModuleSchemes::kSearchTextTopHigh
                                                          : ModuleSchemes::kSearchTextTopLow;
}

int EnterTopFor(int searchTextTop)
{
    return searchTextTop == ModuleSchemes::kSearchTextTopLow ? ModuleSchemes::kEnterTopLow
                                                             : ModuleSchemes::kEnterTopHigh;
}

bool StoreSearchTextTop(AppState& state, int searchTextTop)
{
    return WriteIniValueForRun(state, CustomIniFile(state), CustomKeys::kSection,
                               CustomKeys::kSearchTextTop, QString::number(searchTextTop));
}

} // namespace ModulePic
