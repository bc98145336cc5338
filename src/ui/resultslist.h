#pragma once

#include "core/utilities.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>

class QMimeData;
struct SongDetailTexts;

/**
 * One row of the Results list: the song's cells as texts, and the real full
 * path of its file (the item's data under Qt::UserRole in column 0), which is
 * what every command on the row uses. Its cells stand as their columns say
 * (ResultColumns::kColumns). Rows order by the text of the list's sort column, in the list's
 * collation.
 */
class ResultRowItem : public QTreeWidgetItem {
public:
    explicit ResultRowItem(const QString& path);

    const QString& Path() const { return m_path; }
    /** The cells of the song's details (Length, Size, Genre). */
    void SetDetails(const SongDetailTexts& texts);

    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QString m_path;
};

/**
 * The Results list (report view). Besides QTreeWidget's signals it tells its
 * window about each key press after the list has handled it (with the row the
 * key moved to, if any) and about the right button going up; a drag from it
 * carries what its window gives and allows copying only.
 */
class ResultsListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ResultsListView(QWidget* parent = nullptr);

    /** How rows compare when sorted: the program's text collation. */
    const SortCollation& Collator() const { return m_collator; }
    /** Makes the data of a drag that starts in the list (null: no drag). */
    void SetDragData(std::function<QMimeData*()> make) { m_dragData = std::move(make); }

Q_SIGNALS:
    /** A key went down in the list; moved is the row it made current, or null. */
    void keyHandled(int key, QTreeWidgetItem* moved);
    /** The right mouse button went up over the list, at a global position. */
    void rightButtonReleased(const QPoint& globalPos);
    /** The Menu key or Shift+F10: the row menu is wanted at a global position. */
    void rowMenuKey(const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    SortCollation m_collator;
    std::function<QMimeData*()> m_dragData;
};
