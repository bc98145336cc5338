#pragma once

#include <QLabel>

/**
 * A picture used as a button: shows a picture on its back colour, with a hand
 * cursor. Emits pressed on any mouse button going down, clicked when the left
 * button is released over it, and hovered when the mouse moves over it. It
 * takes the focus by Tab and by click (drawn with a focus frame); Space and
 * Enter press and click it. Assistive tools see a button named by its
 * accessible name, or else by its tool tip.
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
    /** What Space, Enter and an assistive tool's press do: pressed, then clicked. */
    void Activate();

Q_SIGNALS:
    void pressed(Qt::MouseButton button);
    void clicked();
    void hovered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
