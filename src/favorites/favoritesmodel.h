#pragma once

#include "favorites/favoritelines.h"

#include <QAbstractTableModel>

#include <functional>

/**
 * The rows of the Favorites window as a table of two columns, Title and Path,
 * over the working list of the favourites file. A row's texts are made when a
 * view asks for them, so showing a million favourites costs no more than the
 * rows on the screen. Every change to the rows marks them changed; they are in
 * step with the file again when read from it (SetContent) or told so.
 */
class FavoritesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TitleColumn, PathColumn, ColumnCount };

    explicit FavoritesModel(QObject* parent = nullptr);

    /** The rows of a favourites file's content (as read); in step with the file. */
    void SetContent(QByteArray data);
    const FavoriteLines& Lines() const { return m_lines; }
    int Count() const { return static_cast<int>(m_lines.Count()); }
    /** The real full path of the song at row (0-based), from its line. */
    QString FullPath(int row) const;

    // Changes, rows 0-based.
    /** Puts song at row (Count() appends); a song without a line is not taken. */
    void Insert(int row, const FavoriteRow& song);
    void Remove(int row);
    /** Moves the song at from to to (counted after taking it away). */
    void Move(int from, int to);
    /** Orders the rows by Title, A to Z or Z to A. */
    void Sort(bool descending);
    /** No rows (the file's header and tail stay for saving). */
    void ClearSongs();

    /** True when the rows were changed since they were last in step with the file. */
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset(const std::function<void()>& change);

    FavoriteLines m_lines;
    bool m_changed = false;
};
