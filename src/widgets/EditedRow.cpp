/*
 * Keeps the selected row's texts from before a reload, then compares each field with them after:
 * an untouched field takes the row's new text, and a typed field whose row text also changed sets
 * the clash flag.
 */
#include "widgets/EditedRow.h"

#include "core/RowTableModel.h"

namespace tavix {

void EditedRow::remember(const RowTableModel &rows, int selected)
{
    m_before = selected >= 0 ? rows.rows().rowTexts(selected) : QStringList();
}

bool EditedRow::follow(const RowTableModel &rows, int selected)
{
    if (m_before.isEmpty())
        return true;
    const QStringList before = std::exchange(m_before, QStringList());
    if (selected < 0) {
        m_clashes = false;
        return false;
    }
    const QStringList now = rows.rows().rowTexts(selected);
    for (size_t i = 0; i < m_fields.size() && qsizetype(i) < now.size(); ++i) {
        const Field &field = m_fields[i];
        const QString shown = field.text();
        // Shown "a", before "a", now "b": the field becomes "b"; shown "x", now "b": a clash.
        if (shown == before.at(qsizetype(i)))
            field.setText(now.at(qsizetype(i)));
        else if (now.at(qsizetype(i)) != before.at(qsizetype(i)) && shown != now.at(qsizetype(i)))
            m_clashes = true;
    }
    return true;
}

void EditedRow::reset()
{
    m_before.clear();
    m_clashes = false;
}

} // namespace tavix
