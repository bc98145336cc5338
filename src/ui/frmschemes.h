#pragma once

#include <QDialog>
#include <QList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class UiHub;

/**
 * The Color Schemes dialog: one option per scheme (the hidden options 0, 7, 8,
 * 9 and 12 included), Apply, Custom Settings and Close. Not modal.
 */
class frmSchemes : public QDialog {
    Q_OBJECT
public:
    explicit frmSchemes(UiHub& hub, QWidget* parent = nullptr);

    QGroupBox* Frame1;            // "Select Color Scheme (Skin)"
    QList<QRadioButton*> Option1; // index = scheme number; objectName "Option1_<index>"
    QPushButton* cmdOK;           // "Apply", the default button
    QPushButton* cmdCustom;       // "Custom Settings"
    QPushButton* cmdClose;        // "Close"

    /** Index of the selected option; -1 when none is. */
    int SelectedOption() const;

private:
    void cmdOK_Click();
    void cmdCustom_Click();

    UiHub& m_hub;
    QButtonGroup* m_group;
};
