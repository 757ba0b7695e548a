#pragma once

#include "core/FileResult.h"
#include "core/HugePages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QCollator;
class QIODevice;

namespace tavix {

class FileStamp;

// The rows of a list: a fixed number of text cells per row. A loaded file
// stays one buffer, its bytes as they were read, and a cell is a span of it,
// so loading makes no string per cell and saving copies the spans back. A
// line that is not UTF-8 stays there too, as Windows-1252 bytes decoded when
// read. Cells set later live in a second buffer of UTF-16 text.
class RowTable
{
public:
    explicit RowTable(int columnCount);

    // Reads tab-separated lines: one row per line, the first columnCount fields
    // of each; missing fields are empty, further fields are ignored, empty lines
    // are skipped. LF, CR LF and a lone CR end a line.
    static RowTable fromTabText(QString text, int columnCount);
    // The same for a data file's bytes, decoded as decodeText() does (each line
    // UTF-8, else Windows-1252, a byte-order mark skipped); the bytes are kept
    // undecoded. An unchanged table writes them back as they were read when
    // they read exactly as the writer writes, whatever their encoding. A file
    // that opens with a UTF-16 byte-order mark is read as UTF-16 instead.
    static RowTable fromFileBytes(QByteArray bytes, int columnCount);
    // A data file's rows, read as fromFileBytes() reads them. A missing file
    // gives no rows and no failure; one that cannot be read, or that is
    // larger than a table can hold (more than MaxFileBytes, or a field of
    // more than MaxFieldBytes), gives no rows and a failure.
    // Where stamp is given, it remembers the bytes read (see FileStamp).
    static Loaded<RowTable> fromFile(const QString &path, int columnCount,
                                     FileStamp *stamp = nullptr);
    static constexpr qint64 MaxFileBytes = 0xFFFF'FFFF;
    static constexpr qint64 MaxFieldBytes = (1 << 30) - 1;

    // Writes one line per row: every cell followed by a TAB, then LF, as UTF-8
    // (with a byte-order mark only when the first cell begins with U+FEFF).
    QByteArray toTabText() const;
    // Writes the same to a device, in pieces rather than one copy of it all.
    // False when the device did not take every byte.
    [[nodiscard]] bool writeTabText(QIODevice &device) const;
    // Whether writing the table would give exactly the bytes it was read
    // from: read from a file as the writer writes it, and not changed since.
    bool writesBackAsRead() const { return m_writesBackAsRead; }

    int columnCount() const { return m_columnCount; }
    int rowCount() const { return int(m_rowStarts.size()); }
    bool isEmpty() const { return m_rowStarts.empty(); }

    QString cellText(int row, int column) const;
    // A cell's bytes where the table keeps it as UTF-8, as it does most cells
    // of a loaded file; none where it keeps it as UTF-16 or Windows-1252, and
    // cellText() is the way to it. Lets rows be compared in bulk without a
    // string per cell: two such cells are equal text when their bytes are.
    std::optional<QByteArrayView> cellUtf8(int row, int column) const;
    // Whether a row holds exactly the text of a row of another table (of as
    // many columns) in every cell; rows of a loaded file are compared in
    // one piece.
    bool rowEquals(int row, const RowTable &other, int otherRow) const;
    // The first maxLength characters of a cell, without decoding the rest.
    QString cellStart(int row, int column, qsizetype maxLength) const;
    QStringList rowTexts(int row) const;

    // A TAB, CR or LF in the text is stored as a blank: it would shift the
    // fields or split the row in the file.
    void setCell(int row, int column, QStringView text);
    // Appends a row; cells beyond the given texts are empty.
    void appendRow(std::span<const QString> cells);
    void appendRow(const QStringList &cells) { appendRow(std::span(cells.cbegin(), cells.cend())); }
    void removeRow(int row);
    // Moves count rows starting at from so that they stand before the row
    // that was at destination (destination counts in the old order).
    void moveRows(int from, int count, int destination);
    void clear();

    // Sorts the rows themselves by one column; equal cells keep their order.
    // Returns the order applied: element i is the old index of new row i.
    std::vector<int> sortByColumn(int column, bool ascending, const QCollator &collator);
    // How a person orders cells: letter case ignored, numbers by value, in the
    // user's locale. The "C" locale orders by code point, so it gives way to
    // the common English order.
    static QCollator sortCollator();
    // Puts the rows in the given order: order[i] is the old index of new row i.
    void applyOrder(const std::vector<int> &order);
    // A table of runs of these rows: each run (first, count) the count rows
    // from first on, or count empty rows where first is -1; rows no run
    // takes are left out. Unlike applyOrder(), the rows' bytes stay where
    // they are: for an order close to the one the rows were read in, whose
    // rows need no gathering for a save.
    RowTable arranged(const std::vector<std::pair<int, int>> &runs) const;

    // Finds a row whose cell equals text without regard to letter case; -1
    // when none does. The text is compared as a cell would store it, so a
    // name with a TAB finds the row that the same name with a blank is.
    int findRow(int column, QStringView text) const;

    // The first row, looking from row from to the last and then on from the
    // first, whose cell starts with prefix without regard to letter case, as a
    // list shows the cell; -1 when none does. Cells are read as they are kept:
    // only a cell whose start is not plain ASCII is decoded.
    int findPrefix(int column, QStringView prefix, int from) const;

    static QString sanitized(QStringView text);

private:
    // A cell's bytes, where a row keeps its cells apart (see m_lengths).
    // Starts of 32 bits: a loaded file holds at most MaxFileBytes, and a
    // field at most MaxFieldBytes.
    struct Span
    {
        quint32 start;
        quint32 length : 30;
        quint32 utf16 : 1;  // in m_utf16, else in m_utf8
        quint32 cp1252 : 1; // Windows-1252 bytes in m_utf8, else UTF-8
    };
    static constexpr Span EmptySpan{0, 0, false, false};
    static Span makeSpan(qsizetype start, qsizetype length, bool utf16, bool cp1252)
    {
        return {quint32(start), quint32(length), utf16, cp1252};
    }
    enum class Kind { Utf8, Utf16, Cp1252 };

    // Adds the rows of data[begin, end), which begins a line. UTF-8 bytes are
    // checked to be well-formed on the way: at the first sequence that is not,
    // stops, adds no part of the line it is in and returns where it lies; -1
    // when all was added. *verbatim tells whether the lines added read exactly
    // as they would be written again.
    template <typename Char>
    [[nodiscard]] qsizetype split(const Char *data, qsizetype begin, qsizetype end, Kind kind,
                                  bool *verbatim = nullptr, qsizetype *resume = nullptr);
    // Adds the rows of the bytes data[begin, end), which begin a line: UTF-8,
    // where a line that is not is read as Windows-1252. Returns whether the
    // lines read exactly as they would be written again. splitLines() does
    // the same, most lines many bytes at a time.
    bool splitUtf8(const char *data, qsizetype begin, qsizetype end);
    bool splitLines(const char *data, qsizetype begin, qsizetype end);
    // Adds the rows of data[begin, size), which begins a line; a big buffer
    // is split in two halves at once. Returns whether the lines read exactly
    // as they would be written again.
    bool splitAll(const char *data, qsizetype begin, qsizetype size);
    static constexpr qsizetype SplitInHalvesFrom = 4 * 1024 * 1024;
    // Adds the rows of tail, split from the same bytes as this table's.
    void appendSplit(const RowTable &tail);
    // Keeps what splitting told of the rows of a file's bytes, which start
    // after begin (past a byte-order mark).
    void keepSplit(QByteArray bytes, qsizetype begin, bool verbatim);
    void reserveRows(qsizetype rows);
    template <typename Sink> void forEachPiece(Sink sink) const;
    std::vector<int> sortedOrder(int column, bool ascending, const QCollator &collator) const;
    Span store(QStringView text);
    QString textOf(Span span) const;
    bool opensWithByteOrderMark() const;
    quint16 hintOf(Span span) const;
    bool cellEqualsIgnoringCase(Span span, QStringView text) const;
    Span cellSpan(int row, int column) const;
    // Writes the spans of a row's cells to spans[0, columnCount).
    void rowSpans(int row, Span *spans) const;
    // Adds a row of columnCount cells, kept short when they allow it: only
    // cells that lie in m_utf8 with the row's own separators, as a line read
    // or moved whole does; an empty cell lies where it would follow them.
    void pushRow(const Span *spans, bool ownsSeparators);
    // Gives a row spans of its own, so that one of them can be set.
    Span *widened(int row);

    int m_columnCount;
    QByteArray m_utf8; // a loaded file, well-formed UTF-8, separators and all
    QString m_utf16;
    // Most rows of a loaded file are its UTF-8 cells one after another, each
    // followed by one separator: such a row keeps only where it starts and
    // the length of each cell, six bytes a row and two a cell, so a million
    // rows of four cells take 12 MB beside their file. Any other row (a cell
    // set since, a Windows-1252 line, a cell of WideRow bytes or more) has
    // WideRow as its first length, and its start says where its cells' spans
    // begin in m_wideSpans.
    static constexpr quint16 WideRow = 0xFFFF;
    std::vector<quint32, HugePageAllocator<quint32>> m_rowStarts;
    std::vector<quint16, HugePageAllocator<quint16>> m_lengths; // row-major
    std::vector<Span> m_wideSpans;                              // columnCount a wide row
    // Where the loaded file starts over again as the output, byte for byte:
    // every row with all its cells each followed by a TAB, then LF, and
    // nothing changed since. -1 otherwise.
    qsizetype m_verbatimFrom = -1;
    bool m_writesBackAsRead = false;
    // Per row, a digest of the first two characters of cell 0, case folded
    // (0 when one lies beyond U+FFFF): lets findRow() pass over most rows
    // without reading their names.
    std::vector<quint16> m_nameHints;
};

} // namespace tavix
