/*
 * Shows the favourites as a two-column table over a FavoriteLines, which holds the songs; the
 * model adds range checks and the notices Qt views need. Each change to the songs runs between a
 * begin and an end call, and m_changed is set by edits and cleared by SetContent.
 */
#include "favorites/favoritesmodel.h"

#include "core/playlistline.h"

#include <algorithm>

using namespace Qt::StringLiterals;

FavoritesModel::FavoritesModel(QObject* parent) : QAbstractTableModel(parent) {}

// Wraps changes that touch many rows at once; views drop their selection and read everything
// again.
void FavoritesModel::reset(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

void FavoritesModel::SetContent(QByteArray data)
{
    reset([&] { m_lines = FavoriteLines(std::move(data)); });
    m_changed = false;
}

QString FavoritesModel::FullPath(int row) const
{
    return PathOfPlaylistLine(m_lines.Line(row));
}

void FavoritesModel::Insert(int row, const FavoriteRow& song)
{
    // Must come before beginInsertRows: FavoriteLines takes no song without a line, and views
    // would be told of a row that never arrives.
    if (song.Line.isEmpty())
        return;
    row = std::clamp(row, 0, Count());
    beginInsertRows({}, row, row);
    m_lines.Insert(row, song);
    endInsertRows();
    m_changed = true;
}

void FavoritesModel::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows({}, row, row);
    m_lines.Remove(row);
    endRemoveRows();
    m_changed = true;
}

void FavoritesModel::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        return;
    // The upper bound is valid because the check on from has shown there is at least one row.
    to = std::clamp(to, 0, Count() - 1);
    if (to != from) {
        // Qt counts the place before the taking: one further down when moving down.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        // Moving row 1 to 3 announces 4 to Qt but passes 3 here, as FavoriteLines counts after the
        // taking.
        m_lines.Move(from, to);
        endMoveRows();
    }
    m_changed = true;
}

void FavoritesModel::Sort(bool descending)
{
    reset([&] { m_lines.Sort(descending); });
    m_changed = true;
}

void FavoritesModel::ClearSongs()
{
    reset([&] { m_lines.ClearSongs(); });
    m_changed = true;
}

int FavoritesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int FavoritesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FavoritesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
        return {};
    // Split afresh from the line at each request, so no titles or folders are stored.
    const FavoriteRow row = SplitFavoritePath(FullPath(index.row()));
    return index.column() == TitleColumn ? row.Title : row.Path;
}

QVariant FavoritesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == TitleColumn ? u"Title"_s : u"Path"_s;
}

Qt::ItemFlags FavoritesModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space between and below rows, so songs can be dropped there
    // but not onto a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}
