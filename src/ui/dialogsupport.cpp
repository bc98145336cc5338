/*
 * Centres a window in the part of its screen left free by panels, using the size it has at the
 * call.
 */
#include "ui/dialogsupport.h"

#include <QGuiApplication>
#include <QScreen>

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
