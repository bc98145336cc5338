#pragma once

#include <QDialog>

class UiHub;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/**
 * The Set Folders dialog: the folders and drives to search (joined by "*"),
 * whether sub-folders are searched, and whole-computer search for this run.
 * Shown without waiting; destroyed when it closes.
 */
class frmFolders : public QDialog {
    Q_OBJECT
public:
    explicit frmFolders(UiHub& hub, QWidget* parent = nullptr);

    /** The folder list box shows folderList (the stored list, asked for by the hub). */
    void ShowFolderList(const QString& folderList);

    QLabel* lblInstr1;
    QLabel* lblTitle2;
    QGroupBox* Frame1;
    QLabel* Label2;
    QLabel* lblFolderInstr2;
    QLabel* lblStar;
    QLabel* lblFolderExample;
    QLabel* lblExFolders;
    QLineEdit* txtFolders;
    QPushButton* cmdClear;
    QPushButton* cmdBrowseform;
    QPushButton* cmdFolderCancel;
    QPushButton* cmdOKfolders;
    QCheckBox* chkIncludeSubFolders;
    QLabel* lblIncludeSubFolders;
    QCheckBox* chkWholePC;
    QLabel* Label1;

private:
    void cmdBrowseform_Click();
    void cmdClear_Click();
    void chkWholePC_Click(bool ticked);
    void cmdOKfolders_Click();
    void cmdFolderCancel_Click();

    UiHub& m_hub;
};
