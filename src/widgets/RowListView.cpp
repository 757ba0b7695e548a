#include "widgets/RowListView.h"

#include "core/RowTableModel.h"

#include <QHeaderView>
#include <QScrollBar>

namespace tavix {

RowListView::RowListView(RowTableModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);

    // Fixed sizes everywhere: nothing is measured per row, so big lists stay fast.
    QHeaderView *vertical = verticalHeader();
    vertical->hide();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView *horizontal = horizontalHeader();
    horizontal->setSectionResizeMode(QHeaderView::Stretch);
    horizontal->setSectionsMovable(false);
    horizontal->setHighlightSections(false);
    horizontal->setSortIndicatorShown(true);
    // No section carries the indicator until the user clicks one, so turning
    // sorting on does not reorder the rows.
    horizontal->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    // A sort is the one change that announces itself with the sort hint.
    connect(
        model, &QAbstractItemModel::layoutAboutToBeChanged, this,
        [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
            if (hint == QAbstractItemModel::VerticalSortHint &&
                m_model->rowCount() >= BusyCursor::ManyRows)
                m_sorting.emplace(true);
        });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_sorting.reset(); });

    if (model->supportedDropActions() & Qt::MoveAction) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setDragDropOverwriteMode(false);
    }

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionChangedTo(ListIndex()); });
}

void RowListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt reports a double-click on a row only; the list's empty part counts too.
    QTableView::mouseDoubleClickEvent(event);
    emit listDoubleClicked();
}

int RowListView::ListIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RowListView::setListIndex(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
}

int RowListView::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void RowListView::setScrollPosition(int row)
{
    verticalScrollBar()->setValue(row);
}

QItemSelectionModel::SelectionFlags RowListView::selectionCommand(const QModelIndex &index,
                                                                  const QEvent *event) const
{
    // Clicks on empty space and Ctrl-clicks on the selected row would clear the
    // selection: once a row is selected it stays selected until another is.
    if (!index.isValid() || selectionModel()->isRowSelected(index.row(), {}))
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

} // namespace tavix
