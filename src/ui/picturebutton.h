#pragma once

#include <QLabel>

/**
 * A picture used as a button: shows a picture on its back colour, with a hand
 * cursor. Emits pressed on any mouse button going down, clicked when the left
 * button is released over it, and hovered when the mouse moves over it.
 */
class PictureButton : public QLabel {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    QColor BackColor() const;
    void SetBackColor(const QColor& color);
    /**
     * The flash before the button acts: the back colour becomes pure green
     * when it is pure red, otherwise pure red; repainted at once.
     */
    void ShowFlash();

Q_SIGNALS:
    void pressed(Qt::MouseButton button);
    void clicked();
    void hovered();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
