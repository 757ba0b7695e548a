#include "widgets/RowListView.h"

#include "core/RowTableModel.h"

#include <QApplication>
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

void RowListView::scrollToRow(int row)
{
    // The scroll bar learns of rows just added only at the next layout, and
    // would hold the value below it until then.
    updateGeometries();
    scrollTo(m_model->index(row, 0), EnsureVisible);
}

void RowListView::keyboardSearch(const QString &search)
{
    const int rows = m_model->rowCount();
    if (rows == 0 || search.isEmpty())
        return;
    // Qt's own search asks the model for every cell's text; the rows' stored
    // bytes answer without making a string per row. The rules are Qt's: a new
    // search begins after the current row, keys typed within the keyboard
    // input interval extend it from the current row, and one key pressed over
    // and over steps through the rows that start with it.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool goingOn =
        m_sinceTyped.isValid() && m_sinceTyped.elapsed() <= QApplication::keyboardInputInterval();
    m_sinceTyped.start();
    m_typed = goingOn ? m_typed + search : search;
    const bool sameKey = m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size();
    const QString wanted = sameKey ? QString(m_typed.back()) : m_typed;
    int from = current < 0 ? 0 : current;
    if (current >= 0 && (!goingOn || sameKey))
        from = current + 1 < rows ? current + 1 : 0;
    const int found = m_model->rows().findPrefix(0, wanted, from);
    if (found >= 0)
        setCurrentIndex(m_model->index(found, 0));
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
