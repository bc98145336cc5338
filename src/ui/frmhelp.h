#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class UiHub;
enum class HelpTopic;

/** The Help window: six short pages and the e-mail link. Not modal. */
class frmHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmHelp(UiHub& hub, QWidget* parent = nullptr);

    QPlainTextEdit* txtHelp;
    QPushButton* cmdGeneral;
    QPushButton* cmdSearching;
    QPushButton* cmdLists;
    QPushButton* cmdFavorites;
    QPushButton* cmdOptions;
    QPushButton* cmdTags;
    QLabel* Label1;
    QLabel* lblEmail;
    QPushButton* cmdOK; // "&Close"

    /** Shows a page from its top. */
    void ShowPage(HelpTopic topic);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UiHub& m_hub;
};
