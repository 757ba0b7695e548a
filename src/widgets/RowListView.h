#pragma once

#include "widgets/BusyCursor.h"

#include <QElapsedTimer>
#include <QTableView>

#include <optional>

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
    // Scrolls as little as it takes to bring the row into view.
    void scrollToRow(int row);

    // Typing in the list selects the next row whose name starts with what was
    // typed, letter case ignored; keys typed in quick succession add up.
    void keyboardSearch(const QString &search) override;

    // Keyboard forms of the mouse's ways to order the rows. A heading's sort
    // as a click on it sorts (again: the reverse order); the selected row
    // moved one place up or down as dragging it onto its neighbour moves it,
    // in a list whose rows can be dragged. Each is told to screen readers.
    void sortByHeading(int column);
    void moveSelectedRow(int by);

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
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    // The row equal to texts nearest to row near, else the first of its name; -1 for none.
    int sameRowNear(const QStringList &texts, int near) const;
    // Sets the list's accessible description and tells assistive technology.
    void announce(const QString &text);

    RowTableModel *m_model;
    QString m_typed;
    QElapsedTimer m_sinceTyped;
    // Held while a big list sorts.
    std::optional<BusyCursor> m_sorting;
};

} // namespace tavix
