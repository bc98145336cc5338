/*
 * Lets the user pick a color scheme from radio buttons and applies it to the program. One number
 * stands for a scheme throughout: its place in Option1, its id in the button group and the value
 * that is stored. The constructor builds the options and ticks the stored one. Apply saves the
 * ticked number, applies the scheme and leaves the dialog open, while Custom Settings stores the
 * custom number, opens the custom window and closes this one.
 */
#include "ui/frmschemes.h"

#include "appearance/schemes.h"
#include "core/appstate.h"
#include "ui/savefailure.h"
#include "ui/schemeapplier.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmSchemes::frmSchemes(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_hub(hub)
{
    setObjectName(u"frmSchemes"_s);
    setWindowTitle(u"Color Schemes"_s);
    m_hub.schemes = this;

    Frame1 = new QGroupBox(u"Select Color Scheme (Skin)"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    Frame1->setStyleSheet(u"QGroupBox::title { color: #000080; }"_s);
    auto* options = new QVBoxLayout(Frame1);
    m_group = new QButtonGroup(this);
    // The options in the order the user sees them; the hidden ones sit in the
    // same array so that stored numbers keep selecting by index.
    for (int index = 0; index < ModuleSchemes::kOptionCount; ++index) {
        auto* option = new QRadioButton(ModuleSchemes::OptionCaption(index), Frame1);
        option->setObjectName(u"Option1_%1"_s.arg(index));
        option->setVisible(ModuleSchemes::IsOptionVisible(index));
        // With the index as id, checkedId() gives the scheme number without a lookup.
        m_group->addButton(option, index);
        Option1.append(option);
    }
    // The order on screen is set here and not by the index. A new option must be named in one of
    // these two lists, or it gets no place in the layout.
    for (int index : {1, 2, 3, 4, 5, 6, ModuleSchemes::kClassic, ModuleSchemes::kCustom})
        options->addWidget(Option1[index]);
    // Hidden buttons take no room in a Qt layout, so these leave no gap.
    for (int index : {0, 7, 8, 9, 12})
        options->addWidget(Option1[index]);

    cmdOK = new QPushButton(u"Apply"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdCustom = new QPushButton(u"Custom Settings"_s, this);
    cmdCustom->setObjectName(u"cmdCustom"_s);
    cmdClose = new QPushButton(u"Close"_s, this);
    cmdClose->setObjectName(u"cmdClose"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCustom);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmSchemes::cmdOK_Click);
    connect(cmdCustom, &QPushButton::clicked, this, &frmSchemes::cmdCustom_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    // The result is used as an index unchecked, so it must lie from 0 to kOptionCount - 1.
    const int selected = ModuleSchemes::SchemeOptionToSelect(ModuleSchemes::ReadStoredScheme(m_hub.state));
    Option1[selected]->setChecked(true);

    // Sized first, because centring needs the final size.
    adjustSize();
    Twips::CentreOnScreen(this);
}

int frmSchemes::SelectedOption() const
{
    return m_group->checkedId();
}

void frmSchemes::cmdOK_Click()
{
    if (!ModuleSchemes::SaveSchemeChoice(m_hub.state, SelectedOption()))
        ReportNotSaved(m_hub, m_hub.state.SettingsFile(), this);
    ApplyScheme(m_hub);
}

void frmSchemes::cmdCustom_Click()
{
    // Stores the custom number whichever option is ticked.
    if (!ModuleSchemes::StoreScheme(m_hub.state, QString::number(ModuleSchemes::kCustom)))
        ReportNotSaved(m_hub, m_hub.state.SettingsFile(), this);
    ApplyScheme(m_hub);
    m_hub.ShowCustom();
    close();
}
