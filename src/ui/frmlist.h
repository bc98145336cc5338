#pragma once

#include "lists/listmaker.h"

#include <QDialog>

#include <memory>

class BackgroundTask;
class ListProgress;
class QLabel;
struct ListSessionOutcome;
class QLineEdit;
class QPushButton;
class UiHub;

/**
 * The Make List dialog: writes a text or HTML list of every song under the
 * search folders onto the desktop. Hidden while its list is made, unloaded by
 * FinishList when the run is over, or by Cancel.
 */
class frmList : public QDialog {
    Q_OBJECT
public:
    explicit frmList(UiHub& hub, QWidget* parent = nullptr);
    ~frmList() override;

    QLabel* lblList1;
    QPushButton* cmdMakeList; // "Text List"
    QLabel* Label1;
    QPushButton* cmdHTML;     // "HTML List"
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* txtFileName;   // the list name, without extension
    QPushButton* cmdCancel;

    /**
     * After every run, whatever its outcome: the main window's search picture
     * and button come back (its Stop picture goes), the program is no longer
     * busy and the dialog is unloaded.
     */
    void FinishList();
    /** Shown and brought forward by the hub: the keyboard goes to the list name. */
    void FocusName();

public Q_SLOTS:
    /** Escape and the title bar's close button unload the dialog, as Cancel does. */
    void reject() override;

private:
    void cmdMakeList_Click();
    void cmdHTML_Click();
    void cmdCancel_Click();
    void MakeListRun(ListKind kind);
    /** The run's walk has ended: its outcome is shown and the dialog unloaded. */
    void listWalkEnded();

    UiHub& m_hub;
    BackgroundTask* m_walk = nullptr; // the list's walk, sorting and writing
    std::unique_ptr<ListProgress> m_windows;
    ListRequest m_request;
    QString m_folder;
    std::shared_ptr<ListSessionOutcome> m_outcome;
};
