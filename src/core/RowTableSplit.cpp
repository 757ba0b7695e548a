#include "core/RowTable.h"

#include "core/ByteBlocks.h"
#include "core/NameHint.h"
#include "core/TextFile.h"
#include "core/Utf8.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

namespace tavix {

namespace {

// Lines of up to this many cells are split 64 bytes at a time.
constexpr int MostSplitColumns = 8;

// Calls fn(index, character) for every TAB, LF and CR in data[begin, end), in
// order. For bytes that should be UTF-8, checks on the way that they are
// well-formed and, at the first sequence that is not, stops and returns where
// it lies; every byte before a separator handed to fn has been checked. -1
// when all was seen. Only lines the block splitter leaves come here.
template <typename Char, typename Fn>
[[nodiscard]] qsizetype forEachSeparator(const Char *data, qsizetype begin, qsizetype end,
                                         bool checkUtf8, Fn fn)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    for (qsizetype i = begin; i < end; ++i) {
        const Char c = data[i];
        if (c == Char('\t') || c == Char('\n') || c == Char('\r')) {
            fn(i, c);
        } else if constexpr (sizeof(Char) == 1) {
            if (checkUtf8 && bytes[i] >= 0x80) {
                const qsizetype length = utf8SequenceLength(bytes, i, end);
                if (length == 0)
                    return i;
                i += length - 1;
            }
        }
    }
    return -1;
}

bool endsLine(char c)
{
    return c == '\n' || c == '\r';
}

// The number of lines in bytes that are not empty, which is the number of
// rows they make.
qsizetype countRows(QByteArrayView bytes)
{
    const char *const data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype rows = 0;
    const bool anyCr = std::memchr(data, '\r', size_t(size)) != nullptr;
    for (const char *p = data, *end = data + size; p < end;) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *const stop = lf ? lf : end;
        // A line ends at each LF, and at each CR not followed by LF; a line
        // counts when something other than a line end stands before its end.
        for (const char *q = p; anyCr && q < stop; ++q) {
            if (*q == '\r' && q > data && !endsLine(q[-1]))
                ++rows;
        }
        if (stop > data && !endsLine(stop[-1]))
            ++rows;
        p = stop + 1;
    }
    return rows;
}

// Room for the rows of total bytes, which begin with bytes: their number
// where counting is cheap, else a quarter more than the first megabyte's
// lines promise for the whole, but never more than lines of 16 bytes would
// need. Room never used costs no memory, and rows beyond it only make the
// room grow.
qsizetype roomForRows(QByteArrayView bytes, qsizetype total)
{
    constexpr qsizetype Sample = 1024 * 1024;
    if (total <= 4 * Sample && bytes.size() >= total)
        return countRows(bytes.first(total));
    const QByteArrayView sample = bytes.first(std::min(Sample, bytes.size()));
    const qsizetype sampled = countRows(sample);
    const auto promised = qsizetype(double(sampled) * double(total) /
                                    double(std::max<qsizetype>(sample.size(), 1)) * 1.25) +
                          1024;
    // A first megabyte of short lines before long ones would promise far
    // too many: no more room than lines of 16 bytes would need.
    return std::min(promised, total / 16 + 1024);
}

qsizetype countRows(QStringView text)
{
    const auto endsLine = [](QChar c) { return c == u'\n' || c == u'\r'; };
    qsizetype rows = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if ((i + 1 == text.size() || endsLine(text[i + 1])) && !endsLine(text[i]))
            ++rows;
    }
    return rows;
}

} // namespace

template <typename Char>
qsizetype RowTable::split(const Char *data, qsizetype begin, qsizetype end, Kind kind,
                          bool *verbatim, qsizetype *resume)
{
    // Whether the text reads exactly as it would be written again.
    bool asWritten = true;
    const bool utf16 = kind == Kind::Utf16;
    const bool cp1252 = kind == Kind::Cp1252;
    const int columns = m_columnCount;
    qsizetype lineStart = begin;
    qsizetype fieldStart = begin;
    qsizetype lastCr = -2;
    int column = 0;
    // The cells of the line begun, kept once the line ends.
    Span small[8];
    std::vector<Span> large(columns > 8 ? size_t(columns) : 0);
    Span *const cells = columns > 8 ? large.data() : small;
    // Whether the line's cells so far can be kept short (see pushRow()),
    // and where its next cell must start for that: known on the way, so
    // that most rows are added without looking at their cells again.
    const bool bytesOfTheFile = !utf16 && !cp1252;
    bool keptShort = bytesOfTheFile;
    quint32 nextStart = 0;
    const auto field = [&](qsizetype fieldEnd) __attribute__((always_inline))
    {
        const qsizetype length = fieldEnd - fieldStart;
        if (column == 0)
            nextStart = quint32(fieldStart);
        keptShort =
            keptShort && length < WideRow && (length == 0 || quint32(fieldStart) == nextStart);
        nextStart += quint32(length) + 1u;
        if (column == 0) {
            // Windows-1252 bytes read as UTF-8 would give a wrong hint; none
            // lets findRow() compare the name itself.
            m_nameHints.push_back(cp1252 ? 0
                                         : foldedHint(data + fieldStart, fieldEnd - fieldStart));
        }
        cells[column] = makeSpan(fieldStart, fieldEnd - fieldStart, utf16, cp1252);
        ++column;
    };
    const auto endLine = [&](qsizetype lineEnd) __attribute__((always_inline))
    {
        // Empty lines make no row.
        if (lineEnd > lineStart) {
            if (column < columns)
                field(lineEnd);
            for (; column < columns; ++column)
                cells[column] = EmptySpan;
            if (keptShort) {
                m_rowStarts.push_back(cells[0].start);
                for (int c = 0; c < columns; ++c)
                    m_lengths.push_back(quint16(cells[c].length));
            } else {
                pushRow(cells, true);
            }
        }
        keptShort = bytesOfTheFile;
        column = 0;
        lineStart = fieldStart = lineEnd + 1;
    };
    const auto separator = [&](qsizetype i, Char c) __attribute__((always_inline))
    {
        if (c == Char('\t')) {
            if (column < columns)
                field(i);
            else
                asWritten = false; // a field too many
            fieldStart = i + 1;
        } else if (c == Char('\n') && lastCr == i - 1) {
            // The LF of a CR LF: the CR has ended the line.
            lineStart = fieldStart = i + 1;
        } else {
            // As written, a line ends with LF right after the TAB of its last cell.
            if (c == Char('\r') || column < columns || fieldStart != i)
                asWritten = false;
            if (c == Char('\r'))
                lastCr = i;
            endLine(i);
        }
    };
    const qsizetype bad = forEachSeparator(data, begin, end, kind == Kind::Utf8, separator);
    if (bad >= 0) {
        // The name hint of the line begun is taken back; its cells were not kept.
        if (column > 0)
            m_nameHints.pop_back();
        if (resume)
            *resume = lineStart;
    } else if (end > lineStart) {
        asWritten = false; // no line end after the last line
        endLine(end);
    }
    if (verbatim)
        *verbatim = asWritten;
    return bad;
}

RowTable RowTable::fromTabText(QString text, int columnCount)
{
    RowTable table(columnCount);
    table.m_utf16 = std::move(text);
    table.reserveRows(countRows(table.m_utf16));
    // Only bytes are checked for well-formed UTF-8: text is never refused.
    [[maybe_unused]] const qsizetype bad =
        table.split(reinterpret_cast<const char16_t *>(table.m_utf16.constData()), 0,
                    table.m_utf16.size(), Kind::Utf16);
    Q_ASSERT(bad < 0);
    return table;
}

bool RowTable::splitUtf8(const char *data, qsizetype begin, qsizetype end)
{
    // Only a line that is not UTF-8 is read as Windows-1252; its bytes stay
    // where they are, like the others.
    bool verbatim = true;
    for (qsizetype at = begin; at < end;) {
        bool asWritten = true;
        qsizetype resume = at;
        const qsizetype bad = split(data, at, end, Kind::Utf8, &asWritten, &resume);
        verbatim = verbatim && asWritten;
        if (bad < 0)
            break;
        // The lines between the last one added and the one that is not UTF-8
        // were not looked at yet.
        qsizetype lineStart = bad;
        while (lineStart > resume && !endsLine(data[lineStart - 1]))
            --lineStart;
        const qsizetype lineEnd = nextLineStart(data, bad, end);
        [[maybe_unused]] const qsizetype before =
            split(data, resume, lineStart, Kind::Utf8, &asWritten);
        Q_ASSERT(before < 0);
        verbatim = verbatim && asWritten;
        [[maybe_unused]] const qsizetype line =
            split(data, lineStart, lineEnd, Kind::Cp1252, &asWritten);
        verbatim = verbatim && asWritten;
        at = lineEnd;
    }
    return verbatim;
}

bool RowTable::splitLines(const char *data, qsizetype begin, qsizetype end)
{
    constexpr int MostColumns = MostSplitColumns;
    const int columns = m_columnCount;
    if (columns > MostColumns)
        return splitUtf8(data, begin, end);
    // Most lines are as Tavix writes them: well-formed UTF-8, every cell
    // followed by a TAB, then LF. Those are added here, 64 bytes looked at
    // in one step; any other line (a CR, a cell too many or too few, a cell
    // of WideRow bytes or more, bytes that are not UTF-8, an empty line, a
    // last line without LF) is left to splitUtf8() whole, which reads it
    // exactly as it reads a file of such lines.
    bool verbatim = true;
    qsizetype lineStart = begin;
    qsizetype fieldStart = begin;
    int column = 0;
    bool plain = true; // the line begun can be added here
    quint16 lengths[MostColumns];
    const auto endLine = [&](qsizetype lineEnd) {
        if (plain && column == columns && fieldStart == lineEnd) {
            m_rowStarts.push_back(quint32(lineStart));
            for (int c = 0; c < columns; ++c)
                m_lengths.push_back(lengths[c]);
            m_nameHints.push_back(foldedHint(data + lineStart, lengths[0]));
        } else {
            verbatim = splitUtf8(data, lineStart, lineEnd + 1) && verbatim;
        }
        lineStart = fieldStart = lineEnd + 1;
        column = 0;
        plain = true;
    };
    constexpr qsizetype ChunkBlocks = 1024;
    ByteBlock blocks[ChunkBlocks];
    ByteBlockScanner scanner;
    for (qsizetype chunk = begin; chunk < end; chunk += ChunkBlocks * 64) {
        const qsizetype chunkSize = std::min(ChunkBlocks * 64, end - chunk);
        scanner.scan(data + chunk, chunkSize, blocks);
        for (qsizetype b = 0, count = (chunkSize + 63) / 64; b < count; ++b) {
            const ByteBlock block = blocks[b];
            const qsizetype base = chunk + b * 64;
            quint64 separators = block.tabs | block.lineFeeds;
            while (separators) {
                const int bit = __builtin_ctzll(separators);
                separators &= separators - 1;
                const qsizetype at = base + bit;
                const quint64 upTo = bit == 63 ? ~quint64(0) : (quint64(2) << bit) - 1;
                if (block.tabs >> bit & 1) {
                    const qsizetype length = at - fieldStart;
                    if (column < columns && length < WideRow)
                        lengths[column] = quint16(length);
                    else
                        plain = false;
                    ++column;
                    fieldStart = at + 1;
                } else {
                    // The line's bytes in this block, up to its LF.
                    const qsizetype from = std::max<qsizetype>(lineStart - base, 0);
                    if (block.trouble & upTo & (~quint64(0) << from))
                        plain = false;
                    endLine(at);
                }
            }
            // Trouble after the last line end goes with the line begun.
            if (block.trouble && lineStart < base + 64 &&
                (block.trouble & (~quint64(0) << std::max<qsizetype>(lineStart - base, 0))))
                plain = false;
        }
    }
    if (lineStart < end)
        verbatim = splitUtf8(data, lineStart, end) && verbatim;
    return verbatim;
}

void RowTable::appendSplit(const RowTable &tail)
{
    const size_t firstRow = m_rowStarts.size();
    const auto wideBase = quint32(m_wideSpans.size());
    const auto utf16Base = quint32(m_utf16.size());
    m_rowStarts.insert(m_rowStarts.end(), tail.m_rowStarts.begin(), tail.m_rowStarts.end());
    m_lengths.insert(m_lengths.end(), tail.m_lengths.begin(), tail.m_lengths.end());
    m_nameHints.insert(m_nameHints.end(), tail.m_nameHints.begin(), tail.m_nameHints.end());
    if (tail.m_wideSpans.empty())
        return;
    // A wide row's start and a decoded cell's span count from the beginning
    // of the tail's own spans and text.
    for (size_t r = 0; r < tail.m_rowStarts.size(); ++r) {
        if (tail.m_lengths[r * size_t(m_columnCount)] == WideRow)
            m_rowStarts[firstRow + r] += wideBase;
    }
    for (Span span : tail.m_wideSpans) {
        if (span.utf16)
            span.start += utf16Base;
        m_wideSpans.push_back(span);
    }
    m_utf16 += tail.m_utf16;
}

bool RowTable::splitAll(const char *data, qsizetype begin, qsizetype size)
{
    // The second half of a big buffer, from the first line begun after the
    // middle, is split on a thread of its own at the same time as the first.
    qsizetype middle = size - begin >= SplitInHalvesFrom
                           ? nextLineStart(data, begin + (size - begin) / 2, size)
                           : size;
    RowTable tail(m_columnCount);
    bool tailVerbatim = true;
    bool tailGivenUp = false;
    std::exception_ptr tailError;
    std::thread other;
    if (middle < size) {
        try {
            other = std::thread([&] {
                try {
                    tail.reserveRows(
                        roomForRows(QByteArrayView(data + middle, size - middle), size - middle));
                    // Rows kept apart from the file (lines in an older
                    // encoding) take spans of their own: where the second
                    // half has many, it is left to the first thread, so that
                    // no two tables hold such spans at once.
                    constexpr qsizetype Step = 4 * 1024 * 1024;
                    for (qsizetype at = middle; at < size;) {
                        const qsizetype to =
                            size - at > Step ? nextLineStart(data, at + Step, size) : size;
                        tailVerbatim = tail.splitLines(data, at, to) && tailVerbatim;
                        at = to;
                        if (tail.m_wideSpans.size() * sizeof(Span) > size_t(at - middle) / 8) {
                            tail = RowTable(m_columnCount);
                            tailGivenUp = true;
                            return;
                        }
                    }
                } catch (...) {
                    tailError = std::current_exception();
                }
            });
        } catch (const std::system_error &) {
            middle = size; // no thread could start: all on this one
        }
    }
    const auto joined = qScopeGuard([&] {
        if (other.joinable())
            other.join();
    });
    reserveRows(roomForRows(QByteArrayView(data + begin, size - begin), size - begin));
    bool verbatim = splitLines(data, begin, middle);
    if (other.joinable()) {
        other.join();
        if (tailError)
            std::rethrow_exception(tailError);
        if (tailGivenUp) {
            verbatim = splitLines(data, middle, size) && verbatim;
        } else {
            appendSplit(tail);
            verbatim = verbatim && tailVerbatim;
        }
    }
    return verbatim;
}

} // namespace tavix
