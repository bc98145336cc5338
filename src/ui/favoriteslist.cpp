#include "ui/favoriteslist.h"

#include "ui/controls.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

FavoritesList::FavoritesList(QWidget* parent) : QTableView(parent)
{
    // Whole rows of one line each, no grid and no row numbers, like the Results list.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    verticalHeader()->hide();
    // Every row as high as the others: nothing is measured per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
}

QModelIndex FavoritesList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The keys work on rows, as in the Results list: Home and End go to the
    // first and last row, Left and Right scroll the columns.
    const int rows = model() ? model()->rowCount() : 0;
    switch (action) {
    case MoveHome:
        return rows ? model()->index(0, 0) : QModelIndex();
    case MoveEnd:
        return rows ? model()->index(rows - 1, 0) : QModelIndex();
    case MoveLeft:
    case MoveRight:
        horizontalScrollBar()->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
        return currentIndex();
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

void FavoritesList::keyPressEvent(QKeyEvent* event)
{
    if (IsRowMenuKey(event)) {
        event->accept();
        Q_EMIT rowMenuKey(RowMenuPoint(this));
        return;
    }
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    Q_EMIT keyHandled(event->key(), after.isValid() && after.row() != before.row() ? after.row() : -1);
}

void FavoritesList::contextMenuEvent(QContextMenuEvent* event)
{
    // The window system's own menu key; the mouse's menu comes with the button's release.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        Q_EMIT rowMenuKey(RowMenuPoint(this));
    }
}

void FavoritesList::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonReleased(event->globalPosition().toPoint());
}

void FavoritesList::startDrag(Qt::DropActions)
{
    StartCopyDrag(this, m_dragData);
}

void FavoritesList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        AcceptAsCopy(event);
    else
        event->ignore();
}

void FavoritesList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        AcceptAsCopy(event);
    else
        event->ignore();
}

void FavoritesList::dropEvent(QDropEvent* event)
{
    AcceptAsCopy(event);
    Q_EMIT dropped(event->mimeData());
}
