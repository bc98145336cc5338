#pragma once

#include <QTableView>

#include <functional>

class QMimeData;

/**
 * The list of the Favorites window: a report view of rows (Title and Path)
 * over a model, one row chosen at a time, never edited. It tells its window
 * about each key press after the list has handled it (with the row the key
 * made current, if any), about the right button going up and about drops; a
 * drag from it carries what its window gives and allows copying only.
 */
class FavoritesList : public QTableView {
    Q_OBJECT
public:
    explicit FavoritesList(QWidget* parent = nullptr);

    /** Makes the data of a drag that starts in the list (null: no drag). */
    void SetDragData(std::function<QMimeData*()> make) { m_dragData = std::move(make); }

Q_SIGNALS:
    /** A key went down in the list; moved is the row (0-based) it made current, or -1. */
    void keyHandled(int key, int moved);
    /** The right mouse button went up over the list, at a global position. */
    void rightButtonReleased(const QPoint& globalPos);
    /** The Menu key or Shift+F10: the row menu is wanted at a global position. */
    void rowMenuKey(const QPoint& globalPos);
    /** Something was dropped on the list. */
    void dropped(const QMimeData* data);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<QMimeData*()> m_dragData;
};
