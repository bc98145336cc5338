/*
 * Checks how a stored colour scheme becomes the look of the main window, and how the dialogs
 * around it read and save their choices. A test prepares the two ini files in a temporary folder
 * and the fields of one AppState, calls the code under test, and compares the returned values, the
 * state and the files. Scheme tests go through optx in Settings.ini: ApplyScheme reads it, returns
 * a MainLook and publishes the scheme number and colour texts in the state. Custom.ini matters for
 * scheme 11 and the Customise dialog. The files and the state are shared by the tests, so init()
 * clears them before each one. The last test stands apart and reads the desktop entry among the
 * resources.
 */
#include "appearance/customini.h"
#include "appearance/customkeys.h"
#include "appearance/customsettings.h"
#include "appearance/modulepic.h"
#include "appearance/options.h"
#include "appearance/schemecolor.h"
#include "appearance/schemes.h"
#include "core/appstate.h"
#include "core/datafolder.h"
#include "core/inifile.h"
#include "core/savefile.h"
#include "core/settingskeys.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using ModuleSchemes::MainLook;

namespace {

/** Every control the schemes show or hide. */
const QStringList kTouched = {
    u"Line1"_s,        u"Shape1"_s,     u"Shape2"_s,       u"lblGroovey"_s,    u"lblBaby"_s,
    u"lblTitle"_s,     u"lblFav"_s,     u"lblAuto"_s,      u"lblEnter"_s,      u"lblFolderHead"_s,
    u"lblFoldersSet"_s, u"imgHound"_s,  u"Image2"_s,       u"Image3"_s,        u"picPlayFav"_s,
    u"picEditFav"_s,   u"picAutoPlayOff"_s, u"picAutoPlayOn"_s, u"imgBG"_s,
};

// Gives the shown names in the order of kTouched, so a result can be compared as a list with one
// built from kTouched by taking names out.
QStringList shownOf(const MainLook& look)
{
    QStringList shown;
    for (const QString& name : kTouched) {
        // A name absent from the map would read as false and pass for hidden. Returning a single
        // odd entry instead makes the comparison fail and names the control that the scheme forgot
        // to set.
        if (!look.visible.contains(name))
            return {u"<missing "_s + name + u'>'};
        if (look.visible.value(name))
            shown << name;
    }
    return shown;
}

// Works on its own copy of the list and keeps the order of what is left, which the list comparison
// in schemeTable depends on. A name that is not in the list changes nothing.
QStringList without(QStringList list, const QStringList& removed)
{
    for (const QString& name : removed)
        list.removeAll(name);
    return list;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row. The private helpers are not slots, so the test runner does not call them as tests.
class tst_appearance : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run and goes away with the test object. Files left in it by one
    // test would be seen by the next, which is why init() removes them.
    QTemporaryDir m_dir;
    AppState m_state;

    QString settingsFile() const { return m_state.SettingsFile(); }
    QString customFile() const { return m_state.DataFile(QString::fromLatin1(DataFiles::kCustom)); }
    // QVERIFY leaves just the function it stands in. By default a failed write here marks the test
    // as failed, but the calling test still runs on with the old value.
    void storeScheme(const QString& value)
    {
        QVERIFY(WriteIniValue(settingsFile(), u"Scheme"_s, u"optx"_s, value));
    }
    // Tests call this before setCustom(), so that they change one key in a complete default file.
    // Without it, setCustom() would leave a file holding little but that key.
    void writeDefaultCustom()
    {
        QVERIFY(WriteDefaultCustomIni(m_state));
    }
    void setCustom(const QString& key, const QString& value)
    {
        QVERIFY(WriteIniValue(customFile(), u"Settings"_s, key, value));
    }
    // Reads the file again at each call, so it sees what a save really wrote and not a value kept
    // in memory. An emptied key comes back as empty text.
    QString custom(QLatin1StringView key) const
    {
        return ReadIniValue(customFile(), CustomKeys::kSection, key);
    }

private Q_SLOTS:
    // Runs before each test function and again before each data row, so rows cannot influence one
    // another through the files or the state.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The result is ignored because the file is normally absent before the first test.
        // Removing it also gives the "nothing stored" cases their starting point.
        QFile::remove(m_dir.filePath(u"Settings.ini"_s));
        QFile::remove(m_dir.filePath(u"Custom.ini"_s));
        m_state = AppState{};
        // The slash is added because QTemporaryDir gives its path without one. The files removed
        // above and those reached through the state must be the same.
        m_state.DataFolder = m_dir.path() + u'/';
        // These two are starting values that tests rely on: with Auto-Play off the "off" picture
        // is the one expected, and "1" for stretching gives a look with fitPicture false.
        m_state.AutoPlayAllFlag = u"False"_s;
        m_state.StretchBGOption = u"1"_s;
    }

    // --- colour texts ---
    void parseColorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("color");
        // A colour is one number with red in the lowest byte, then green, then blue. 65280 is 255
        // * 256, so just the green byte is full.
        QTest::addRow("decimal green") << u"65280"_s << true << 0x00FF00u;
        QTest::addRow("decimal with blanks") << u" 255 "_s << true << 0x0000FFu;
        QTest::addRow("hex lower ff is red") << u"&Hff"_s << true << 0x0000FFu;
        // The digits are read as one number, not as red, green, blue from the left. FF0000 fills
        // the highest of the three bytes, which is blue, while ff alone is red.
        QTest::addRow("hex FF0000 is blue") << u"&HFF0000"_s << true << 0xFF0000u;
        QTest::addRow("hex lower prefix") << u"&h00ff00"_s << true << 0x00FF00u;
        QTest::addRow("hex zero") << u"&H0"_s << true << 0u;
        // 11862015 is 180 * 65536 + 65535, that is B4FFFF in hex: red 255, green 255, blue 180.
        QTest::addRow("africa labels") << u"11862015"_s << true << 0xB4FFFFu;
        QTest::addRow("prefix only") << u"&H"_s << false << 0u;
        QTest::addRow("bad hex digit") << u"&Hzz"_s << false << 0u;
        // Hex needs its prefix here. The custom scheme stores bare digits, so it has to put &H
        // before them prior to converting.
        QTest::addRow("hex digits without prefix") << u"ff"_s << false << 0u;
        QTest::addRow("empty") << QString() << false << 0u;
        QTest::addRow("negative") << u"-1"_s << false << 0u;
        // 1000000 in hex is one more than FFFFFF, the largest value that three colour bytes can
        // hold.
        QTest::addRow("beyond 24 bits") << u"&H1000000"_s << false << 0u;
        // Blanks around a decimal number are accepted, as in the row for 255, but a blank between
        // the prefix and the digits is refused.
        QTest::addRow("blank inside hex") << u"&H ff"_s << false << 0u;
    }
    void parseColorText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(uint, color);
        const auto parsed = ParseColorText(text);
        QCOMPARE(parsed.has_value(), ok);
        // The optional may be read only when it holds a value. For rows with ok false the color
        // column is a filler and is not compared.
        if (ok)
            QCOMPARE(*parsed, SchemeColor(color));
    }

    // The digits come in upper case, without prefix and without leading zeros, blue first. Green
    // 15 is 0F00 as a number and so gives F00, and plain black gives a single 0 and not empty
    // text.
    void colorToHexDigits()
    {
        QCOMPARE(ColorToHexDigits(ColorFromRgb(255, 0, 0)), u"FF"_s);
        QCOMPARE(ColorToHexDigits(0), u"0"_s);
        QCOMPARE(ColorToHexDigits(ColorFromRgb(0, 15, 0)), u"F00"_s);
        QCOMPARE(ColorToHexDigits(ColorFromRgb(0xEF, 0xCD, 0xAB)), u"ABCDEF"_s);
        QCOMPARE(RedOf(0xABCDEF), 0xEF);
        QCOMPARE(GreenOf(0xABCDEF), 0xCD);
        QCOMPARE(BlueOf(0xABCDEF), 0xAB);
    }

    // --- the scheme table ---
    void schemeTable_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<uint>("label");
        QTest::addColumn<uint>("button");
        QTest::addColumn<uint>("back");
        // The hidden column names what the scheme takes away from the full set of controls. The
        // shown column names what it adds beyond the usual look, which in this table is the
        // Groovey pair of scheme 3.
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        const QStringList none;
        QTest::addRow("1") << 1 << u"Velvet"_s << u":/pictures/imgBG1.png"_s << 65280u << 65280u
                           << 0u << none << none;
        QTest::addRow("2") << 2 << u"Red Back"_s << u":/pictures/imgBG2.png"_s << 255u << 0u << 0u
                           << QStringList{u"imgHound"_s} << none;
        // This row has a back colour other than black. It is also the row that keeps both Groovey
        // labels, so it tells whether these two settings really come from the scheme.
        QTest::addRow("3") << 3 << u"Remember the 60's"_s << u":/pictures/imgBG3.png"_s << 65280u
                           << 65280u << 65280u << none
                           << QStringList{u"lblGroovey"_s, u"lblBaby"_s};
        QTest::addRow("4") << 4 << u"Silver Shadow"_s << u":/pictures/imgBG4.png"_s << 65280u
                           << 65280u << 0u << none << none;
        QTest::addRow("5") << 5 << u"Tie dyed"_s << u":/pictures/imgBG5.png"_s << 16711680u
                           << 16711680u << 0u << QStringList{u"imgHound"_s} << none;
        // The button colour 7929855 is 120 * 65536 + 65535, so it has full red and green like the
        // label colour, but less blue: 120 against 180.
        QTest::addRow("6") << 6 << u"Africa"_s << u":/pictures/imgBG6.jpg"_s << 11862015u
                           << 7929855u << 0u
                           << QStringList{u"imgHound"_s, u"Shape1"_s, u"Shape2"_s} << none;
        QTest::addRow("10") << 10 << u"Classic"_s << QString() << 65280u << 65280u << 0u << none
                            << none;
    }
    void schemeTable()
    {
        QFETCH(int, number);
        QFETCH(QString, caption);
        QFETCH(QString, picture);
        QFETCH(uint, label);
        QFETCH(uint, button);
        QFETCH(uint, back);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);

        QCOMPARE(ModuleSchemes::OptionCaption(number), caption);
        QVERIFY(ModuleSchemes::IsOptionVisible(number));

        // The number goes through Settings.ini because ApplyScheme takes its choice from there.
        // Setting CurrentScheme in the state would not do, since that field is a result of the
        // call.
        storeScheme(QString::number(number));
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QCOMPARE(m_state.CurrentScheme, QString::number(number));
        // A preset publishes its colours as decimal text, for example 65280. The custom scheme
        // publishes them as &H and hex digits, so readers of these fields must cope with both
        // forms.
        QCOMPARE(m_state.SchemeLabelColor, QString::number(label));
        QCOMPARE(m_state.SchemeButtonColor, QString::number(button));
        QCOMPARE(look.picture, picture);
        // A picture counts as a preset one when the scheme brings it from the resources. Classic
        // has no picture, and then the mark must be off as well.
        QCOMPARE(look.pictureIsPreset, !picture.isEmpty());
        QVERIFY(!look.fitPicture);
        QCOMPARE(look.labelColor, std::optional<SchemeColor>(label));
        QCOMPARE(look.buttonColor, std::optional<SchemeColor>(button));
        QCOMPARE(look.backColor, SchemeColor(back));
        QCOMPARE(look.txtSearchTop, 1200);
        QCOMPARE(look.lblEnterTop, 930);

        // Everything shown but what the row hides, the Groovey words, the
        // Auto-Play "on" picture (Auto-Play is off) and imgBG without a picture.
        QStringList expected = without(kTouched, hidden + QStringList{u"picAutoPlayOn"_s});
        // The two Groovey labels come and go together, so looking for one of them in the row is
        // enough to decide about both.
        if (!shown.contains(u"lblGroovey"_s))
            expected = without(expected, {u"lblGroovey"_s, u"lblBaby"_s});
        // Classic, with no picture, must hide the background control too. The custom scheme
        // differs: newCustomIni expects imgBG to be shown even with an empty picture.
        if (picture.isEmpty())
            expected.removeAll(u"imgBG"_s);
        QCOMPARE(shownOf(look), expected);
    }

    // Having a caption and being visible are separate matters. Option 0 has a proper caption and
    // yet stays hidden, as do the four spare ones, while 11 is visible although it is no preset.
    void hiddenOptions()
    {
        QCOMPARE(ModuleSchemes::OptionCaption(0), u"Scheme 1"_s);
        QCOMPARE(ModuleSchemes::OptionCaption(11), u"Custom (see Help)"_s);
        for (int i : {7, 8, 9, 12})
            QCOMPARE(ModuleSchemes::OptionCaption(i), u"Spare"_s);
        for (int i : {0, 7, 8, 9, 12})
            QVERIFY(!ModuleSchemes::IsOptionVisible(i));
        QVERIFY(ModuleSchemes::IsOptionVisible(11));
    }

    void storedValuesOutsideTheTableGiveClassic_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("current");
        // Empty is the one case in this table where the published scheme differs from the stored
        // text: it becomes 10. The other rows get the Classic look but keep their own text in
        // CurrentScheme.
        QTest::addRow("nothing stored") << QString() << u"10"_s;
        QTest::addRow("8") << u"8"_s << u"8"_s;
        QTest::addRow("0") << u"0"_s << u"0"_s;
        QTest::addRow("12") << u"12"_s << u"12"_s;
        QTest::addRow("not a number") << u"abc"_s << u"abc"_s;
        // Read as a number, 01 would select scheme 1 with its picture. The choice is made by
        // comparing text, so it matches no scheme and the Classic look results.
        QTest::addRow("leading zero compares as text") << u"01"_s << u"01"_s;
    }
    void storedValuesOutsideTheTableGiveClassic()
    {
        QFETCH(QString, stored);
        QFETCH(QString, current);
        // For the empty row nothing is written, and as init() has removed Settings.ini, the key is
        // truly missing and not merely empty.
        if (!stored.isEmpty())
            storeScheme(stored);
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QCOMPARE(m_state.CurrentScheme, current);
        QCOMPARE(m_state.SchemeLabelColor, u"65280"_s);
        QCOMPARE(m_state.SchemeButtonColor, u"65280"_s);
        QVERIFY(look.picture.isEmpty());
        QVERIFY(!look.IsShown(u"imgBG"_s));
        QCOMPARE(look.backColor, SchemeColors::kBlack);
        QVERIFY(look.IsShown(u"imgHound"_s));
        QVERIFY(look.IsShown(u"Shape1"_s));
        QVERIFY(!look.IsShown(u"lblGroovey"_s));
    }

    void autoPlayPairFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("on");
        QTest::addRow("True") << u"True"_s << true;
        QTest::addRow("False") << u"False"_s << false;
        QTest::addRow("empty") << QString() << false;
        // Auto-Play is off for False and for empty text. Other text such as yes counts as on, so
        // the test is not a comparison with True.
        QTest::addRow("other text") << u"yes"_s << true;
    }
    void autoPlayPairFollowsTheSetting()
    {
        QFETCH(QString, flag);
        QFETCH(bool, on);
        // Leaving a custom scheme that hid the pair shows the right one again.
        writeDefaultCustom();
        // Emptying this key hides both pictures in the custom scheme, whatever the flag says. The
        // later preset must bring back the right one, so ApplyScheme has to set both afresh.
        setCustom(u"PlayallButtonVis"_s, QString());
        m_state.AutoPlayAllFlag = flag;
        storeScheme(u"11"_s);
        MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QVERIFY(!look.IsShown(u"picAutoPlayOn"_s));
        QVERIFY(!look.IsShown(u"picAutoPlayOff"_s));
        storeScheme(u"4"_s);
        look = ModuleSchemes::ApplyScheme(m_state);
        // Both halves are checked because exactly one picture of the pair may show. If just one
        // were set, a switch could leave two buttons or none.
        QCOMPARE(look.IsShown(u"picAutoPlayOn"_s), on);
        QCOMPARE(look.IsShown(u"picAutoPlayOff"_s), !on);
    }

    // --- the custom scheme ---
    void newCustomIni()
    {
        writeDefaultCustom();
        storeScheme(u"11"_s);
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QCOMPARE(m_state.CurrentScheme, u"11"_s);
        // The digits from Custom.ini are published with &H in front and their letter case kept,
        // while the look carries the converted colour.
        QCOMPARE(m_state.SchemeLabelColor, u"&Hffffff"_s);
        QCOMPARE(m_state.SchemeButtonColor, u"&H00ff00"_s);
        QCOMPARE(look.labelColor, std::optional<SchemeColor>(SchemeColors::kWhite));
        QCOMPARE(look.buttonColor, std::optional<SchemeColor>(SchemeColors::kGreen));
        QCOMPARE(look.backColor, SchemeColors::kBlack);
        QVERIFY(look.picture.isEmpty());
        // With the default file the folder labels, the favourites buttons, one Auto-Play picture
        // and imgBG are shown. "On" is missing because init() set the flag to False.
        QCOMPARE(shownOf(look), (QStringList{u"lblFolderHead"_s, u"lblFoldersSet"_s,
                                             u"picPlayFav"_s, u"picEditFav"_s,
                                             u"picAutoPlayOff"_s, u"imgBG"_s}));
        QCOMPARE(look.txtSearchTop, 1200);
        QCOMPARE(look.lblEnterTop, 930);
    }

    void missingCustomIni()
    {
        // Custom.ini is deliberately not written. Both colours then fall back to green, and each
        // control that depends on a key of the file stays hidden.
        storeScheme(u"11"_s);
        // With Auto-Play on, the "on" picture would be the candidate to show. The expected list
        // still lacks it, which proves that the missing key outweighs the flag.
        m_state.AutoPlayAllFlag = u"True"_s;
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QCOMPARE(m_state.SchemeLabelColor, u"&H00ff00"_s);
        QCOMPARE(m_state.SchemeButtonColor, u"&H00ff00"_s);
        QCOMPARE(look.labelColor, std::optional<SchemeColor>(SchemeColors::kGreen));
        QCOMPARE(look.buttonColor, std::optional<SchemeColor>(SchemeColors::kGreen));
        QCOMPARE(shownOf(look), QStringList{u"imgBG"_s});
        QVERIFY(look.picture.isEmpty());
        QCOMPARE(look.txtSearchTop, 1200);
    }

    void customColours_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<uint>("color");
        QTest::addRow("ff is red") << u"ff"_s << true << 0x0000FFu;
        QTest::addRow("FF0000 is blue") << u"FF0000"_s << true << 0xFF0000u;
        QTest::addRow("0 is black") << u"0"_s << true << 0u;
        // Empty means the fallback 00ff00 and not black. Black therefore has to be stored as 0, as
        // storeColor checks.
        QTest::addRow("empty is green") << QString() << true << 0x00FF00u;
        // The text &Hblue is still published in the state, but l and u are no hex digits. The look
        // then has no colour at all, and its user must check for that before reading one.
        QTest::addRow("not a number") << u"blue"_s << false << 0u;
    }
    void customColours()
    {
        QFETCH(QString, value);
        QFETCH(bool, converts);
        QFETCH(uint, color);
        writeDefaultCustom();
        setCustom(u"LabelsColor"_s, value);
        setCustom(u"ButtonsColor"_s, value);
        storeScheme(u"11"_s);
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        // Builds the text expected in the state: the stored value with &H in front, or the green
        // fallback when it is empty. For the value ff this gives &Hff.
        const QString published = u"&H"_s + (value.isEmpty() ? u"00ff00"_s : value);
        QCOMPARE(m_state.SchemeLabelColor, published);
        QCOMPARE(m_state.SchemeButtonColor, published);
        QCOMPARE(look.labelColor.has_value(), converts);
        QCOMPARE(look.buttonColor.has_value(), converts);
        if (converts) {
            QCOMPARE(*look.labelColor, SchemeColor(color));
            QCOMPARE(*look.buttonColor, SchemeColor(color));
        }
    }

    void customFlags_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("affected");
        QTest::addColumn<bool>("shown");
        // FoldersVis is stricter than the other flags in this table. It shows the folder labels
        // for 1, while yes and empty hide them; HoundImage, by contrast, is satisfied by a mere x.
        QTest::addRow("FoldersVis yes hides") << u"FoldersVis"_s << u"yes"_s
                                              << QStringList{u"lblFolderHead"_s, u"lblFoldersSet"_s}
                                              << false;
        QTest::addRow("FoldersVis 1 shows") << u"FoldersVis"_s << u"1"_s
                                            << QStringList{u"lblFolderHead"_s, u"lblFoldersSet"_s}
                                            << true;
        QTest::addRow("FoldersVis empty hides") << u"FoldersVis"_s << QString()
                                                << QStringList{u"lblFolderHead"_s} << false;
        // One key governs three pictures, so the hound and the two glasses cannot be shown
        // separately. MagnifyGlasses is not consulted for this.
        QTest::addRow("HoundImage any text shows")
            << u"HoundImage"_s << u"x"_s
            << QStringList{u"imgHound"_s, u"Image2"_s, u"Image3"_s} << true;
        QTest::addRow("TitleVis shows") << u"TitleVis"_s << u"1"_s << QStringList{u"lblTitle"_s}
                                        << true;
        QTest::addRow("LabelsVis shows") << u"LabelsVis"_s << u"yes"_s
                                         << QStringList{u"lblFav"_s, u"lblAuto"_s, u"lblEnter"_s}
                                         << true;
        QTest::addRow("PlayFav hidden") << u"PlayFavButtonVis"_s << QString()
                                        << QStringList{u"picPlayFav"_s} << false;
        QTest::addRow("EditFav hidden") << u"EditFavButtonVis"_s << QString()
                                        << QStringList{u"picEditFav"_s} << false;
        // Both pictures must be hidden here. If just the "off" one were covered, the button would
        // reappear as soon as Auto-Play is turned on.
        QTest::addRow("Auto-Play hidden") << u"PlayallButtonVis"_s << QString()
                                          << QStringList{u"picAutoPlayOff"_s, u"picAutoPlayOn"_s}
                                          << false;
    }
    void customFlags()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, affected);
        QFETCH(bool, shown);
        writeDefaultCustom();
        setCustom(key, value);
        storeScheme(u"11"_s);
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        for (const QString& name : affected)
            QCOMPARE(look.IsShown(name), shown);
        // Frames and line are always hidden in the custom scheme.
        QVERIFY(!look.IsShown(u"Shape1"_s));
        QVERIFY(!look.IsShown(u"Line1"_s));
    }

    void customSearchTextTop_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("enter");
        // Two heights are possible: 2180 with the label at 2000, and 1200 with the label at 930.
        // The stored text picks one of them and is not used as a free position, so 2000 gives
        // 1200.
        QTest::addRow("2180 low") << u"2180"_s << 2180 << 2000;
        QTest::addRow("1200 high") << u"1200"_s << 1200 << 930;
        QTest::addRow("other high") << u"2000"_s << 1200 << 930;
        QTest::addRow("absent high") << QString() << 1200 << 930;
    }
    void customSearchTextTop()
    {
        QFETCH(QString, stored);
        QFETCH(int, top);
        QFETCH(int, enter);
        writeDefaultCustom();
        // The absent row leaves the file as the default writer made it, instead of storing an
        // empty value.
        if (!stored.isEmpty())
            setCustom(u"SearchTextTop"_s, stored);
        storeScheme(u"11"_s);
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QCOMPARE(look.txtSearchTop, top);
        QCOMPARE(look.lblEnterTop, enter);
        // The presets put it back high.
        storeScheme(u"1"_s);
        QCOMPARE(ModuleSchemes::ApplyScheme(m_state).txtSearchTop, 1200);
    }

    void customBackgroundAndStretch_data()
    {
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<bool>("fit");
        // Fitting needs exactly 0. Other text, and also empty text, stretches the picture over the
        // whole area.
        QTest::addRow("0 fits") << u"0"_s << true;
        QTest::addRow("1 stretches") << u"1"_s << false;
        QTest::addRow("2 stretches") << u"2"_s << false;
        QTest::addRow("empty stretches") << QString() << false;
    }
    void customBackgroundAndStretch()
    {
        QFETCH(QString, stretch);
        QFETCH(bool, fit);
        writeDefaultCustom();
        // No such file is created, so the path is expected to be handed on without a look at the
        // disk. The blank in the name checks that the ini file returns the path whole.
        const QString picture = m_dir.filePath(u"my picture.jpg"_s);
        setCustom(u"Background"_s, picture);
        m_state.StretchBGOption = stretch;
        storeScheme(u"11"_s);
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QCOMPARE(look.picture, picture);
        // Whoever draws the look can tell from this mark that the picture is a file of the user
        // and not one from the resources.
        QVERIFY(!look.pictureIsPreset);
        QVERIFY(look.IsShown(u"imgBG"_s));
        QCOMPARE(look.fitPicture, fit);
    }

    // Applies schemes one after another on the same state. What one scheme showed, hid or coloured
    // must not linger, so a look has to give a value for each control and not just list its
    // differences.
    void switchingSchemesResets()
    {
        storeScheme(u"3"_s);
        MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QVERIFY(look.IsShown(u"lblGroovey"_s));
        QCOMPARE(look.backColor, SchemeColors::kGreen);
        storeScheme(u"1"_s);
        look = ModuleSchemes::ApplyScheme(m_state);
        QVERIFY(!look.IsShown(u"lblGroovey"_s));
        QVERIFY(!look.IsShown(u"lblBaby"_s));
        QCOMPARE(look.backColor, SchemeColors::kBlack);

        // Now the opposite direction: Africa hides the hound and the frames, and the following
        // scheme has to show them again.
        storeScheme(u"6"_s);
        look = ModuleSchemes::ApplyScheme(m_state);
        QVERIFY(!look.IsShown(u"imgHound"_s));
        QVERIFY(!look.IsShown(u"Shape2"_s));
        storeScheme(u"4"_s);
        look = ModuleSchemes::ApplyScheme(m_state);
        QVERIFY(look.IsShown(u"imgHound"_s));
        QVERIFY(look.IsShown(u"Shape1"_s));
        QVERIFY(look.IsShown(u"Shape2"_s));
    }

    // --- the Color Schemes dialog ---
    void optionToSelect_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("option");
        QTest::addRow("empty") << QString() << 10;
        QTest::addRow("10") << u"10"_s << 10;
        QTest::addRow("3") << u"3"_s << 3;
        QTest::addRow("11") << u"11"_s << 11;
        // Option 0 is selected although it is not visible. The other hidden options, 7, 8, 9 and
        // 12, fall back to 10, as do numbers outside the range and text.
        QTest::addRow("0 hidden scheme 1") << u"0"_s << 0;
        QTest::addRow("7") << u"7"_s << 10;
        QTest::addRow("8") << u"8"_s << 10;
        QTest::addRow("9") << u"9"_s << 10;
        QTest::addRow("12") << u"12"_s << 10;
        QTest::addRow("13 no option") << u"13"_s << 10;
        QTest::addRow("negative") << u"-1"_s << 10;
        QTest::addRow("not a number") << u"abc"_s << 10;
        // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Ordinary rounding would
        // give 3 for the first, which is a different scheme.
        QTest::addRow("2.5 rounds to even") << u"2.5"_s << 2;
        QTest::addRow("3.5 rounds to even") << u"3.5"_s << 4;
    }
    void optionToSelect()
    {
        QFETCH(QString, stored);
        QFETCH(int, option);
        QCOMPARE(ModuleSchemes::SchemeOptionToSelect(stored), option);
    }

    void saveSchemeChoice_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("stored");
        for (int i : {1, 2, 3, 4, 5, 6, 10, 11})
            QTest::addRow("%d", i) << i << QString::number(i);
        // A hidden option is saved as empty text. The next ApplyScheme then treats it as nothing
        // chosen and gives Classic.
        for (int i : {0, 7, 8, 9, 12, -1})
            QTest::addRow("hidden %d", i) << i << QString();
    }
    void saveSchemeChoice()
    {
        QFETCH(int, option);
        QFETCH(QString, stored);
        // A known earlier choice is stored first, so the hidden rows prove that it is overwritten
        // with empty text and not simply left in place.
        storeScheme(u"5"_s);
        QCOMPARE(ModuleSchemes::SchemeChoiceText(option), stored);
        QVERIFY(ModuleSchemes::SaveSchemeChoice(m_state, option));
        QCOMPARE(ReadIniValue(settingsFile(), u"Scheme"_s, u"optx"_s, u"<none>"_s), stored);
    }

    // --- the Customise dialog ---
    void customChecksRead()
    {
        writeDefaultCustom();
        CustomSettings::Checks c = CustomSettings::ReadChecks(m_state);
        QVERIFY(c.showFav && c.showEdit && c.folders && c.showPlayAll);
        QVERIFY(!c.labels && !c.title && !c.icons);
        // A tick follows from yes as well as from 1 here, while customFlags shows that the look
        // hides the folder labels for yes. The two readings of this key differ.
        setCustom(u"FoldersVis"_s, u"yes"_s);
        setCustom(u"HoundImage"_s, u"1"_s);
        setCustom(u"MagnifyGlasses"_s, QString()); // only HoundImage decides
        c = CustomSettings::ReadChecks(m_state);
        QVERIFY(c.folders);
        QVERIFY(c.icons);
    }

    void saveCustomSettings()
    {
        writeDefaultCustom();
        // Both keys start as 1 so that clearing them can be seen. The single icons choice has to
        // empty the two together.
        setCustom(u"HoundImage"_s, u"1"_s);
        setCustom(u"MagnifyGlasses"_s, u"1"_s);
        // Fields not set below stay unticked, which is why the keys for the edit button, the
        // Auto-Play button and the folders are expected to be empty after saving.
        CustomSettings::Checks c;
        c.showFav = true;
        c.labels = true;
        c.title = true;
        c.icons = false;
        QVERIFY(CustomSettings::SaveCustomSettings(m_state, c));
        QCOMPARE(custom(CustomKeys::kPlayFavButtonVis), u"1"_s);
        QCOMPARE(custom(CustomKeys::kEditFavButtonVis), QString());
        QCOMPARE(custom(CustomKeys::kPlayallButtonVis), QString());
        QCOMPARE(custom(CustomKeys::kFoldersVis), QString());
        QCOMPARE(custom(CustomKeys::kLabelsVis), u"1"_s);
        QCOMPARE(custom(CustomKeys::kTitleVis), u"1"_s);
        QCOMPARE(custom(CustomKeys::kHoundImage), QString());
        QCOMPARE(custom(CustomKeys::kMagnifyGlasses), QString());
        // The other keys are carried along untouched.
        QCOMPARE(custom(QLatin1StringView("FoldersColor")), u"ff0080"_s);
        QCOMPARE(custom(CustomKeys::kLabelsColor), u"ffffff"_s);
    }

    void magnifyGlassesIsAddedAfterTheDefaultKeys()
    {
        writeDefaultCustom();
        CustomSettings::Checks c;
        c.icons = true;
        QVERIFY(CustomSettings::SaveCustomSettings(m_state, c));
        const QStringList lines = SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(customFile())));
        // HoundImage is changed in place and keeps its position as the fifth line. MagnifyGlasses
        // ends up last, so adding a key does not disturb the order of the existing ones.
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines.at(4), u"HoundImage=1"_s);
        QCOMPARE(lines.last(), u"MagnifyGlasses=1"_s);
    }

    void storeColor()
    {
        writeDefaultCustom();
        // Black must be written as 0. Were the digits empty, the custom scheme would take its
        // green fallback and the chosen black would be lost.
        QVERIFY(CustomSettings::StoreColor(m_state, CustomKeys::kLabelsColor, ColorFromRgb(0, 0, 0)));
        QCOMPARE(custom(CustomKeys::kLabelsColor), u"0"_s);
        QVERIFY(CustomSettings::StoreColor(m_state, CustomKeys::kButtonsColor, ColorFromRgb(255, 0, 0)));
        QCOMPARE(custom(CustomKeys::kButtonsColor), u"FF"_s);
        // Applied, the stored black converts: the labels become black.
        storeScheme(u"11"_s);
        const MainLook look = ModuleSchemes::ApplyScheme(m_state);
        QCOMPARE(look.labelColor, std::optional<SchemeColor>(SchemeColors::kBlack));
        QCOMPARE(look.buttonColor, std::optional<SchemeColor>(SchemeColors::kRed));
        QCOMPARE(m_state.SchemeLabelColor, u"&H0"_s);
    }

    // --- the background picture ---
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::addRow("0.5") << 0.5 << 0.0;
        QTest::addRow("1.5") << 1.5 << 2.0;
        QTest::addRow("2.5") << 2.5 << 2.0;
        // FitPicture rounds margins this way before halving them. 1500.5 lies between 1500 and
        // 1501 and goes to the even 1500, while 1501.5 goes up to 1502.
        QTest::addRow("1500.5") << 1500.5 << 1500.0;
        QTest::addRow("1501.5") << 1501.5 << 1502.0;
        QTest::addRow("2.4") << 2.4 << 2.0;
        QTest::addRow("2.6") << 2.6 << 3.0;
        // The result may be a negative zero, which compares equal to zero.
        QTest::addRow("-0.5") << -0.5 << 0.0;
        QTest::addRow("-1.5") << -1.5 << -2.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(ModulePic::RoundHalfEven(value), rounded);
    }

    void fitPicture_data()
    {
        QTest::addColumn<double>("innerWidth");
        QTest::addColumn<double>("innerHeight");
        QTest::addColumn<int>("pictureWidth");
        QTest::addColumn<int>("pictureHeight");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        // The picture takes the full height of 3000, and being square it is 3000 wide. Of the
        // width 6000 a margin of 3000 remains, and half of it is the left offset of 1500.
        QTest::addRow("square") << 6000.0 << 3000.0 << 100 << 100 << 3000.0 << 3000.0 << 1500 << 0;
        // At full height this picture would be 12000 wide and not fit. So the width of 6000 leads,
        // the height becomes a quarter of it, 1500, and half of the remaining 1500 goes above.
        QTest::addRow("four times wide")
            << 6000.0 << 3000.0 << 400 << 100 << 6000.0 << 1500.0 << 0 << 750;
        QTest::addRow("tie fills the area")
            << 6000.0 << 3000.0 << 200 << 100 << 6000.0 << 3000.0 << 0 << 0;
        // 4501 less 3000 leaves 1501. Halving is a whole-number division, so the offset is 750 and
        // the odd unit is dropped.
        QTest::addRow("margin 1501 drops the remainder")
            << 4501.0 << 3000.0 << 100 << 100 << 3000.0 << 3000.0 << 750 << 0;
        // The margin is rounded before it is halved: 1500.5 becomes 1500 and gives 750. In the
        // next row 1501.5 becomes 1502 and gives 751, where halving first and dropping the rest
        // would give 750.
        QTest::addRow("margin 1500.5 rounds to even first")
            << 4500.5 << 3000.0 << 100 << 100 << 3000.0 << 3000.0 << 750 << 0;
        QTest::addRow("margin 1501.5 rounds up first")
            << 4501.5 << 3000.0 << 100 << 100 << 3000.0 << 3000.0 << 751 << 0;
        // The height itself is rounded as well: 3000.5 becomes 3000, and the width follows from
        // the rounded height.
        QTest::addRow("height rounds half to even")
            << 6000.0 << 3000.5 << 100 << 100 << 3000.0 << 3000.0 << 1500 << 0;
        // Scaling 100 by 300 to the height 3000 makes the width 1000. The margin of 5000 is split
        // into 2500 on each side.
        QTest::addRow("tall picture") << 6000.0 << 3000.0 << 100 << 300 << 1000.0 << 3000.0 << 2500
                                      << 0;
    }
    void fitPicture()
    {
        QFETCH(double, innerWidth);
        QFETCH(double, innerHeight);
        QFETCH(int, pictureWidth);
        QFETCH(int, pictureHeight);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, left);
        QFETCH(int, top);
        const auto fit = ModulePic::FitPicture(innerWidth, innerHeight, pictureWidth, pictureHeight);
        // Must come before the fields are read, because the optional is empty when no size can be
        // worked out.
        QVERIFY(fit.has_value());
        // Width and height are results of divisions, so a small difference is allowed. The offsets
        // are whole numbers and must match exactly.
        QVERIFY(std::abs(fit->width - width) < 0.01);
        QVERIFY(std::abs(fit->height - height) < 0.01);
        QCOMPARE(fit->left, left);
        QCOMPARE(fit->top, top);
    }

    void fitPictureTakesTheReadBackSize()
    {
        // Sizes snap to whole pixels of 15 twips: the height set reads back
        // smaller, and the width follows the height that was read back.
        const auto snap = [](double twips) { return std::floor(twips / 15.0) * 15.0; };
        // 2990 holds 199 whole steps of 15, so the height reads back as 2985 and the width becomes
        // 2985 too. The margins are then 3015 and 5, and halved without remainder they give 1507
        // and 2.
        const auto fit = ModulePic::FitPicture(6000, 2990, 100, 100, snap, snap);
        QVERIFY(fit.has_value());
        QCOMPARE(fit->height, 2985.0);
        QCOMPARE(fit->width, 2985.0);
        QCOMPARE(fit->left, 1507);
        QCOMPARE(fit->top, 2);
    }

    void fitPictureWithoutSize()
    {
        // A zero in the picture size or in the area leaves no usable proportion. The answer is
        // then an empty optional, and not a picture of size zero or a division by zero.
        QVERIFY(!ModulePic::FitPicture(6000, 3000, 0, 0).has_value());
        QVERIFY(!ModulePic::FitPicture(6000, 3000, 10, 0).has_value());
        QVERIFY(!ModulePic::FitPicture(6000, 0, 10, 10).has_value());
    }

    void droppedPictureFile_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("taken");
        QTest::addRow("nothing") << QStringList() << QString();
        QTest::addRow("one picture") << QStringList{u"/p/sky.jpg"_s} << u"/p/sky.jpg"_s;
        QTest::addRow("two pictures take the first")
            << QStringList{u"/p/a.png"_s, u"/p/b.bmp"_s} << u"/p/a.png"_s;
        QTest::addRow("mp3") << QStringList{u"/m/song.mp3"_s} << QString();
        QTest::addRow("MP3 upper case") << QStringList{u"/m/SONG.MP3"_s} << QString();
        // The check looks at the last three letters and not at a real file extension, so a name
        // without a dot is turned away as well. Upper and lower case are treated alike.
        QTest::addRow("name ending in mp3 without dot")
            << QStringList{u"/m/songmp3"_s} << QString();
        // The first file decides alone. A song in front makes the whole drop count for nothing,
        // even though a picture follows it.
        QTest::addRow("mp3 first, picture second")
            << QStringList{u"/m/a.mp3"_s, u"/p/b.png"_s} << QString();
        // Apart from songs the file type is not judged here, so whether the file is a picture has
        // to be found out when it is loaded.
        QTest::addRow("text file is tried") << QStringList{u"/t/notes.txt"_s} << u"/t/notes.txt"_s;
    }
    void droppedPictureFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, taken);
        QCOMPARE(ModulePic::DroppedPictureFile(files), taken);
    }

    void searchBoxToggle()
    {
        QCOMPARE(ModulePic::NextSearchTextTop(1200), 2180);
        QCOMPARE(ModulePic::NextSearchTextTop(2180), 1200);
        // The toggle compares with the exact value 2180. Any other height tried here, even 2179,
        // counts as high and moves the box down.
        QCOMPARE(ModulePic::NextSearchTextTop(2179), 2180);
        QCOMPARE(ModulePic::EnterTopFor(2180), 2000);
        QCOMPARE(ModulePic::EnterTopFor(1200), 930);
        writeDefaultCustom();
        QVERIFY(ModulePic::StoreSearchTextTop(m_state, 2180));
        QCOMPARE(custom(CustomKeys::kSearchTextTop), u"2180"_s);
        QVERIFY(ModulePic::StoreSearchTextTop(m_state, 1200));
        QCOMPARE(custom(CustomKeys::kSearchTextTop), u"1200"_s);
    }

    void storeBackgroundPicture()
    {
        writeDefaultCustom();
        const QString path = m_dir.filePath(u"sunset 1.png"_s);
        QVERIFY(ModulePic::StoreBackgroundPicture(m_state, path));
        QCOMPARE(custom(CustomKeys::kBackground), path);
    }

    // --- the Options dialog ---
    void optionChecksOnLoad_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("trackInfo");
        QTest::addColumn<bool>("other");
        // An option that was never stored gives a ticked track info box but leaves the others
        // unticked. Track info is off just for 0, the others are on just for 1.
        QTest::addRow("empty") << QString() << true << false;
        QTest::addRow("0") << u"0"_s << false << false;
        QTest::addRow("1") << u"1"_s << true << true;
        QTest::addRow("yes") << u"yes"_s << true << false;
        QTest::addRow("2") << u"2"_s << true << false;
    }
    void optionChecksOnLoad()
    {
        QFETCH(QString, value);
        QFETCH(bool, trackInfo);
        QFETCH(bool, other);
        // The same text goes into all four fields, so one row shows side by side how differently
        // the boxes read it.
        m_state.TrackInfoOption = value;
        m_state.RememberLastOption = value;
        m_state.RandomFavOption = value;
        m_state.StretchBGOption = value;
        const Options::Checks c = Options::LoadChecks(m_state);
        QCOMPARE(c.trackInfo, trackInfo);
        QCOMPARE(c.lastSearch, other);
        QCOMPARE(c.randFav, other);
        QCOMPARE(c.backGrndStretch, other);
    }

    void optionsSave()
    {
        // The choices not set here keep their defaults. Most of those are off, but remembering
        // folders and folding accents start as on, which the expected lines of the file show.
        Options::Checks c;
        c.trackInfo = true;
        c.randFav = true;
        QVERIFY(Options::SaveChecks(m_state, c));
        QCOMPARE(m_state.TrackInfoOption, u"1"_s);
        QCOMPARE(m_state.RandomFavOption, u"1"_s);
        QCOMPARE(m_state.RememberLastOption, u"0"_s);
        QCOMPARE(m_state.StretchBGOption, u"0"_s);
        QCOMPARE(m_state.RememberFoldersOption, u"1"_s); // on unless unticked
        const QString f = settingsFile();
        QCOMPARE(ReadIniValue(f, u"MusicSearch"_s, u"TrackInfo"_s), u"1"_s);
        QCOMPARE(ReadIniValue(f, u"Settings"_s, u"RandomFav"_s), u"1"_s);
        QCOMPARE(ReadIniValue(f, u"Settings"_s, u"RememberLast"_s), u"0"_s);
        QCOMPARE(ReadIniValue(f, u"Settings"_s, u"StretchBG"_s), u"0"_s);
        // Written in the dialog's order: the first key written comes first.
        QCOMPARE(SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(f))),
                 (QStringList{u"[Settings]"_s, u"RememberLast=0"_s, u"RandomFav=1"_s,
                              u"StretchBG=0"_s, u"RememberFolders=1"_s, u"FoldAccents=1"_s,
                              u"MatchFolders=0"_s, u"[MusicSearch]"_s, u"TrackInfo=1"_s}));
    }

    void optionsOkTurnsEmptyIntoZero()
    {
        // Track info needs a real 0 here: empty would tick its box, and the save would then write
        // 1.
        m_state.TrackInfoOption = u"0"_s;
        m_state.RememberLastOption = QString();
        m_state.RandomFavOption = QString();
        m_state.StretchBGOption = u"2"_s;
        // Stands for opening the dialog and pressing OK without touching it. Each text goes
        // through a yes or no on the way, so empty and 2 both come out as 0, in the file and in
        // the state.
        QVERIFY(Options::SaveChecks(m_state, Options::LoadChecks(m_state)));
        const QString f = settingsFile();
        for (const auto& [section, key] :
             {std::pair{u"MusicSearch"_s, u"TrackInfo"_s}, {u"Settings"_s, u"RememberLast"_s},
              {u"Settings"_s, u"RandomFav"_s}, {u"Settings"_s, u"StretchBG"_s}})
            QCOMPARE(ReadIniValue(f, section, key), u"0"_s);
        QCOMPARE(m_state.StretchBGOption, u"0"_s);
    }

    // --- the desktop's menu entry ---
    void desktopEntry()
    {
        const QString file = QStringLiteral(SH_RESOURCES) + u"/songhound.desktop"_s;
        const QStringList lines = SplitLinesAnyEnd(QString::fromUtf8(ReadWholeFile(file)));
        // value() gives empty text when there are no lines, so an unreadable or empty file fails
        // this comparison instead of reading past the end of the list.
        QCOMPARE(lines.value(0), u"[Desktop Entry]"_s);
        for (const QString& line : {u"Type=Application"_s, u"Name=Songhound"_s,
                                    u"Exec=songhound"_s, u"Icon=songhound"_s, u"Terminal=false"_s})
            QVERIFY2(lines.contains(line), qPrintable(line));

        // Exactly one main category, or menus show the program twice (Audio
        // and Video belong to AudioVideo, which they must come with).
        const QStringList mainCategories = {
            u"AudioVideo"_s, u"Development"_s, u"Education"_s, u"Game"_s,   u"Graphics"_s,
            u"Network"_s,    u"Office"_s,      u"Science"_s,   u"Settings"_s, u"System"_s,
            u"Utility"_s};
        const QStringList categorized = lines.filter(QRegularExpression(u"^Categories="_s));
        // Checked before first() is used below, which needs at least one line. It also refuses a
        // second Categories line.
        QCOMPARE(categorized.size(), 1);
        // 11 is the length of "Categories=". Such lists usually end with a semicolon, which would
        // leave an empty last entry if empty parts were kept.
        const QStringList categories =
            categorized.first().mid(11).split(u';', Qt::SkipEmptyParts);
        QStringList mains;
        for (const QString& category : categories) {
            if (mainCategories.contains(category))
                mains.append(category);
        }
        QCOMPARE(mains, QStringList{u"AudioVideo"_s});
        QVERIFY(categories.contains(u"Audio"_s));
        QVERIFY(!categories.contains(u"Video"_s));

        // The freedesktop validator, where it is installed, has nothing to say.
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        // The checks above have run by now, so they count even without the tool. The test is then
        // reported as skipped instead of passed.
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QProcess validate;
        // Error output is joined to normal output, so that one readAll() gets all the messages no
        // matter which channel the tool uses.
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {file});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray said = validate.readAll();
        // Output of any kind fails the test, so mere warnings do too, even if the exit code is 0.
        // The text itself becomes the failure message.
        QVERIFY2(said.trimmed().isEmpty(), said.constData());
        QCOMPARE(validate.exitCode(), 0);
    }
};

// Runs with a plain core application and no graphical one. Looks are compared as values, so the
// tests need neither a display nor a window.
QTEST_GUILESS_MAIN(tst_appearance)
#include "tst_appearance.moc"
