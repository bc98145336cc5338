#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct AppState;

/**
 * The user's background picture: where a picture fitted in proportion goes,
 * which dropped files are taken, and the two heights of the search box.
 */
namespace ModulePic {

/** Geometry of the fitted background image, in twips. */
struct FitGeometry {
    double width = 0;
    double height = 0;
    int left = 0;
    int top = 0;
};

/** What a size set on the image reads back as (the window rounds to whole pixels). */
using ReadBack = std::function<double(double)>;

/** A whole number from a real one, halves to the even neighbour (2.5 gives 2, 3.5 gives 4). */
double RoundHalfEven(double value);

/**
 * The largest copy of a pictureWidth x pictureHeight picture, with its
 * proportions, that fits an inner area of innerWidth x innerHeight twips,
 * centred. The height of the area is first rounded (halves to even); the
 * proportion is held in single precision; a window relatively wider than the
 * picture (the tie included) gives the full height. readBackWidth and
 * readBackHeight give what the image's width and height read as after being
 * set (identity when empty). The margins are rounded (halves to even), then
 * halved with the remainder dropped. Empty when the picture has no size.
 */
std::optional<FitGeometry> FitPicture(double innerWidth, double innerHeight, int pictureWidth,
                                      int pictureHeight, const ReadBack& readBackWidth = {},
                                      const ReadBack& readBackHeight = {});

/**
 * The file of a drop that is tried as a picture: the first of the list, unless
 * its name ends in "mp3" (any letter case). Empty when the drop is ignored.
 */
QString DroppedPictureFile(const QStringList& files);

/** Stores the path of a picture that loaded as the custom background ("Background"). False on failure. */
[[nodiscard]] bool StoreBackgroundPicture(AppState& state, const QString& path);

/**
 * The search box's top after a double-click on the background, from its top
 * now (twips): exactly 2180 gives 1200, anything else 2180.
 */
int NextSearchTextTop(int currentTop);
/** The caption's top (twips) that goes with a search box top. */
int EnterTopFor(int searchTextTop);
/** Stores a search box top as "SearchTextTop" in Custom.ini. False on failure. */
[[nodiscard]] bool StoreSearchTextTop(AppState& state, int searchTextTop);

} // namespace ModulePic
