/*
 * Turns a label into a button by translating mouse, key and assistive-tool input into the pressed,
 * clicked and hovered signals. Mouse handlers emit the signals themselves, while keys and the
 * accessible press action go through Activate. The back colour lives in the palette's Window role,
 * which the automatic fill, the flash and the focus frame share.
 */
#include "ui/picturebutton.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

/** A picture button as assistive tools see it: a button with a press action. */
class PictureButtonAccessible final : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? widget()->toolTip() : name;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<PictureButton*>(widget())->Activate();
    }
};

QAccessibleInterface* pictureButtonFactory(const QString& className, QObject* object)
{
    // A null answer leaves the object to Qt's other accessibility factories.
    if (className == QLatin1String("PictureButton") && object && object->isWidgetType())
        return new PictureButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

PictureButton::PictureButton(QWidget* parent) : QLabel(parent)
{
    // A static initialiser runs once per process, so further buttons do not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pictureButtonFactory);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    // Without tracking, Qt sends moves only while a mouse button is held, and hovered would miss a
    // plain hover.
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
    // An update would wait for the event loop, and the flash could be lost if the caller goes
    // straight on to work.
    repaint();
}

void PictureButton::Activate()
{
    Q_EMIT pressed(Qt::LeftButton);
    Q_EMIT clicked();
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keypad's Enter carries KeypadModifier, so that one is let through; Ctrl+Enter, for
        // example, goes to the base class.
        if (event->modifiers() & ~Qt::KeypadModifier) {
            QLabel::keyPressEvent(event);
            return;
        }
        event->accept();
        Activate();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void PictureButton::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // One pixel in on each side: a 40 x 30 button gets a 38 x 28 frame at (1, 1).
    option.rect = rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = BackColor();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT pressed(event->button());
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, even outside it, so dragging off the
    // button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT hovered();
    event->accept();
}
