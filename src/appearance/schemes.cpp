/*
 * Works out the main window's look from the stored scheme number and does the conversions for the
 * scheme dialog. ApplyScheme fills a MainLook with a reset state, then either lays one row of
 * SchemeTable over it or passes it to ApplyCustomScheme, which lays Custom.ini over it. The order
 * matters, because a later Show or Hide overwrites an earlier one for the same name. The scheme
 * number and both colours are also published in AppState as texts. In the other direction,
 * SaveSchemeChoice turns a selected option into text and StoreScheme writes it.
 */
#include "appearance/schemes.h"

#include "appearance/customkeys.h"
#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/runinivalues.h"
#include "core/settingsflags.h"
#include "core/settingskeys.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ModuleSchemes {

namespace {

QString readCustom(const AppState& state, QLatin1StringView key)
{
    return ReadIniValueForRun(state, CustomIniFile(state), CustomKeys::kSection, key);
}

/** A colour of Custom.ini as the scheme publishes it: "&H" and the digits, green when empty. */
QString readCustomColor(const AppState& state, QLatin1StringView key)
{
    const QString digits = readCustom(state, key);
    // The file holds bare digits, and without the prefix ParseColorText would take "10" as decimal
    // ten instead of sixteen.
    return u"&H"_s + (digits.isEmpty() ? u"00ff00"_s : digits);
}

} // namespace

// The last call for a name wins, as insert replaces the entry. An empty text splits into no names
// and changes nothing, which is what the "" cells of the scheme table rely on.
void MainLook::set(const QString& names, bool shown)
{
    const QStringList list = names.split(u' ', Qt::SkipEmptyParts);
    for (const QString& name : list)
        visible.insert(name, shown);
}

const QList<SchemeRow>& SchemeTable()
{
    using namespace SchemeColors;
    // Built once and kept until the program ends, so the row pointers FindScheme returns stay
    // valid. The decimal colours have red in the low byte: 255 is red, 65280 (0x00FF00) green and
    // 16711680 (0xFF0000) blue.
    static const QList<SchemeRow> table = {
        {1, "Velvet", 1, 65280, 65280, kBlack, "", ""},
        {2, "Red Back", 2, 255, 0, kBlack, "imgHound", ""},
        {3, "Remember the 60's", 3, 65280, 65280, kGreen, "", "lblGroovey lblBaby"},
        {4, "Silver Shadow", 4, 65280, 65280, kBlack, "", ""},
        {5, "Tie dyed", 5, 16711680, 16711680, kBlack, "imgHound", ""},
        {6, "Africa", 6, 11862015, 7929855, kBlack, "imgHound Shape1 Shape2", ""},
        {kClassic, "Classic", 0, 65280, 65280, kBlack, "", ""},
    };
    return table;
}

const SchemeRow* FindScheme(const QString& number)
{
    for (const SchemeRow& row : SchemeTable()) {
        // Compared as text, so "01" or "1.0" finds no row although SchemeOptionToSelect would turn
        // either into 1.
        if (number == QString::number(row.number))
            return &row;
    }
    return nullptr;
}

QString OptionCaption(int index)
{
    if (index == 0)
        return u"Scheme 1"_s;
    if (index == kCustom)
        return u"Custom (see Help)"_s;
    for (const SchemeRow& row : SchemeTable()) {
        if (row.number == index)
            return QString::fromLatin1(row.caption);
    }
    return u"Spare"_s;
}

bool IsOptionVisible(int index)
{
    return (index >= 1 && index <= 6) || index == kClassic || index == kCustom;
}

QString PresetPicture(int preset)
{
    if (preset < 1 || preset > 6)
        return {};
    return preset == 6 ? u":/pictures/imgBG6.jpg"_s : u":/pictures/imgBG%1.png"_s.arg(preset);
}

QStringList LabelControls()
{
    return {u"lblEnter"_s, u"lblFoldersSet"_s, u"lblFav"_s, u"lblFolderHead"_s, u"lblAuto"_s,
            u"lblTitle"_s};
}

QStringList FrameControls()
{
    return {u"Shape1"_s, u"Shape2"_s, u"Line1"_s};
}

QStringList ButtonControls()
{
    return {u"picPlayFav"_s, u"picEditFav"_s, u"picAutoPlayOff"_s, u"picAutoPlayOn"_s,
            u"picSearch"_s, u"picStop"_s};
}

QString ReadStoredScheme(const AppState& state)
{
    return ReadIniValueForRun(state, state.SettingsFile(), SettingsKeys::Scheme::kSection,
                              SettingsKeys::Scheme::kOptx);
}

MainLook ApplyScheme(AppState& state)
{
    const QString stored = ReadStoredScheme(state);
    state.CurrentScheme = stored.isEmpty() ? QString::number(kClassic) : stored;

    MainLook look;

    // The reset every scheme starts from.
    look.backColor = SchemeColors::kBlack;
    look.Show(u"Line1"_s);
    look.Hide(u"lblGroovey lblBaby"_s);
    look.Show(u"lblTitle lblFav lblAuto lblEnter lblFolderHead lblFoldersSet"_s);
    look.Show(u"imgHound Shape1 Shape2 Image2 Image3 picPlayFav picEditFav"_s);
    look.txtSearchTop = kSearchTextTopHigh;
    look.lblEnterTop = kEnterTopHigh;
    look.Hide(u"imgBG"_s);
    // A custom scheme may have hidden the Auto-Play pair: show the one the
    // setting asks for.
    const bool autoPlayOn = ShowsAutoPlayOn(state.AutoPlayAllFlag);
    // The two entries are opposites, so exactly one button of the pair is shown unless the custom
    // scheme hides both.
    look.visible.insert(u"picAutoPlayOn"_s, autoPlayOn);
    look.visible.insert(u"picAutoPlayOff"_s, !autoPlayOn);

    // Custom has to branch off before the row lookup: it has no row and would end up as Classic.
    if (state.CurrentScheme == QString::number(kCustom)) {
        ApplyCustomScheme(state, look);
        return look;
    }

    // A number without a row, such as "7", takes Classic's row while CurrentScheme keeps the
    // stored text. The fallback is used without a null check, so the Classic row must stay in the
    // table.
    const SchemeRow* row = FindScheme(state.CurrentScheme);
    if (!row)
        row = FindScheme(QString::number(kClassic));
    // Published as decimal text here but with "&H" by the custom scheme: green is "65280" here and
    // "&H00ff00" there. ParseColorText reads both.
    state.SchemeLabelColor = QString::number(row->labelColor);
    state.SchemeButtonColor = QString::number(row->buttonColor);
    if (row->preset != 0) {
        look.picture = PresetPicture(row->preset);
        look.pictureIsPreset = true;
        look.Show(u"imgBG"_s);
    }
    // The row comes after the reset so that it can overrule it: row 3 brings back lblGroovey and
    // lblBaby, which the reset hid.
    look.Hide(QString::fromLatin1(row->hidden));
    look.Show(QString::fromLatin1(row->shown));
    look.backColor = row->backColor;

    look.labelColor = row->labelColor;
    look.buttonColor = row->buttonColor;
    return look;
}

void ApplyCustomScheme(AppState& state, MainLook& look)
{
    // imgBG is shown even when no Background is stored; picture is then empty.
    look.Show(u"imgBG"_s);
    look.Hide(u"Shape1 Shape2 Line1"_s);

    const QString background = readCustom(state, CustomKeys::kBackground);
    look.picture = background;
    look.pictureIsPreset = false;

    state.SchemeLabelColor = readCustomColor(state, CustomKeys::kLabelsColor);
    look.labelColor = ParseColorText(state.SchemeLabelColor);

    if (readCustom(state, CustomKeys::kHoundImage).isEmpty())
        look.Hide(u"imgHound Image2 Image3"_s);
    else
        look.Show(u"imgHound Image2 Image3"_s);

    if (readCustom(state, CustomKeys::kFoldersVis) == u"1"_s)
        look.Show(u"lblFolderHead lblFoldersSet"_s);
    else
        look.Hide(u"lblFolderHead lblFoldersSet"_s);

    state.SchemeButtonColor = readCustomColor(state, CustomKeys::kButtonsColor);
    look.buttonColor = ParseColorText(state.SchemeButtonColor);

    // From here to the title flag only Hide is called, because the reset in ApplyScheme has
    // already shown these controls. A look that skipped the reset would have no entries for them.
    if (readCustom(state, CustomKeys::kPlayFavButtonVis).isEmpty())
        look.Hide(u"picPlayFav"_s);
    if (readCustom(state, CustomKeys::kEditFavButtonVis).isEmpty())
        look.Hide(u"picEditFav"_s);
    // Hides both buttons, whichever was chosen; a set flag leaves the choice made from
    // AutoPlayAllFlag as it is.
    if (readCustom(state, CustomKeys::kPlayallButtonVis).isEmpty())
        look.Hide(u"picAutoPlayOff picAutoPlayOn"_s);
    if (readCustom(state, CustomKeys::kLabelsVis).isEmpty())
        look.Hide(u"lblFav lblAuto lblEnter"_s);
    if (readCustom(state, CustomKeys::kTitleVis).isEmpty())
        look.Hide(u"lblTitle"_s);

    // A text comparison, so "2180.0" counts as high. Both tops are set together to keep the
    // caption with the search box.
    if (readCustom(state, CustomKeys::kSearchTextTop) == QString::number(kSearchTextTopLow)) {
        look.txtSearchTop = kSearchTextTopLow;
        look.lblEnterTop = kEnterTopLow;
    } else {
        look.txtSearchTop = kSearchTextTopHigh;
        look.lblEnterTop = kEnterTopHigh;
    }

    look.backColor = SchemeColors::kBlack;
    // Only an exact "0" asks for the proportional fit; an empty option does not.
    look.fitPicture = state.StretchBGOption == u"0"_s;
}

int SchemeOptionToSelect(const QString& stored)
{
    const QString value = stored.isEmpty() ? QString::number(kClassic) : stored;
    // These numbers lie inside the option range, so the range check further down would let them
    // through to hidden options.
    if (value == u"7"_s || value == u"8"_s || value == u"9"_s || value == u"12"_s)
        return kClassic;
    // The stored text is taken as a number the way the option array is indexed:
    // blanks around it are allowed and a fraction rounds half to even.
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return kClassic;
    // Under the default rounding mode "2.5" gives 2 and "3.5" gives 4. The range is checked after
    // rounding, so "12.4" gives 12 but "12.6" becomes 13 and falls back to Classic.
    const double index = std::nearbyint(number);
    if (index < 0 || index >= kOptionCount)
        return kClassic;
    return int(index);
}

QString SchemeChoiceText(int selectedOption)
{
    // A hidden option is stored as the empty text, which ApplyScheme and SchemeOptionToSelect both
    // take as Classic.
    return IsOptionVisible(selectedOption) ? QString::number(selectedOption) : QString();
}

bool SaveSchemeChoice(AppState& state, int selectedOption)
{
    return StoreScheme(state, SchemeChoiceText(selectedOption));
}

bool StoreScheme(AppState& state, const QString& number)
{
    // The text is written unchecked; SaveSchemeChoice filters its number beforehand, and a number
    // without a row is dealt with on reading.
    return WriteIniValueForRun(state, state.SettingsFile(), SettingsKeys::Scheme::kSection,
                               SettingsKeys::Scheme::kOptx, number);
}

} // namespace ModuleSchemes
