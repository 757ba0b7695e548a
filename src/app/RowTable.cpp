/*
 * Holds a table of text with a fixed number of columns as spans. Each span is a start, a flag for
 * its buffer and a length, pointing into either the UTF-8 bytes of a loaded file, kept as read, or
 * a UTF-16 buffer. m_cells keeps the spans row by row, so row r, column c is at r × column count +
 * c. Loading splits TAB-separated lines into spans without copying text, edits append text to the
 * UTF-16 buffer, and row moves and sorts shuffle only spans. textOf decodes a span on demand, and
 * toTabText writes a TAB after every cell and an LF after every row.
 */
#include "app/RowTable.h"

#include "app/TextFile.h"

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tavix {

namespace {

// startsWith takes this as a C string, so the closing zero is not compared; the three bytes it
// does compare are why the loader slices off 3.
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// Calls fn(index, character) for every TAB, LF and CR in data[begin, end), in
// order. Sixteen bytes or eight UTF-16 units are looked at in one step.
template <typename Char, typename Fn>
void forEachSeparator(const Char *data, qsizetype begin, qsizetype end, Fn fn)
{
    qsizetype i = begin;
#ifdef __SSE2__
    // Sixteen for bytes, eight for char16_t units.
    constexpr qsizetype Step = 16 / sizeof(Char);
    const auto same = [](__m128i a, __m128i b) {
        if constexpr (sizeof(Char) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    };
    const auto splat = [](char c) {
        if constexpr (sizeof(Char) == 1)
            return _mm_set1_epi8(c);
        else
            return _mm_set1_epi16(short(c));
    };
    const __m128i tab = splat('\t');
    const __m128i lf = splat('\n');
    const __m128i cr = splat('\r');
    // Runs while a whole block of Step units remains; the plain loop below takes the tail. For
    // example, 37 bytes from 0 are scanned as blocks 0 to 15 and 16 to 31, then 32 to 36 one by
    // one.
    for (; i + Step <= end; i += Step) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        // movemask sets one bit per byte that matched any of the three characters. A matching
        // 16-bit unit sets both of its bytes, so 0x5555 keeps only the low bit of each pair.
        auto mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(same(v, tab), same(v, lf)), same(v, cr))));
        if constexpr (sizeof(Char) == 2)
            mask &= 0x5555u; // one bit per UTF-16 unit
        while (mask) {
            // The bit index counts bytes, so dividing by the unit size gives the unit; bit 6 in a
            // UTF-16 block is unit 3.
            const qsizetype at = i + qsizetype(unsigned(__builtin_ctz(mask)) / sizeof(Char));
            fn(at, data[at]);
            // Clearing the lowest set bit visits the matches in ascending order, as the callers'
            // state needs.
            mask &= mask - 1;
            if constexpr (sizeof(Char) == 2)
                mask &= 0x5555u;
        }
    }
#endif
    // Also the whole scan when SSE2 is not available.
    for (; i < end; ++i) {
        const Char c = data[i];
        if (c == Char('\t') || c == Char('\n') || c == Char('\r'))
            fn(i, c);
    }
}

} // namespace

RowTable::RowTable(int columnCount) : m_columnCount(columnCount) {}

// Appends exactly m_columnCount spans per non-empty line of data[begin, end). A TAB ends a field,
// and LF, CR or CR LF ends a line. Spans are indexes into the buffer data points to, including any
// offset in begin.
template <typename Char>
void RowTable::split(const Char *data, qsizetype begin, qsizetype end, bool utf16)
{
    std::vector<Span> &cells = m_cells;
    const int columns = m_columnCount;
    qsizetype lineStart = begin;
    qsizetype fieldStart = begin;
    // Starts at -2 so an LF at begin, where i - 1 is at least -1, is never mistaken for the end of
    // a CR LF.
    qsizetype lastCr = -2;
    int column = 0;
    const auto field = [&](qsizetype fieldEnd) {
        cells.push_back({quint64(fieldStart), utf16, fieldEnd - fieldStart});
        ++column;
    };
    const auto endLine = [&](qsizetype lineEnd) {
        // Empty lines make no row.
        if (lineEnd > lineStart) {
            // The text after the last TAB is the line's last field. With 2 columns, "a\tb\n" adds
            // b here, while "a\tb\t\n" already has 2 cells and adds none.
            if (column < columns)
                field(lineEnd);
            // Short lines are padded with empty spans; length 0 makes textOf return an empty
            // string whatever buffer the flag names.
            for (; column < columns; ++column)
                cells.push_back({0, false, 0});
        }
        column = 0;
        lineStart = fieldStart = lineEnd + 1;
    };
    forEachSeparator(data, begin, end, [&](qsizetype i, Char c) {
        if (c == Char('\t')) {
            // Fields past the last column are dropped because the TAB only moves fieldStart. With
            // 2 columns, "a\tb\tc\n" keeps a and b.
            if (column < columns)
                field(i);
            fieldStart = i + 1;
        } else if (c == Char('\n') && lastCr == i - 1) {
            // The LF of a CR LF: the CR has ended the line.
            lineStart = fieldStart = i + 1;
        } else {
            if (c == Char('\r'))
                lastCr = i;
            endLine(i);
        }
    });
    // A last line without a line end still makes a row. After a final line end, lineStart equals
    // end and nothing is added.
    if (end > lineStart)
        endLine(end);
}

RowTable RowTable::fromTabText(QString text, int columnCount)
{
    RowTable table(columnCount);
    // Moved in before splitting, because the split reads the table's own buffer and the spans
    // index it.
    table.m_utf16 = std::move(text);
    table.split(reinterpret_cast<const char16_t *>(table.m_utf16.constData()), 0,
                table.m_utf16.size(), true);
    return table;
}

// Bytes that are well-formed UTF-8 after the skipped marks are kept unchanged and split in place.
// Any other file goes through decodeText, which gets the whole bytes, marks included, and the
// result is split as UTF-16.
RowTable RowTable::fromFileBytes(QByteArray bytes, int columnCount)
{
    // decodeText() skips one byte-order mark and Qt's decoder one more.
    QByteArrayView text(bytes);
    for (int i = 0; i < 2 && text.startsWith(Utf8Bom); ++i)
        text = text.sliced(3);
    if (!isWellFormedUtf8(text))
        return fromTabText(decodeText(bytes), columnCount);

    // The number of bytes skipped: 0, 3 or 6. A 100-byte file with one mark leaves 97, so cells
    // start at index 3.
    const qsizetype begin = bytes.size() - text.size();
    RowTable table(columnCount);
    table.m_utf8 = std::move(bytes);
    table.split(table.m_utf8.constData(), begin, table.m_utf8.size(), false);
    return table;
}

QByteArray RowTable::toTabText() const
{
    // The room for every cell as UTF-8: a UTF-16 unit takes at most three bytes.
    qsizetype room = 0;
    for (const Span &s : m_cells)
        room += (s.utf16 ? 3 * s.length : s.length) + 1;
    // One LF per row on top of one TAB per cell.
    room += rowCount();
    QByteArray out(room, Qt::Uninitialized);
    char *p = out.data();
    const char *utf8 = m_utf8.constData();
    const int rows = rowCount();
    auto span = m_cells.cbegin();
    // A single iterator walks m_cells in row order, matching the row-major layout.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_columnCount; ++c, ++span) {
            const Span s = *span;
            // UTF-8 spans are copied byte for byte, so text loaded from a file goes back out
            // exactly as read.
            if (!s.utf16) {
                if (s.length)
                    std::memcpy(p, utf8 + s.start, size_t(s.length));
                p += s.length;
            } else if (s.length) {
                // toUtf8() writes '?' for a lone surrogate, as saving always has.
                const QByteArray encoded =
                    QStringView(m_utf16).sliced(qsizetype(s.start), s.length).toUtf8();
                std::memcpy(p, encoded.constData(), size_t(encoded.size()));
                p += encoded.size();
            }
            *p++ = '\t';
        }
        *p++ = '\n';
    }
    // room is an upper bound, and the output shrinks to what was written. A surrogate pair
    // reserves 6 bytes but encodes to 4.
    out.truncate(p - out.constData());
    return out;
}

QString RowTable::textOf(Span span) const
{
    if (span.utf16)
        return m_utf16.sliced(qsizetype(span.start), span.length);
    const QByteArrayView bytes(m_utf8.constData() + span.start, span.length);
    // fromUtf8() would drop a byte-order mark that opens a cell.
    if (bytes.startsWith(Utf8Bom)) {
        // With ConvertInitialBom the decoder keeps a leading mark as the character U+FEFF instead
        // of skipping it, so the cell's text is whole.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString RowTable::cellText(int row, int column) const
{
    // row and column must be inside the table. For example, row 2, column 1 of 5 columns is span
    // 11.
    return textOf(m_cells[size_t(row) * size_t(m_columnCount) + size_t(column)]);
}

QStringList RowTable::rowTexts(int row) const
{
    QStringList texts;
    texts.reserve(m_columnCount);
    for (int c = 0; c < m_columnCount; ++c)
        texts.append(cellText(row, c));
    return texts;
}

// Replaces each TAB, CR and LF with one space, so the length stays the same and written text
// cannot split a field or a line.
QString RowTable::sanitized(QStringView text)
{
    QString clean = text.toString();
    for (QChar &ch : clean) {
        if (ch == u'\t' || ch == u'\r' || ch == u'\n')
            ch = u' ';
    }
    return clean;
}

// Empty text gets the shared empty span and adds nothing to the buffer. Other text is appended,
// and the span starts at the buffer's old end; its length matches because sanitized keeps the
// length.
RowTable::Span RowTable::store(QStringView text)
{
    if (text.isEmpty())
        return {0, false, 0};
    const Span span{quint64(m_utf16.size()), true, text.size()};
    // m_utf16 only grows here, so text that a replaced cell pointed at stays in it until clear().
    m_utf16 += sanitized(text);
    return span;
}

void RowTable::setCell(int row, int column, QStringView text)
{
    m_cells[size_t(row) * size_t(m_columnCount) + size_t(column)] = store(text);
}

void RowTable::appendRow(std::span<const QString> texts)
{
    // Texts past the column count are ignored, and missing ones become empty cells.
    for (int c = 0; c < m_columnCount; ++c)
        m_cells.push_back(size_t(c) < texts.size() ? store(texts[size_t(c)]) : Span{0, false, 0});
}

void RowTable::removeRow(int row)
{
    const auto first = m_cells.begin() + qsizetype(row) * m_columnCount;
    // Only the row's spans go; the text they pointed at stays in the buffers.
    m_cells.erase(first, first + m_columnCount);
}

// Moves rows [from, from + count) so they stand before the row that was at destination, counted
// before the move. For rows 0 to 4, moving from 1, count 2, to 4 gives 0, 3, 1, 2, 4. Moving from
// 3, count 1, to 0 gives 3, 0, 1, 2, 4.
void RowTable::moveRows(int from, int count, int destination)
{
    // A destination inside the block or just after it would leave the rows where they are.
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
    m_utf8.clear();
    m_utf16.clear();
}

// Builds one collator key per row so that the sort does not collate strings again at each
// comparison. Returns order, where order[new row] is the old row.
std::vector<int> RowTable::sortByColumn(int column, bool ascending, const QCollator &collator)
{
    const int rows = rowCount();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back(collator.sortKey(cellText(r, column)));
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable and the descending case swaps the arguments instead of reversing, so in
    // both directions rows with equal keys keep their previous order.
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
    // The C locale is replaced with US English before the collator is made.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode compares runs of digits by value, so "Item 2" sorts before "Item 10".
    collator.setNumericMode(true);
    return collator;
}

// New row i is a copy of old row order[i]'s spans; order must list each row once.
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

// For a UTF-8 cell, the comparison avoids decoding while both sides stay ASCII.
bool RowTable::cellEqualsIgnoringCase(Span span, QStringView text) const
{
    if (span.utf16) {
        const QStringView cell = QStringView(m_utf16).sliced(qsizetype(span.start), span.length);
        return cell.size() == text.size() && cell.compare(text, Qt::CaseInsensitive) == 0;
    }
    // A UTF-16 unit takes one to three bytes of UTF-8.
    if (span.length < text.size() || span.length > 3 * text.size())
        return false;
    // While both sides are ASCII only A to Z fold; anything else takes Qt's
    // own comparison of the whole cell.
    const auto *bytes = reinterpret_cast<const uchar *>(m_utf8.constData() + span.start);
    const char16_t *units = text.utf16();
    // For a code below 'A' the unsigned subtraction wraps to a large value, so only 'A' to 'Z'
    // pass and get the 0x20 bit that makes them lower case.
    const auto lower = [](unsigned c) { return c - 'A' < 26u ? c | 0x20u : c; };
    for (qsizetype i = 0; i < span.length; ++i) {
        // ASCII so far, and the cell goes on: it has more units than the text.
        if (i == text.size())
            return false;
        // Cell "Abc" against "aBC" stays here and matches; "Ab" against "Abc" already failed the
        // length test.
        if (bytes[i] >= 0x80 || units[i] >= 0x80) {
            const QString cell = textOf(span);
            return cell.size() == text.size() && cell.compare(text, Qt::CaseInsensitive) == 0;
        }
        if (lower(bytes[i]) != lower(units[i]))
            return false;
    }
    // All bytes were ASCII and matched, so the two are equal only when the text has no further
    // units.
    return span.length == text.size();
}

// Returns the first row whose cell in column equals text ignoring case, or -1 when none does.
int RowTable::findRow(int column, QStringView text) const
{
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        if (cellEqualsIgnoringCase(m_cells[size_t(r) * size_t(m_columnCount) + size_t(column)],
                                   text))
            return r;
    }
    return -1;
}

} // namespace tavix
