#pragma once

#include "appearance/schemecolor.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class UiHub;

/**
 * The Customise dialog of the custom scheme: which items the main window
 * shows, the label and button colours (mixed in a small colour picker) and
 * Apply/OK. Not modal.
 */
class frmCustom : public QDialog {
    Q_OBJECT
public:
    explicit frmCustom(UiHub& hub, QWidget* parent = nullptr);

    QLabel* Label1;
    QGroupBox* Frame3; // "Show / Hide Items"
    QCheckBox* chkShowFav;
    QCheckBox* chkShowEdit;
    QCheckBox* chkFolders;
    QCheckBox* chkShowPlayAll;
    QCheckBox* chkLabels;
    QCheckBox* chkTitle;
    QCheckBox* chkIcons;
    QPushButton* cmdApply;
    QGroupBox* Frame2; // "Colors"
    QPushButton* cmdLabelColor;
    QPushButton* cmdSetButtonText;
    QGroupBox* Frame1; // "Color Picker"
    QScrollBar* HScrollR;
    QScrollBar* HScrollG;
    QScrollBar* HScrollB;
    QLineEdit* txtR;
    QLineEdit* txtG;
    QLineEdit* txtB;
    QLabel* picRed;
    QLabel* picGreen;
    QLabel* picBlue;
    QLabel* Picture1; // the mixed colour
    QLabel* Label2;
    QPushButton* cmdOK;

    /** The colour Picture1 shows now. */

private:
    void ShowPickerColor();
    void cmdLabelColor_Click();
    void cmdSetButtonText_Click();
    void SaveCustomSettings();

    UiHub& m_hub;
    SchemeColor m_picker = 0;
};
