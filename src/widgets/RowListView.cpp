#include "widgets/RowListView.h"

#include "core/RowTable.h"
#include "core/RowTableModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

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

void RowListView::replaceRowsKeepingView(RowTable rows)
{
    const int selected = ListIndex();
    const QString selectedName = selected >= 0 ? m_model->cellText(selected, 0) : QString();
    const int top = ScrollPosition();
    const bool topShown = top < m_model->rowCount();
    const QString topName = topShown ? m_model->cellText(top, 0) : QString();
    {
        const QSignalBlocker quiet(this);
        m_model->setRows(std::move(rows));
        setListIndex(selected >= 0 ? m_model->rows().findRow(0, selectedName) : -1);
    }
    const int topNow = topShown ? m_model->rows().findRow(0, topName) : -1;
    setScrollPosition(topNow >= 0 ? topNow : top);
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
