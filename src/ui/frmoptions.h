#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class UiHub;

/** The Options dialog: five on/off settings, stored by OK. Not modal. */
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(UiHub& hub, QWidget* parent = nullptr);

    QCheckBox* chkTrackInfo;
    QCheckBox* chkLastSearch;
    QCheckBox* chkRandFav;
    QCheckBox* chkBackGrndStretch;
    QCheckBox* chkRememberFolders;
    QCheckBox* chkFoldAccents;
    QCheckBox* chkMatchFolders;
    QPushButton* cmdOK;

private:
    void cmdOK_Click();

    UiHub& m_hub;
};
