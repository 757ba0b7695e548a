#include "widgets/RowListView.h"

#include "core/RowTable.h"
#include "core/RowTableModel.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>
#include <memory>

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
    // Rows set anew (another Topic, or the file as another program left it)
    // are in the order of their file: no heading is sorted by.
    connect(model, &QAbstractItemModel::modelReset, horizontal,
            [horizontal] { horizontal->setSortIndicator(-1, Qt::AscendingOrder); });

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

void RowListView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Ctrl+1 sorts by the first column, Ctrl+2 by the second, and so on.
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_1 &&
        key < Qt::Key_1 + std::min(m_model->columnCount(), 9)) {
        sortByHeading(key - Qt::Key_1);
        return;
    }
    if (modifiers == Qt::AltModifier && (key == Qt::Key_Up || key == Qt::Key_Down) &&
        dragEnabled()) {
        moveSelectedRow(key == Qt::Key_Up ? -1 : 1);
        return;
    }
    QTableView::keyPressEvent(event);
}

void RowListView::sortByHeading(int column)
{
    // What a click on the heading does: a new heading sorts from A to Z, the
    // heading sorted by last reverses its order.
    QHeaderView *header = horizontalHeader();
    const Qt::SortOrder order = header->sortIndicatorSection() == column &&
                                        header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    header->setSortIndicator(column, order);
    announce(QStringLiteral("Sorted by column %1, %2")
                 .arg(column + 1)
                 .arg(order == Qt::AscendingOrder ? QStringLiteral("A to Z")
                                                  : QStringLiteral("Z to A")));
}

void RowListView::moveSelectedRow(int by)
{
    const int row = ListIndex();
    const int neighbour = row + by;
    if (row < 0 || neighbour < 0 || neighbour >= m_model->rowCount())
        return;
    // The row travels as a drag would carry it and is dropped on its neighbour.
    const std::unique_ptr<QMimeData> dragged(m_model->mimeData({m_model->index(row, 0)}));
    const QModelIndex target = m_model->index(neighbour, 0);
    if (!m_model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, -1, target))
        return;
    m_model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, target);
    scrollTo(m_model->index(neighbour, 0));
    announce(QStringLiteral("Moved to row %1 of %2").arg(neighbour + 1).arg(m_model->rowCount()));
}

void RowListView::announce(const QString &text)
{
    setAccessibleDescription(text);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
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

int RowListView::sameRowNear(const QStringList &texts, int near) const
{
    // The entry fields were filled from the whole row, and Update writes
    // them back to the row selected: among rows of one name, the one equal in
    // every field and nearest where it was is that row; a row changed
    // elsewhere is known by its name alone.
    const RowTable &rows = m_model->rows();
    int found = -1;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.cellText(row, 0) != texts.first() || rows.rowTexts(row) != texts)
            continue;
        if (found < 0 || std::abs(row - near) < std::abs(found - near))
            found = row;
    }
    return found >= 0 ? found : rows.findRow(0, texts.first());
}

void RowListView::replaceRowsKeepingView(RowTable rows)
{
    const int selected = ListIndex();
    const QStringList selectedRow =
        selected >= 0 ? m_model->rows().rowTexts(selected) : QStringList();
    const int top = ScrollPosition();
    const bool topShown = top < m_model->rowCount();
    const QString topName = topShown ? m_model->cellText(top, 0) : QString();
    {
        const QSignalBlocker quiet(this);
        m_model->setRows(std::move(rows));
        setListIndex(selected >= 0 ? sameRowNear(selectedRow, selected) : -1);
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
