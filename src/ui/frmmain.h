#pragma once

#include <QMainWindow>

struct UiContext;

/** The main window: search box, favourites buttons, folder list and menus. */
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(UiContext& context, QWidget* parent = nullptr);

private:
    UiContext& m_context;
};
