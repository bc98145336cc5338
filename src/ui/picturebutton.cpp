#include "ui/picturebutton.h"

#include <QMouseEvent>

PictureButton::PictureButton(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

QColor PictureButton::BackColor() const
{
    return palette().color(QPalette::Window);
}

void PictureButton::SetBackColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void PictureButton::ShowFlash()
{
    const QColor red(0xff, 0x00, 0x00);
    SetBackColor(BackColor() == red ? QColor(0x00, 0xff, 0x00) : red);
    repaint();
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT pressed(event->button());
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT hovered();
    event->accept();
}
