/*
 * Shows found songs as rows of a sortable list and turns keys and mouse releases on it into
 * signals, opening no menu itself. A row fills its title and folder from the path when made, while
 * the detail columns wait for SetDetails. For sorting, a row reaches back to its list for the
 * shared collator.
 */
#include "ui/resultslist.h"

#include "core/utilities.h"
#include "results/resultrows.h"
#include "results/songdetails.h"
#include "ui/controls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

ResultRowItem::ResultRowItem(const QString& path) : m_path(path)
{
    const ResultRowCells cells = ResultRowCellsOf(path);
    setText(ResultColumns::Title, cells.title);
    setText(ResultColumns::Path, cells.folder);
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
}

QVariant ResultRowItem::data(int column, int role) const
{
    // The column range is tested before it is used as an index into kColumns.
    if (role == Qt::TextAlignmentRole && column >= 0 && column < ResultColumns::Count
        && ResultColumns::kColumns[column].rightAligned)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (role == Qt::UserRole && column == ResultColumns::Title)
        return m_path;
    // A long title or folder may be cut in its cell: the whole text on hovering.
    if (role == Qt::ToolTipRole && (column == ResultColumns::Title || column == ResultColumns::Path))
        return text(column);
    return QTreeWidgetItem::data(column, role);
}

void ResultRowItem::SetDetails(const SongDetailTexts& texts)
{
    setText(ResultColumns::Length, texts.length);
    setText(ResultColumns::Size, texts.size);
    setText(ResultColumns::Genre, texts.genre);
}

// Called by the tree widget's sorting. A row outside a ResultsListView has no collator to ask and
// falls back to plain string comparison.
bool ResultRowItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* list = qobject_cast<const ResultsListView*>(treeWidget());
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (!list)
        return text(column) < other.text(column);
    return list->Collator().Compare(text(column), other.text(column)) < 0;
}

ResultsListView::ResultsListView(QWidget* parent) : QTreeWidget(parent), m_collator(SortCollator())
{
    // A plain list of rows, one chosen at a time, never edited; rows leave as copies.
    setRootIsDecorated(false);
    // Lets the view measure one row instead of each, which holds only while rows share one height.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDefaultDropAction(Qt::CopyAction);
}

void ResultsListView::keyPressEvent(QKeyEvent* event)
{
    if (IsRowMenuKey(event)) {
        event->accept();
        Q_EMIT rowMenuKey(RowMenuPoint(this));
        return;
    }
    // The current row is noted before the base class moves it, so keyHandled can carry the new
    // row, or null when the key left it unchanged.
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    Q_EMIT keyHandled(event->key(), after != before ? after : nullptr);
}

void ResultsListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The window system's own menu key; the mouse's menu comes with the button's release.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        Q_EMIT rowMenuKey(RowMenuPoint(this));
    }
}

void ResultsListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes with the release before listeners hear of it.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonReleased(event->globalPosition().toPoint());
}

// The offered drop actions are ignored, as rows are only copied out.
void ResultsListView::startDrag(Qt::DropActions)
{
    StartCopyDrag(this, m_dragData);
}
