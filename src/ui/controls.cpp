/*
 * Small helpers that set up and wire controls for the windows: factories that give a new child
 * widget its name and fixed traits, drag and drop that holds to copying, the keyboard way into a
 * row menu, and the links from a check box to its caption or command. They share no state. A new
 * control belongs to the parent passed in, and a filter, drag or connection to the control it
 * serves, so callers delete nothing.
 */
#include "ui/controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* NamedFrame(QWidget* parent, const QString& name, QFrame::Shape shape)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Plain);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
}

QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void AcceptAsCopy(QDropEvent* event)
{
    // accept() keeps the action set here, whereas acceptProposedAction() would take over a move
    // the source proposed.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void StartCopyDrag(QWidget* source, const std::function<QMimeData*()>& make)
{
    QMimeData* data = make ? make() : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(source);
    // The drag takes ownership of the data, and Qt deletes the drag itself when it ends; exec
    // returns only then.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool IsRowMenuKey(const QKeyEvent* event)
{
    // Menu counts with any modifiers held, F10 only with Shift alone: Ctrl+Shift+F10 is not a row
    // menu key.
    return event->key() == Qt::Key_Menu
           || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

QPoint RowMenuPoint(const QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    const QRect row = current.isValid() ? view->visualRect(current) : QRect();
    // visualRect is in viewport coordinates, so a row scrolled out of sight misses the viewport's
    // rectangle and the menu goes to the centre. A visible row at y 60, 20 high, gives y 79, its
    // last pixel line.
    const QPoint at = row.isValid() && view->viewport()->rect().intersects(row)
                          ? row.bottomLeft()
                          : view->viewport()->rect().center();
    return view->viewport()->mapToGlobal(at);
}

namespace {

/** Passes a click on a caption on to its check box. */
class CaptionClicks final : public QObject {
public:
    CaptionClicks(QLabel* caption, QCheckBox* box) : QObject(caption), m_box(box) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_box
            && m_box->isEnabled()) {
            m_box->click();
            return true;
        }
        return false;
    }

private:
    // The filter lives as long as the caption; the guarded pointer turns null if the box is
    // deleted first.
    QPointer<QCheckBox> m_box;
};

} // namespace

void OnCommandTicked(QCheckBox* box, const std::function<void()>& command)
{
    // toggled, not clicked: an assistive toggle changes the state without a
    // click; the command's own unticking toggles back and runs nothing.
    QObject::connect(box, &QCheckBox::toggled, box, [command](bool ticked) {
        if (ticked)
            command();
    });
}

void LinkCaption(QLabel* caption, QCheckBox* box)
{
    // Cursor and text are copied once here, so a caption changed later needs its box's accessible
    // name set again.
    caption->installEventFilter(new CaptionClicks(caption, box));
    caption->setCursor(box->cursor());
    box->setAccessibleName(caption->text());
}
