#pragma once

#include "core/RowTable.h"

#include <QAbstractTableModel>

namespace tavix {

// A list's rows for a view. Every heading reads "Sort"; sorting reorders the
// rows themselves, so the order on screen is the order that gets saved.
class RowTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    RowTableModel(int columnCount, bool rowsCanBeDragged, QObject *parent = nullptr);

    const RowTable &rows() const { return m_rows; }
    void setRows(RowTable rows);
    void appendRows(const RowTable &rows);
    void appendRow(const QStringList &cells);
    void setRowTexts(int row, const QStringList &cells);
    void removeRowAt(int row);
    QString cellText(int row, int column) const { return m_rows.cellText(row, column); }
    // Counts every change of the rows (setting, adding, changing, removing,
    // sorting, moving): a window that notes it at a load and at each save
    // knows whether it holds changes of its own.
    quint64 revision() const { return m_revision; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    RowTable m_rows;
    bool m_rowsCanBeDragged;
    quint64 m_revision = 0;
};

} // namespace tavix
