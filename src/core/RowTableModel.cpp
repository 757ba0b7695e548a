/*
 * Exposes a RowTable to Qt views as a flat table, wrapping each change to the rows in the matching
 * model signals and bumping a revision counter. Views see at most the first ShownCellLength
 * characters of a cell, and every column heading reads "Sort". Sorting reorders the stored rows
 * and remaps persistent indexes. When dragging is enabled at construction, a drag carries one row
 * index and moves that row within this model.
 */
#include "core/RowTableModel.h"

#include <QCollator>
#include <QMimeData>

namespace tavix {

namespace {
// A dragged row travels as its index within this list only.
constexpr char RowMimeType[] = "application/x-tavix-row";
// Display, tooltip and accessible text all get the same cut-off start of the cell.
constexpr qsizetype ShownCellLength = 1000;
} // namespace

RowTableModel::RowTableModel(int columnCount, bool rowsCanBeDragged, QObject *parent)
    : QAbstractTableModel(parent), m_rows(columnCount), m_rowsCanBeDragged(rowsCanBeDragged)
{
}

void RowTableModel::setRows(RowTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The revision is raised before endResetModel, so slots on the reset signal already read the
    // new count.
    ++m_revision;
    endResetModel();
}

void RowTableModel::appendRows(const RowTable &rows)
{
    if (rows.isEmpty())
        return;
    // With no rows yet, the incoming table replaces the stored one through a reset instead of
    // being copied in row by row.
    if (m_rows.isEmpty()) {
        setRows(rows);
        return;
    }
    // Appending 3 rows to 5 announces rows 5 to 7 (5 + 3 - 1).
    beginInsertRows({}, m_rows.rowCount(), m_rows.rowCount() + rows.rowCount() - 1);
    for (int r = 0; r < rows.rowCount(); ++r)
        m_rows.appendRow(rows.rowTexts(r));
    ++m_revision;
    endInsertRows();
}

void RowTableModel::appendRow(const QStringList &cells)
{
    const int row = m_rows.rowCount();
    beginInsertRows({}, row, row);
    m_rows.appendRow(cells);
    ++m_revision;
    endInsertRows();
}

void RowTableModel::setRowTexts(int row, const QStringList &cells)
{
    // Columns without a text are cleared and texts beyond the last column are ignored.
    for (int c = 0; c < m_rows.columnCount(); ++c)
        m_rows.setCell(row, c, c < cells.size() ? QStringView(cells.at(c)) : QStringView());
    ++m_revision;
    emit dataChanged(index(row, 0), index(row, m_rows.columnCount() - 1));
}

void RowTableModel::removeRowAt(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.removeRow(row);
    ++m_revision;
    endRemoveRows();
}

int RowTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int RowTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QVariant RowTableModel::data(const QModelIndex &index, int role) const
{
    // Other roles get an invalid QVariant.
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole))
        return {};
    // Laying out a cell of megabytes would hold the window for minutes at
    // every paint; no list column shows more than the start of it.
    return m_rows.cellStart(index.row(), index.column(), ShownCellLength);
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Sort");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex &index) const
{
    // The invalid index is the space outside any row; accepting drops there lets a row be dropped
    // past the last one.
    if (!index.isValid())
        return m_rowsCanBeDragged ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_rowsCanBeDragged)
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags;
}

void RowTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_rows.columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are taken before the rows move, so selections and current items follow
    // their rows.
    const QModelIndexList before = persistentIndexList();

    const int rows = m_rows.rowCount();
    const std::vector<int> newOrder =
        m_rows.sortByColumn(column, order == Qt::AscendingOrder, RowTable::sortCollator());
    ++m_revision;

    std::vector<int> newIndexOf(static_cast<size_t>(rows));
    // newOrder[i] is the old row now at i; inverting it, {2,0,1} gives {1,2,0}, so old row 2 maps
    // to row 0.
    for (int i = 0; i < rows; ++i)
        newIndexOf[size_t(newOrder[size_t(i)])] = i;
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newIndexOf[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool RowTableModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                             const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > m_rows.rowCount() || destinationChild < 0 ||
        destinationChild > m_rows.rowCount())
        return false;
    // A destination inside the moved block or just after it would leave the rows where they are;
    // moving rows 3 and 4 to 3, 4 or 5 is refused.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    m_rows.moveRows(sourceRow, count, destinationChild);
    ++m_revision;
    endMoveRows();
    return true;
}

Qt::DropActions RowTableModel::supportedDropActions() const
{
    return m_rowsCanBeDragged ? Qt::MoveAction : Qt::IgnoreAction;
}

QStringList RowTableModel::mimeTypes() const
{
    return {QLatin1StringView(RowMimeType)};
}

QMimeData *RowTableModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // Only the first index's row is sent, so a drag always moves one row.
    data->setData(QLatin1StringView(RowMimeType), QByteArray::number(indexes.first().row()));
    return data;
}

bool RowTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                    const QModelIndex &) const
{
    return m_rowsCanBeDragged && action == Qt::MoveAction && data &&
           data->hasFormat(QLatin1StringView(RowMimeType));
}

bool RowTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    bool ok = false;
    const int source = data->data(QLatin1StringView(RowMimeType)).toInt(&ok);
    if (!ok || source < 0 || source >= m_rows.rowCount())
        return false;
    // Dropped on a row: the dragged row takes that row's place.
    int destination = parent.isValid() ? parent.row() : row;
    // Row -1 with no parent means the drop landed on empty space, so the row goes to the end.
    if (destination < 0)
        destination = m_rows.rowCount();
    // The destination counts positions before the source row is removed, so row 1 dropped on row 4
    // uses 5 and ends up at row 4.
    if (parent.isValid() && destination > source)
        ++destination;
    // A row dropped on itself gives a refused move, and nothing changes.
    moveRows({}, source, 1, {}, destination);
    // The row has moved already; reporting no drop keeps the view from
    // removing the source row as it would after an ordinary move.
    return false;
}

} // namespace tavix
