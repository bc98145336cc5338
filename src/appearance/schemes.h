#pragma once

#include "appearance/schemecolor.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct AppState;

/**
 * The colour schemes ("skins") of the main window: seven presets and the
 * custom scheme of Custom.ini. The main window's look is computed here as a
 * plain MainLook; the window code puts it on the controls.
 */
namespace ModuleSchemes {

/** Scheme numbers as stored in "optx" and as option indexes of the Color Schemes dialog. */
inline constexpr int kClassic = 10;
inline constexpr int kCustom = 11;
/** Option indexes of the dialog: 0 to 12; 0, 7, 8, 9 and 12 are hidden. */
inline constexpr int kOptionCount = 13;

/** Geometry of the main window's controls that the schemes set, in twips. */
inline constexpr int kSearchTextTopHigh = 1200;
inline constexpr int kSearchTextTopLow = 2180;
inline constexpr int kEnterTopHigh = 930;
inline constexpr int kEnterTopLow = 2000;
inline constexpr int kImgBGHeight = 3495;

/** One row of the scheme table. */
struct SchemeRow {
    int number;              // stored number and option index
    const char* caption;     // caption of the option
    int preset;              // 1..6: picture of imgBG1..imgBG6; 0: none
    SchemeColor labelColor;  // labels, frames and line
    SchemeColor buttonColor; // back colour of the picture buttons
    SchemeColor backColor;   // window back colour after the row
    const char* hidden;      // objectNames hidden after the reset, blank-separated
    const char* shown;       // objectNames shown after the reset, blank-separated
};

/** The preset rows 1 to 6 and Classic (10), in the dialog's order. Custom (11) is not a row. */
const QList<SchemeRow>& SchemeTable();
/** The row of a scheme number given as text ("1".."6", "10"); null for any other text. */
const SchemeRow* FindScheme(const QString& number);

/** Caption of option index 0..12 of the dialog ("Scheme 1", "Spare" for the hidden ones). */
QString OptionCaption(int index);
/** True for the options the dialog shows: 1 to 6, 10 and 11. */
bool IsOptionVisible(int index);

/** Resource path of preset picture 1..6 (":/pictures/..."). */
QString PresetPicture(int preset);

/** The look of the main window that one application of the scheme gives. */
struct MainLook {
    SchemeColor backColor = SchemeColors::kBlack; // window back colour

    /** Picture of imgBG: empty for none, a preset's resource path, or the user's file. */
    QString picture;
    bool pictureIsPreset = false;
    /** Custom scheme with StretchBG "0": fit the picture in proportion (FitPicture). */
    bool fitPicture = false;
    // imgBG's place when not fitted: left 0, top 0, the window's inner width, kImgBGHeight high.

    /** Colours to put on the controls; empty: leave the controls' colours as they are. */
    std::optional<SchemeColor> labelColor;
    std::optional<SchemeColor> buttonColor;

    /** Shown (true) or hidden (false), by objectName, for every control the scheme touches. */
    QMap<QString, bool> visible;

    int txtSearchTop = kSearchTextTopHigh; // twips
    int lblEnterTop = kEnterTopHigh;       // twips

    void Show(const QString& names) { set(names, true); }
    void Hide(const QString& names) { set(names, false); }
    bool IsShown(const QString& name) const { return visible.value(name, false); }

private:
    void set(const QString& names, bool shown);
};

/** Labels that take the label colour. */
QStringList LabelControls();
/** Frames and line that take the label colour as their border colour. */
QStringList FrameControls();
/** Picture buttons that take the button colour (picStop included). */
QStringList ButtonControls();

/** The stored scheme: "optx" of section "Scheme" in Settings.ini, as it is. */
QString ReadStoredScheme(const AppState& state);

/**
 * Reads the stored scheme and gives the main window's look, publishing
 * CurrentScheme ("10" when nothing is stored), SchemeLabelColor and
 * SchemeButtonColor in state. A stored number other than 1..6 and 11 gives
 * the Classic look. The Auto-Play pair follows AutoPlayAllFlag.
 */
MainLook ApplyScheme(AppState& state);

/**
 * The custom scheme: Custom.ini on top of the reset look. Every key is read
 * independently; a colour that does not convert leaves the controls' colour
 * as it is, but is still published ("&H" + the stored text).
 */
void ApplyCustomScheme(AppState& state, MainLook& look);

/**
 * The option the dialog selects for a stored scheme: "7", "8", "9", "12",
 * empty text, a text that is no number, and numbers without an option give 10.
 */
int SchemeOptionToSelect(const QString& stored);

/** The number stored for a selected option: "1".."6", "10", "11", else the empty text. */
QString SchemeChoiceText(int selectedOption);

/** Stores the dialog's choice (SchemeChoiceText) to "optx". False when it could not be written. */
[[nodiscard]] bool SaveSchemeChoice(AppState& state, int selectedOption);

/** Writes scheme number to "optx" (the Custom Settings button writes "11"). False on failure. */
[[nodiscard]] bool StoreScheme(AppState& state, const QString& number);

} // namespace ModuleSchemes
