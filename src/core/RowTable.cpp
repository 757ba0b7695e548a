#include "core/RowTable.h"

#include "core/NameHint.h"
#include "core/TextFile.h"
#include "core/Utf8.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace tavix {

namespace {

// A TAB, CR or LF would shift the fields or split the row in the file.
bool breaksRow(QChar ch)
{
    return ch == u'\t' || ch == u'\r' || ch == u'\n';
}

} // namespace

RowTable::RowTable(int columnCount) : m_columnCount(columnCount) {}

void RowTable::reserveRows(qsizetype rows)
{
    m_rowStarts.reserve(m_rowStarts.size() + size_t(rows));
    m_lengths.reserve(m_lengths.size() + size_t(rows) * size_t(m_columnCount));
    m_nameHints.reserve(m_nameHints.size() + size_t(rows));
}

RowTable::Span RowTable::cellSpan(int row, int column) const
{
    const quint16 *const lengths = &m_lengths[size_t(row) * size_t(m_columnCount)];
    const quint32 start = m_rowStarts[size_t(row)];
    if (lengths[0] == WideRow)
        return m_wideSpans[size_t(start) + size_t(column)];
    quint32 at = start;
    for (int c = 0; c < column; ++c)
        at += lengths[c] + 1u;
    return makeSpan(at, lengths[column], false, false);
}

void RowTable::rowSpans(int row, Span *spans) const
{
    const quint16 *const lengths = &m_lengths[size_t(row) * size_t(m_columnCount)];
    const quint32 start = m_rowStarts[size_t(row)];
    if (lengths[0] == WideRow) {
        std::copy_n(&m_wideSpans[start], m_columnCount, spans);
        return;
    }
    quint32 at = start;
    for (int c = 0; c < m_columnCount; ++c) {
        spans[c] = makeSpan(at, lengths[c], false, false);
        at += lengths[c] + 1u;
    }
}

inline void RowTable::pushRow(const Span *spans, bool ownsSeparators)
{
    // Short when every cell is UTF-8 of the loaded file and follows the one
    // before it after one separator. Where the bytes after a cell are not
    // the row's own, they may be another row's TABs and line end: a row
    // kept short there would be taken for one as written and copied whole.
    bool isShort = ownsSeparators;
    quint32 at = spans[0].start;
    for (int c = 0; c < m_columnCount && isShort; ++c) {
        const Span s = spans[c];
        isShort = !s.utf16 && !s.cp1252 && s.length < WideRow && (s.length == 0 || s.start == at);
        at += s.length + 1u;
    }
    if (isShort) {
        m_rowStarts.push_back(spans[0].start);
        for (int c = 0; c < m_columnCount; ++c)
            m_lengths.push_back(quint16(spans[c].length));
        return;
    }
    m_rowStarts.push_back(quint32(m_wideSpans.size()));
    m_lengths.push_back(WideRow);
    m_lengths.resize(m_lengths.size() + size_t(m_columnCount - 1));
    m_wideSpans.insert(m_wideSpans.end(), spans, spans + m_columnCount);
}

RowTable::Span *RowTable::widened(int row)
{
    quint16 *const lengths = &m_lengths[size_t(row) * size_t(m_columnCount)];
    if (lengths[0] != WideRow) {
        const size_t first = m_wideSpans.size();
        m_wideSpans.resize(first + size_t(m_columnCount));
        rowSpans(row, &m_wideSpans[first]);
        m_rowStarts[size_t(row)] = quint32(first);
        lengths[0] = WideRow;
    }
    return &m_wideSpans[m_rowStarts[size_t(row)]];
}

QString RowTable::cellStart(int row, int column, qsizetype maxLength) const
{
    Span span = cellSpan(row, column);
    // A character takes at most four bytes of UTF-8; a sequence cut at the
    // end decodes past maxLength and is cut off below.
    const qsizetype room = span.utf16 || span.cp1252 ? maxLength : 4 * maxLength;
    if (span.length > room)
        span.length = room;
    QString text = textOf(span);
    if (text.size() > maxLength) {
        text.truncate(maxLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

QString RowTable::textOf(Span span) const
{
    if (span.utf16)
        return m_utf16.sliced(qsizetype(span.start), span.length);
    const QByteArrayView bytes(m_utf8.constData() + span.start, span.length);
    if (span.cp1252)
        return decodeWindows1252(bytes);
    // fromUtf8() would drop a byte-order mark that opens a cell.
    if (bytes.startsWith(Utf8Bom)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

quint16 RowTable::hintOf(Span span) const
{
    if (span.utf16)
        return foldedHint(m_utf16.utf16() + span.start, span.length);
    if (span.cp1252)
        return 0;
    return foldedHint(m_utf8.constData() + span.start, span.length);
}

QString RowTable::cellText(int row, int column) const
{
    return textOf(cellSpan(row, column));
}

std::optional<QByteArrayView> RowTable::cellUtf8(int row, int column) const
{
    const Span span = cellSpan(row, column);
    if (span.utf16 || span.cp1252)
        return std::nullopt;
    return QByteArrayView(m_utf8.constData() + span.start, span.length);
}

bool RowTable::rowEquals(int row, const RowTable &other, int otherRow) const
{
    const size_t columns = size_t(m_columnCount);
    const quint16 *const lengths = &m_lengths[size_t(row) * columns];
    const quint16 *const otherLengths = &other.m_lengths[size_t(otherRow) * columns];
    if (lengths[0] != WideRow && otherLengths[0] != WideRow) {
        // Short rows: their cells follow one another, each after one TAB, so
        // equal lengths and equal bytes up to the last cell with any are
        // equal cells.
        if (std::memcmp(lengths, otherLengths, columns * sizeof(quint16)) != 0)
            return false;
        size_t used = 0;
        for (size_t c = 0, at = 0; c < columns; ++c) {
            at += lengths[c];
            if (lengths[c] != 0)
                used = at;
            ++at;
        }
        const char *const bytes = m_utf8.constData() + m_rowStarts[size_t(row)];
        const char *const otherBytes =
            other.m_utf8.constData() + other.m_rowStarts[size_t(otherRow)];
        return bytes == otherBytes || std::memcmp(bytes, otherBytes, used) == 0;
    }
    for (int c = 0; c < m_columnCount; ++c) {
        const Span span = cellSpan(row, c);
        const Span otherSpan = other.cellSpan(otherRow, c);
        if (!span.utf16 && !span.cp1252 && !otherSpan.utf16 && !otherSpan.cp1252) {
            if (QByteArrayView(m_utf8.constData() + span.start, span.length) !=
                QByteArrayView(other.m_utf8.constData() + otherSpan.start, otherSpan.length))
                return false;
        } else if (textOf(span) != other.textOf(otherSpan)) {
            return false;
        }
    }
    return true;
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
        if (breaksRow(ch))
            ch = u' ';
    }
    return clean;
}

RowTable::Span RowTable::store(QStringView text)
{
    if (text.isEmpty())
        return EmptySpan;
    const Span span = makeSpan(m_utf16.size(), text.size(), true, false);
    m_utf16 += sanitized(text);
    return span;
}

void RowTable::setCell(int row, int column, QStringView text)
{
    m_verbatimFrom = -1;
    m_writesBackAsRead = false;
    const Span span = store(text);
    widened(row)[column] = span;
    if (column == 0)
        m_nameHints[size_t(row)] = hintOf(span);
}

void RowTable::appendRow(std::span<const QString> texts)
{
    m_verbatimFrom = -1;
    m_writesBackAsRead = false;
    std::vector<Span> cells(static_cast<size_t>(m_columnCount));
    for (int c = 0; c < m_columnCount; ++c)
        cells[size_t(c)] = size_t(c) < texts.size() ? store(texts[size_t(c)]) : EmptySpan;
    pushRow(cells.data(), false);
    m_nameHints.push_back(hintOf(cells[0]));
}

void RowTable::removeRow(int row)
{
    m_verbatimFrom = -1;
    m_writesBackAsRead = false;
    // The spans of a wide row stay unused in m_wideSpans until the table is
    // cleared or sorted, as removed text stays in m_utf16.
    m_rowStarts.erase(m_rowStarts.begin() + row);
    const auto first = m_lengths.begin() + qsizetype(row) * m_columnCount;
    m_lengths.erase(first, first + m_columnCount);
    m_nameHints.erase(m_nameHints.begin() + row);
}

void RowTable::moveRows(int from, int count, int destination)
{
    if (count <= 0 || (destination >= from && destination <= from + count))
        return;
    const auto at = [this](int row) { return m_lengths.begin() + qsizetype(row) * m_columnCount; };
    const auto start = [this](int row) { return m_rowStarts.begin() + row; };
    const auto hint = [this](int row) { return m_nameHints.begin() + row; };
    m_verbatimFrom = -1;
    m_writesBackAsRead = false;
    if (destination < from) {
        std::rotate(at(destination), at(from), at(from + count));
        std::rotate(start(destination), start(from), start(from + count));
        std::rotate(hint(destination), hint(from), hint(from + count));
    } else {
        std::rotate(at(from), at(from + count), at(destination));
        std::rotate(start(from), start(from + count), start(destination));
        std::rotate(hint(from), hint(from + count), hint(destination));
    }
}

RowTable RowTable::arranged(const std::vector<std::pair<int, int>> &runs) const
{
    RowTable out(m_columnCount);
    out.m_utf8 = m_utf8;
    out.m_utf16 = m_utf16;
    out.m_wideSpans = m_wideSpans;
    qsizetype rows = 0;
    for (const auto &[first, count] : runs)
        rows += count;
    out.reserveRows(rows);
    const std::vector<Span> empty(size_t(m_columnCount), EmptySpan);
    for (const auto &[first, count] : runs) {
        if (first < 0) {
            for (int r = 0; r < count; ++r) {
                out.pushRow(empty.data(), false);
                out.m_nameHints.push_back(hintOf(EmptySpan));
            }
            continue;
        }
        const auto starts = m_rowStarts.begin() + first;
        out.m_rowStarts.insert(out.m_rowStarts.end(), starts, starts + count);
        const auto lengths = m_lengths.begin() + qsizetype(first) * m_columnCount;
        out.m_lengths.insert(out.m_lengths.end(), lengths,
                             lengths + qsizetype(count) * m_columnCount);
        const auto hints = m_nameHints.begin() + first;
        out.m_nameHints.insert(out.m_nameHints.end(), hints, hints + count);
    }
    return out;
}

void RowTable::clear()
{
    m_verbatimFrom = -1;
    m_writesBackAsRead = false;
    m_rowStarts.clear();
    m_lengths.clear();
    m_wideSpans.clear();
    m_nameHints.clear();
    m_utf8.clear();
    m_utf16.clear();
}

bool RowTable::cellEqualsIgnoringCase(Span span, QStringView text) const
{
    if (span.utf16) {
        const QStringView cell = QStringView(m_utf16).sliced(qsizetype(span.start), span.length);
        return cell.size() == text.size() && cell.compare(text, Qt::CaseInsensitive) == 0;
    }
    if (span.cp1252) {
        const QString cell = textOf(span);
        return cell.size() == text.size() && cell.compare(text, Qt::CaseInsensitive) == 0;
    }
    // A UTF-16 unit takes one to three bytes of UTF-8.
    if (span.length < text.size() || span.length > 3 * text.size())
        return false;
    // While both sides are ASCII only A to Z fold; anything else takes Qt's
    // own comparison of the whole cell.
    const auto *bytes = reinterpret_cast<const uchar *>(m_utf8.constData() + span.start);
    const char16_t *units = text.utf16();
    const auto lower = [](unsigned c) { return c - 'A' < 26u ? c | 0x20u : c; };
    for (qsizetype i = 0; i < span.length; ++i) {
        // ASCII so far, and the cell goes on: it has more units than the text.
        if (i == text.size())
            return false;
        if (bytes[i] >= 0x80 || units[i] >= 0x80) {
            const QString cell = textOf(span);
            return cell.size() == text.size() && cell.compare(text, Qt::CaseInsensitive) == 0;
        }
        if (lower(bytes[i]) != lower(units[i]))
            return false;
    }
    return span.length == text.size();
}

int RowTable::findRow(int column, QStringView text) const
{
    if (std::any_of(text.begin(), text.end(), breaksRow))
        return findRow(column, sanitized(text));
    // Names whose hint differs from the text's cannot equal it.
    const quint16 hint = column == 0 ? foldedHint(text.utf16(), text.size()) : 0;
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        if (hint && m_nameHints[size_t(r)] && m_nameHints[size_t(r)] != hint)
            continue;
        if (cellEqualsIgnoringCase(cellSpan(r, column), text))
            return r;
    }
    return -1;
}

int RowTable::findPrefix(int column, QStringView prefix, int from) const
{
    const int rows = rowCount();
    if (rows == 0)
        return -1;
    const qsizetype n = prefix.size();
    // Qt ignores letter case by folding each unit; an ASCII character folds
    // to ASCII, so a cell that starts in ASCII is settled on its bytes.
    QString folded(n, Qt::Uninitialized);
    std::transform(prefix.begin(), prefix.end(), folded.begin(),
                   [](QChar c) { return QChar(QChar::toCaseFolded(c.unicode())); });
    const auto *const units = reinterpret_cast<const char16_t *>(folded.utf16());
    const auto startsWith = [&](int row) {
        const Span s = cellSpan(row, column);
        // Every kept form (UTF-8, UTF-16, Windows-1252) takes at least one
        // unit per character, so a shorter cell cannot start with the prefix.
        if (s.length < n)
            return false;
        for (qsizetype i = 0; i < n; ++i) {
            unsigned c = s.utf16 ? unsigned(m_utf16.utf16()[s.start + quint64(i)])
                                 : uchar(m_utf8.constData()[s.start + quint64(i)]);
            if (c >= 0x80) {
                return QStringView(cellStart(row, column, n))
                    .startsWith(prefix, Qt::CaseInsensitive);
            }
            if (c - 'A' < 26u)
                c |= 0x20u;
            if (c != units[i])
                return false;
        }
        return true;
    };
    if (from < 0 || from >= rows)
        from = 0;
    for (int r = from; r < rows; ++r) {
        if (startsWith(r))
            return r;
    }
    for (int r = 0; r < from; ++r) {
        if (startsWith(r))
            return r;
    }
    return -1;
}

} // namespace tavix
