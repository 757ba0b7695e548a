#pragma once

#include <QTableView>

namespace tavix {

class RowTable;
class RowTableModel;

// A list of rows under "Sort" headings: one row selectable at a time, a
// selection the user cannot clear by clicking, a click on a heading sorts the
// rows (ascending, then descending), optionally rows reordered by dragging.
class RowListView final : public QTableView
{
    Q_OBJECT

public:
    RowListView(RowTableModel *model, QWidget *parent);

    RowTableModel *rowModel() const { return m_model; }

    // The selected row, -1 for none.
    int ListIndex() const;
    void setListIndex(int row);
    // The first visible row.
    int ScrollPosition() const;
    void setScrollPosition(int row);
    // Shows rows read anew in place of the ones shown, keeping the selected
    // row and the first visible one where a row of the same name is still
    // there. The selection changes quietly: what the entry fields hold stays.
    void replaceRowsKeepingView(RowTable rows);

signals:
    void selectionChangedTo(int row);
    // A double-click on the rows' area: on a row or on the empty part below
    // the rows alike.
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    RowTableModel *m_model;
};

} // namespace tavix
