#include "app/RowTable.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace tavix {

RowTable::RowTable(int columnCount) : m_columnCount(columnCount) {}

RowTable RowTable::fromTabText(QString text, int columnCount)
{
    RowTable table(columnCount);
    table.m_text = std::move(text);
    const QChar *data = table.m_text.constData();
    const qsizetype size = table.m_text.size();
    std::vector<Span> &cells = table.m_cells;

    qsizetype i = 0;
    while (i < size) {
        // One line: [i, lineEnd).
        qsizetype lineEnd = i;
        while (lineEnd < size && data[lineEnd] != u'\n' && data[lineEnd] != u'\r')
            ++lineEnd;
        if (lineEnd > i) {
            int column = 0;
            qsizetype fieldStart = i;
            for (qsizetype j = i; j <= lineEnd && column < columnCount; ++j) {
                if (j == lineEnd || data[j] == u'\t') {
                    cells.push_back({fieldStart, j - fieldStart});
                    ++column;
                    fieldStart = j + 1;
                }
            }
            for (; column < columnCount; ++column)
                cells.push_back({0, 0});
        }
        i = lineEnd;
        if (i < size && data[i] == u'\r')
            ++i;
        if (i < size && data[i] == u'\n')
            ++i;
    }
    return table;
}

QByteArray RowTable::toTabText() const
{
    QString out;
    qsizetype total = 0;
    for (const Span &s : m_cells)
        total += s.length + 1;
    out.reserve(total + rowCount());
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_columnCount; ++c) {
            out += cell(r, c);
            out += u'\t';
        }
        out += u'\n';
    }
    // Text that begins with U+FEFF would read back as a byte-order mark and
    // lose that character, so it gets a real mark in front.
    if (out.startsWith(QChar(0xFEFF)))
        return "\xEF\xBB\xBF" + out.toUtf8();
    return out.toUtf8();
}

QStringList RowTable::rowTexts(int row) const
{
    QStringList texts;
    texts.reserve(m_columnCount);
    for (int c = 0; c < m_columnCount; ++c)
        texts.append(cellText(row, c));
    return texts;
}

QString RowTable::sanitized(QStringView text)
{
    QString clean = text.toString();
    for (QChar &ch : clean) {
        if (ch == u'\t' || ch == u'\r' || ch == u'\n')
            ch = u' ';
    }
    return clean;
}

RowTable::Span RowTable::store(QStringView text)
{
    if (text.isEmpty())
        return {0, 0};
    const Span span{m_text.size(), text.size()};
    m_text += sanitized(text);
    return span;
}

void RowTable::setCell(int row, int column, QStringView text)
{
    m_cells[size_t(row) * size_t(m_columnCount) + size_t(column)] = store(text);
}

void RowTable::appendRow(std::span<const QString> texts)
{
    for (int c = 0; c < m_columnCount; ++c)
        m_cells.push_back(size_t(c) < texts.size() ? store(texts[size_t(c)]) : Span{0, 0});
}

void RowTable::removeRow(int row)
{
    const auto first = m_cells.begin() + qsizetype(row) * m_columnCount;
    m_cells.erase(first, first + m_columnCount);
}

void RowTable::moveRows(int from, int count, int destination)
{
    if (count <= 0 || (destination >= from && destination <= from + count))
        return;
    const auto at = [this](int row) { return m_cells.begin() + qsizetype(row) * m_columnCount; };
    if (destination < from)
        std::rotate(at(destination), at(from), at(from + count));
    else
        std::rotate(at(from), at(from + count), at(destination));
}

void RowTable::clear()
{
    m_cells.clear();
    m_text.clear();
}

std::vector<int> RowTable::sortByColumn(int column, bool ascending, const QCollator &collator)
{
    const int rows = rowCount();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back(collator.sortKey(cellText(r, column)));
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? keys[size_t(a)].compare(keys[size_t(b)]) < 0
                         : keys[size_t(b)].compare(keys[size_t(a)]) < 0;
    });
    applyOrder(order);
    return order;
}

QCollator RowTable::sortCollator()
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

void RowTable::applyOrder(const std::vector<int> &order)
{
    std::vector<Span> cells;
    cells.reserve(m_cells.size());
    for (const int old : order) {
        const auto first = m_cells.begin() + qsizetype(old) * m_columnCount;
        cells.insert(cells.end(), first, first + m_columnCount);
    }
    m_cells = std::move(cells);
}

int RowTable::findRow(int column, QStringView text) const
{
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        const QStringView c = cell(r, column);
        if (c.size() == text.size() && c.compare(text, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

} // namespace tavix
