/*
 * Builds the Customise dialog, stores what is set in it and applies it to the main window. The
 * check boxes are read from the settings once, when the dialog is made, and written back together
 * by SaveCustomSettings, after which the whole scheme is applied again. The colour picker runs on
 * its own path: a scroll bar writes its number into a text field, ShowPickerColor mixes the three
 * fields into m_picker, and the two colour buttons store that value and recolour the main window
 * at once. A failed write is reported, but the change is still shown.
 */
#include "ui/frmcustom.h"

#include "appearance/customkeys.h"
#include "appearance/customsettings.h"
#include "ui/savefailure.h"
#include "ui/schemeapplier.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// Starts black, which matches the zeros the picker starts with. The fixed height of 18 suits the
// strips beside the bars; Picture1 overrides it.
QLabel* colourStrip(const QString& name, QWidget* parent, int width)
{
    auto* strip = new QLabel(parent);
    strip->setObjectName(name);
    strip->setFixedSize(width, 18);
    strip->setFrameShape(QFrame::Box);
    SetBackground(strip, Qt::black);
    return strip;
}

} // namespace

frmCustom::frmCustom(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmCustom"_s);
    setWindowTitle(u"Customise"_s);
    // Makes the dialog reachable through the hub.
    m_hub.custom = this;

    Label1 = new QLabel(u"These settings allow you to customise the text, butons and colours of "
                        u"Songhound - while in the Custom Scheme."_s,
                        this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    SetForeground(Label1, QColor(0x00, 0x00, 0x80));

    Frame3 = new QGroupBox(u"Show / Hide Items"_s, this);
    Frame3->setObjectName(u"Frame3"_s);
    chkShowFav = checkBox(u"chkShowFav"_s, u"Show Play Favorites button"_s, Frame3);
    chkShowEdit = checkBox(u"chkShowEdit"_s, u"Show Edit Favorites button"_s, Frame3);
    chkFolders = checkBox(u"chkFolders"_s, u"Show Folder Path"_s, Frame3);
    chkShowPlayAll = checkBox(u"chkShowPlayAll"_s, u"Show Auto-Play button"_s, Frame3);
    chkLabels = checkBox(u"chkLabels"_s, u"Show all Labels"_s, Frame3);
    chkTitle = checkBox(u"chkTitle"_s, u"Show Title"_s, Frame3);
    chkIcons = checkBox(u"chkIcons"_s, u"Show Icons"_s, Frame3);
    cmdApply = new QPushButton(u"Apply"_s, Frame3);
    cmdApply->setObjectName(u"cmdApply"_s);
    auto* items = new QVBoxLayout(Frame3);
    for (QWidget* w : {static_cast<QWidget*>(chkShowFav), static_cast<QWidget*>(chkShowEdit),
                       static_cast<QWidget*>(chkFolders), static_cast<QWidget*>(chkShowPlayAll),
                       static_cast<QWidget*>(chkLabels), static_cast<QWidget*>(chkTitle),
                       static_cast<QWidget*>(chkIcons)})
        items->addWidget(w);
    items->addWidget(cmdApply, 0, Qt::AlignLeft);

    Frame2 = new QGroupBox(u"Colors"_s, this);
    Frame2->setObjectName(u"Frame2"_s);
    cmdLabelColor = new QPushButton(u"Set Label text color"_s, Frame2);
    cmdLabelColor->setObjectName(u"cmdLabelColor"_s);
    cmdSetButtonText = new QPushButton(u"Set Button text color"_s, Frame2);
    cmdSetButtonText->setObjectName(u"cmdSetButtonText"_s);
    auto* colours = new QVBoxLayout(Frame2);
    colours->addWidget(cmdLabelColor);
    colours->addWidget(cmdSetButtonText);

    Frame1 = new QGroupBox(u"Color Picker"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    auto* picker = new QGridLayout(Frame1);
    // One line of the picker. The first three fields point at the dialog's own members, so the
    // loop can create the controls and fill in those members for each colour.
    struct Row {
        QScrollBar** bar;
        QLineEdit** text;
        QLabel** strip;
        const char* caption;
        const char* barName;
        const char* textName;
        const char* stripName;
        QColor colour;
    };
    const Row rows[] = {
        {&HScrollR, &txtR, &picRed, "Red", "HScrollR", "txtR", "picRed", QColor(0xC0, 0, 0)},
        {&HScrollG, &txtG, &picGreen, "Green", "HScrollG", "txtG", "picGreen", QColor(0, 0x80, 0)},
        {&HScrollB, &txtB, &picBlue, "Blue", "HScrollB", "txtB", "picBlue", QColor(0, 0, 0xC0)},
    };
    int line = 0;
    for (const Row& row : rows) {
        auto* caption = new QLabel(QString::fromLatin1(row.caption), Frame1);
        SetForeground(caption, row.colour);
        auto* bar = new QScrollBar(Qt::Horizontal, Frame1);
        bar->setObjectName(QString::fromLatin1(row.barName));
        // One colour channel, 0 to 255.
        bar->setRange(0, 255);
        bar->setValue(0);
        bar->setMinimumWidth(160);
        auto* text = new QLineEdit(u"0"_s, Frame1);
        text->setObjectName(QString::fromLatin1(row.textName));
        // For display only. As nobody can type here, the field holds nothing but numbers from its
        // bar, and ShowPickerColor can convert it without a check.
        text->setEnabled(false);
        text->setFixedWidth(40);
        *row.bar = bar;
        *row.text = text;
        *row.strip = colourStrip(QString::fromLatin1(row.stripName), Frame1, 10);
        picker->addWidget(caption, line, 0);
        picker->addWidget(bar, line, 1);
        picker->addWidget(text, line, 2);
        picker->addWidget(*row.strip, line, 3);
        // The text must be set before ShowPickerColor, which reads the fields and not the bars.
        // ShowPickerColor also paints all strips and Picture1, so no bar may change its value
        // until those exist, which is after this loop.
        connect(bar, &QScrollBar::valueChanged, this, [this, text](int value) {
            text->setText(QString::number(value));
            ShowPickerColor();
        });
        ++line;
    }
    Picture1 = colourStrip(u"Picture1"_s, Frame1, 48);
    // Replaces the strip height of 18, making a square of 48 by 48.
    Picture1->setFixedHeight(48);
    auto* setting = new QLabel(u"Setting"_s, Frame1);
    picker->addWidget(setting, 0, 4, Qt::AlignHCenter);
    // Spans the second and third lines of the picker, below its caption in the first.
    picker->addWidget(Picture1, 1, 4, 2, 1, Qt::AlignHCenter);

    Label2 = new QLabel(u"You can add your own background picture by dragging and dropping it "
                        u"onto Songhound."_s,
                        this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setWordWrap(true);
    SetForeground(Label2, QColor(0x80, 0x00, 0x80));

    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setDefault(true);
    cmdOK->setObjectName(u"cmdOK"_s);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame2);
    right->addWidget(Frame1);
    right->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(Frame3);
    middle->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label2, 1);
    bottom->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(middle);
    layout->addLayout(bottom);

    connect(cmdLabelColor, &QPushButton::clicked, this, &frmCustom::cmdLabelColor_Click);
    connect(cmdSetButtonText, &QPushButton::clicked, this, &frmCustom::cmdSetButtonText_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmCustom::SaveCustomSettings);
    // OK does what Apply does and then closes. The colours are not part of it; they are stored
    // only by their own buttons.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        SaveCustomSettings();
        close();
    });

    // No handler is connected to the boxes, so filling them here neither saves nor applies
    // anything.
    const CustomSettings::Checks checks = CustomSettings::ReadChecks(m_hub.state);
    chkShowFav->setChecked(checks.showFav);
    chkShowEdit->setChecked(checks.showEdit);
    chkFolders->setChecked(checks.folders);
    chkShowPlayAll->setChecked(checks.showPlayAll);
    chkLabels->setChecked(checks.labels);
    chkTitle->setChecked(checks.title);
    chkIcons->setChecked(checks.icons);
    // Sets the strips, Picture1 and m_picker from the three zeros. The picker thus opens on black,
    // whatever colours are stored.
    ShowPickerColor();

    // The size must be final before the window is centred, as the place follows from it.
    adjustSize();
    Twips::CentreOnScreen(this);
}

// Each strip shows its own channel alone and Picture1 the mixture. With 255, 128 and 0 the strips
// are full red, half green and black, and Picture1 is orange.
void frmCustom::ShowPickerColor()
{
    const int red = txtR->text().toInt();
    const int green = txtG->text().toInt();
    const int blue = txtB->text().toInt();
    SetBackground(picRed, QColor(red, 0, 0));
    SetBackground(picGreen, QColor(0, green, 0));
    SetBackground(picBlue, QColor(0, 0, blue));
    // Kept in the scheme's colour type, the form in which both buttons store and apply it.
    // Picture1 is painted from the converted value, so it shows what will be stored.
    m_picker = ColorFromRgb(red, green, blue);
    SetBackground(Picture1, ToQColor(m_picker));
}

// Uses the colour mixed last; moving the bars afterwards changes nothing in the main window until
// the button is pressed again.
void frmCustom::cmdLabelColor_Click()
{
    if (!CustomSettings::StoreColor(m_hub.state, CustomKeys::kLabelsColor, m_picker))
        ReportNotSaved(m_hub, CustomIniFile(m_hub.state), this);
    // Also runs when the write failed, so the user sees the colour even though it was reported as
    // not saved.
    SetMainLabelColor(m_hub.MainWindow(), m_picker);
}

// Works like cmdLabelColor_Click, with the key and the setter for the buttons.
void frmCustom::cmdSetButtonText_Click()
{
    if (!CustomSettings::StoreColor(m_hub.state, CustomKeys::kButtonsColor, m_picker))
        ReportNotSaved(m_hub, CustomIniFile(m_hub.state), this);
    SetMainButtonColor(m_hub.MainWindow(), m_picker, false);
}

// Writes all seven boxes together, so a new box needs a line here and one in the constructor that
// reads it back.
void frmCustom::SaveCustomSettings()
{
    CustomSettings::Checks checks;
    checks.showFav = chkShowFav->isChecked();
    checks.showEdit = chkShowEdit->isChecked();
    checks.folders = chkFolders->isChecked();
    checks.showPlayAll = chkShowPlayAll->isChecked();
    checks.labels = chkLabels->isChecked();
    checks.title = chkTitle->isChecked();
    checks.icons = chkIcons->isChecked();
    if (!CustomSettings::SaveCustomSettings(m_hub.state, checks))
        ReportNotSaved(m_hub, CustomIniFile(m_hub.state), this);
    // Comes after the saving, so that the scheme is applied with the new choices already stored.
    ApplyScheme(m_hub);
}
