#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class UiHub;

/** The About window: maker, version, web and e-mail links. Shown modal. */
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(UiHub& hub, QWidget* parent = nullptr);

    QLabel* Picture3; // a small picture, top left
    QLabel* Picture1; // the program's icon, top right
    QLabel* lblHelp1; // "Made by Wexmoor Software"
    QFrame* Shape1;   // panel behind the lines below
    QLabel* lblHyperlink;
    QLabel* Label3; // "Email"
    QLabel* lblEmail;
    QLabel* lblHelp4; // the version line
    QLabel* lblLegal; // the legal notices
    QPushButton* cmdAboutOK;

    /** Shows the window and waits until it is closed. */
    static void ShowModal(UiHub& hub, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UiHub& m_hub;
};
