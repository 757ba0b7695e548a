#include "core/RowTable.h"

#include "core/ByteBlocks.h"
#include "core/LatinCollation.h"
#include "core/MappedFile.h"
#include "core/TextFile.h"
#include "core/Utf8.h"

#include <QCollator>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavix {

namespace {

// Lines of up to this many cells are split many bytes at a time.
constexpr int MostSplitColumns = 8;

// Whether a file's bytes begin with a UTF-16 byte-order mark.
bool startsAsUtf16(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// Where the first line begun at or after from starts: past the next LF, or
// size when none follows.
qsizetype lineStartFrom(const char *data, qsizetype from, qsizetype size)
{
    const auto *lineFeed =
        static_cast<const char *>(std::memchr(data + from, '\n', size_t(size - from)));
    return lineFeed ? lineFeed + 1 - data : size;
}

// Calls fn(index, character) for every TAB, LF and CR in data[begin, end), in
// order. Sixteen bytes or eight UTF-16 units are looked at in one step. For
// bytes that should be UTF-8, checks on the way that they are well-formed and,
// at the first sequence that is not, stops and returns where it lies; every
// byte before a separator handed to fn has been checked. -1 when all was seen.
template <typename Char, typename Fn>
[[nodiscard]] qsizetype forEachSeparator(const Char *data, qsizetype begin, qsizetype end,
                                         bool checkUtf8, Fn fn)
{
    constexpr bool Bytes = sizeof(Char) == 1;
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    qsizetype checked = begin; // the bytes before this are well-formed UTF-8
    // Checks the sequence that starts at j, unless it lies inside one checked already.
    const auto check = [&](qsizetype j) {
        if (j < checked)
            return true;
        const qsizetype length = utf8SequenceLength(bytes, j, end);
        checked = j + length;
        return length != 0;
    };
    qsizetype i = begin;
#ifdef __SSE2__
    constexpr qsizetype Step = 16 / sizeof(Char);
    const auto same = [](__m128i a, __m128i b) {
        if constexpr (Bytes)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    };
    const auto splat = [](char c) {
        if constexpr (Bytes)
            return _mm_set1_epi8(c);
        else
            return _mm_set1_epi16(short(c));
    };
    const __m128i tab = splat('\t');
    const __m128i lf = splat('\n');
    const __m128i cr = splat('\r');
    for (; i + Step <= end; i += Step) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        if constexpr (Bytes) {
            // Only the bytes of 0x80 and more need a look.
            for (auto high = checkUtf8 ? unsigned(_mm_movemask_epi8(v)) : 0u; high;
                 high &= high - 1) {
                if (!check(i + __builtin_ctz(high)))
                    return i + __builtin_ctz(high);
            }
        }
        auto mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(same(v, tab), same(v, lf)), same(v, cr))));
        if constexpr (!Bytes)
            mask &= 0x5555u; // one bit per UTF-16 unit
        while (mask) {
            const qsizetype at = i + qsizetype(unsigned(__builtin_ctz(mask)) / sizeof(Char));
            fn(at, data[at]);
            mask &= mask - 1;
            if constexpr (!Bytes)
                mask &= 0x5555u;
        }
    }
#endif
    if constexpr (Bytes) {
        for (qsizetype j = i; checkUtf8 && j < end; ++j) {
            if (bytes[j] >= 0x80 && !check(j))
                return j;
        }
    }
    for (; i < end; ++i) {
        const Char c = data[i];
        if (c == Char('\t') || c == Char('\n') || c == Char('\r'))
            fn(i, c);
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

// A TAB, CR or LF would shift the fields or split the row in the file.
bool breaksRow(QChar ch)
{
    return ch == u'\t' || ch == u'\r' || ch == u'\n';
}

// The hint of a name: its first two characters case folded, squeezed into
// 15 bits, with the top bit set; 0 when one of them lies outside the Basic
// Multilingual Plane. Names that Qt calls equal ignoring case fold to the same
// characters, so different hints mean different names. UTF-8 text must be
// well-formed.
template <typename Char>
Q_NEVER_INLINE quint16 foldedHintBeyondAscii(const Char *text, qsizetype length)
{
    char16_t folded[2] = {0, 0};
    qsizetype i = 0;
    for (char16_t &unit : folded) {
        if (i == length)
            break;
        char32_t c = std::make_unsigned_t<Char>(text[i++]);
        if constexpr (sizeof(Char) == 1) {
            if (c >= 0xF0)
                return 0;
            if (c >= 0xE0) {
                c = (c & 0x0F) << 12 | (uchar(text[i]) & 0x3F) << 6 | (uchar(text[i + 1]) & 0x3F);
                i += 2;
            } else if (c >= 0xC0) {
                c = (c & 0x1F) << 6 | (uchar(text[i]) & 0x3F);
                i += 1;
            }
        }
        if (QChar::isSurrogate(c))
            return 0;
        unit = QChar::toCaseFolded(char16_t(c));
    }
    return quint16(0x8000 | ((folded[0] * 131u + folded[1]) & 0x7FFF));
}

template <typename Char> inline quint16 foldedHint(const Char *text, qsizetype length)
{
    using Unit = std::make_unsigned_t<Char>;
    const unsigned first = length > 0 ? Unit(text[0]) : 0;
    const unsigned second = length > 1 ? Unit(text[1]) : 0;
    if (Q_UNLIKELY(first >= 0x80 || second >= 0x80))
        return foldedHintBeyondAscii(text, length);
    // ASCII folds A to Z alone, as QChar::toCaseFolded() does.
    const auto fold = [](unsigned c) { return c - 'A' < 26u ? c | 0x20u : c; };
    return quint16(0x8000 | ((fold(first) * 131u + fold(second)) & 0x7FFF));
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
    if (columns > MostColumns || !ByteBlockScanner::available())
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

RowTable RowTable::fromFileBytes(QByteArray bytes, int columnCount)
{
    // A file another program saved as UTF-16 says so with its byte-order
    // mark; read byte by byte, every letter of it would be garbled, and so
    // would the file at the next save. Its text is written back as UTF-8.
    if (const bool littleEndian = bytes.startsWith("\xFF\xFE");
        littleEndian || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
        bytes = QByteArray();
        // Half of a surrogate pair has no place in the UTF-8 the file is
        // saved in: it reads as the replacement character, so that what is
        // shown is what a save writes and reads back.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                text.at(i + 1).isLowSurrogate())
                ++i;
            else if (text.at(i).isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
        return fromTabText(std::move(text), columnCount);
    }
    // Like decodeText(), exactly one leading byte-order mark is skipped: a
    // second one is the first character of the first cell.
    const qsizetype begin = QByteArrayView(bytes).startsWith(Utf8Bom) ? 3 : 0;
    RowTable table(columnCount);
    table.m_utf8 = std::move(bytes);
    const char *const data = table.m_utf8.constData();
    const qsizetype size = table.m_utf8.size();
    table.reserveRows(roomForRows(QByteArrayView(data + begin, size - begin), size - begin));
    const bool verbatim = table.splitLines(data, begin, size);
    table.keepSplit(std::move(table.m_utf8), begin, verbatim);
    return table;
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

RowTable RowTable::fromMappedFile(std::shared_ptr<const MappedFile> file, int columnCount)
{
    QByteArray bytes = QByteArray::fromRawData(file->data(), qsizetype(file->size()));
    const QByteArrayView whole(bytes);
    // A file in UTF-16 is decoded whole; nothing of it is kept in place.
    if (startsAsUtf16(whole))
        return fromFileBytes(std::move(bytes), columnCount);
    const qsizetype begin = whole.startsWith(Utf8Bom) ? 3 : 0;
    const char *const data = bytes.constData();
    const qsizetype size = bytes.size();
    // The second half, from the first line begun after the middle, is split
    // on a thread of its own at the same time as the first.
    qsizetype middle = lineStartFrom(data, begin + (size - begin) / 2, size);
    RowTable table(columnCount);
    RowTable tail(columnCount);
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
                            size - at > Step ? lineStartFrom(data, at + Step, size) : size;
                        tailVerbatim = tail.splitLines(data, at, to) && tailVerbatim;
                        at = to;
                        if (tail.m_wideSpans.size() * sizeof(Span) > size_t(at - middle) / 8) {
                            tail = RowTable(columnCount);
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
    table.reserveRows(roomForRows(QByteArrayView(data + begin, size - begin), size - begin));
    bool verbatim = table.splitLines(data, begin, middle);
    if (other.joinable()) {
        other.join();
        if (tailError)
            std::rethrow_exception(tailError);
        if (tailGivenUp) {
            verbatim = table.splitLines(data, middle, size) && verbatim;
        } else {
            table.appendSplit(tail);
            verbatim = verbatim && tailVerbatim;
        }
    }
    table.keepSplit(std::move(bytes), begin, verbatim);
    // The rows are split: the file's bytes become the program's own while
    // the list is shown.
    file->copyInBackground();
    table.m_mapped = std::move(file);
    return table;
}

void RowTable::keepSplit(QByteArray bytes, qsizetype begin, bool verbatim)
{
    m_utf8 = std::move(bytes);
    if (verbatim)
        m_verbatimFrom = begin;
    m_writesBackAsRead = verbatim && (begin == 0 || opensWithByteOrderMark());
}

// Splits the lines of a big file on a thread of its own while the rest of
// the file is still being read, so that the two take the time of the longer.
// Only lines that have arrived whole are split; the rest waits for finish().
class RowTable::SplitWhileReading
{
public:
    explicit SplitWhileReading(int columnCount) : m_table(columnCount) {}
    ~SplitWhileReading() { stop(); }

    // What readWholeFile() tells of the bytes: they may have moved by the
    // last call, so the thread is done with them before it returns.
    void arrived(const char *data, qsizetype count, bool last, qsizetype expected)
    {
        if (!m_thread.joinable()) {
            if (last)
                return;
            // Where no thread can start (no room for its stack, too many
            // threads), the file is split once it is read, as a small one is.
            try {
                m_thread = std::thread([this, data, expected] { run(data, expected); });
            } catch (const std::system_error &) {
                return;
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_arrived = count;
            m_last = last;
        }
        m_more.notify_one();
        if (last)
            stop();
    }

    // The table of the whole file, or none when it must be split from the
    // start: a file in UTF-16, or none began.
    // Takes the bytes only when it gives a table.
    std::optional<RowTable> finish(QByteArray &bytes)
    {
        stop();
        if (m_error)
            std::rethrow_exception(m_error);
        // The marks were looked for in the first part; a file rewritten
        // since may begin otherwise.
        const QByteArrayView whole(bytes);
        if (!m_began || m_utf16 || m_splitTo > bytes.size() ||
            (whole.startsWith(Utf8Bom) ? 3 : 0) != m_begin || startsAsUtf16(whole))
            return {};
        // The last line, which may have grown since, and whatever followed.
        const bool verbatim =
            m_table.splitLines(bytes.constData(), m_splitTo, bytes.size()) && m_verbatim;
        m_table.keepSplit(std::move(bytes), m_begin, verbatim);
        return std::move(m_table);
    }

private:
    void stop()
    {
        if (m_thread.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_last = true;
            }
            m_more.notify_one();
            m_thread.join();
        }
    }

    void run(const char *data, qsizetype expected)
    {
        try {
            qsizetype at = 0;
            qsizetype count = 0;
            // Bytes before this hold no line end after at: a file of one
            // long line is searched once, not once per part.
            qsizetype searched = 0;
            for (;;) {
                bool last = false;
                {
                    std::unique_lock lock(m_mutex);
                    m_more.wait(lock, [&] { return m_last || m_arrived > count; });
                    count = m_arrived;
                    last = m_last;
                }
                if (!m_began) {
                    // The first part holds the first megabyte that the
                    // room for rows is reckoned from.
                    const QByteArrayView first(data, count);
                    m_utf16 = startsAsUtf16(first);
                    if (m_utf16)
                        return;
                    at = m_begin = first.startsWith(Utf8Bom) ? 3 : 0;
                    m_table.reserveRows(roomForRows(QByteArrayView(data + at, count - at),
                                                    std::max(expected, count) - at));
                    m_began = true;
                }
                // Up to the last line end in; at the last call, the bytes
                // still there may move, so nothing more is split here.
                searched = std::max(searched, at);
                const auto *end = static_cast<const char *>(
                    count > searched ? ::memrchr(data + searched, '\n', size_t(count - searched))
                                     : nullptr);
                searched = count;
                if (end) {
                    m_verbatim = m_table.splitLines(data, at, end + 1 - data) && m_verbatim;
                    at = end + 1 - data;
                }
                m_splitTo = at;
                if (last)
                    return;
            }
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    RowTable m_table;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_more;
    qsizetype m_arrived = 0; // guarded by m_mutex
    bool m_last = false;     // guarded by m_mutex
    // Set by the thread, read once it has ended.
    bool m_began = false;
    bool m_utf16 = false;
    qsizetype m_begin = 0;
    qsizetype m_splitTo = 0;
    bool m_verbatim = true;
    std::exception_ptr m_error;
};

namespace {

// Whether a field of bytes is longer than limit; only a file longer than it
// can hold one.
bool holdsFieldLongerThan(QByteArrayView bytes, qint64 limit)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (end - p > limit) {
        const char *q = p;
        while (q < end && *q != '\t' && *q != '\n' && *q != '\r')
            ++q;
        if (q - p > limit)
            return true;
        p = q + 1;
    }
    return false;
}

} // namespace

Loaded<RowTable> RowTable::fromFile(const QString &path, int columnCount)
{
    const auto tooLarge = [&] {
        return Loaded<RowTable>{
            RowTable(columnCount),
            FileResult::failure(
                QStringLiteral("%1 is too large to open: Tavix opens files of up to 4 GB, with "
                               "at most 1 GB in one field.")
                    .arg(path))};
    };
    // Looked at before reading, so a file far too large is not read in vain.
    const qsizetype expected = QFileInfo(path).size();
    if (expected > MaxFileBytes)
        return tooLarge();
    // The size may have changed since it was looked at.
    const auto fits = [](QByteArrayView bytes) {
        return bytes.size() <= MaxFileBytes && !holdsFieldLongerThan(bytes, MaxFieldBytes);
    };
    const bool splitsFast = columnCount <= MostSplitColumns && ByteBlockScanner::available();
    // A big file is split where it lies, when it can be kept safe there.
    if (expected >= MappedFile::LeastBytes && splitsFast) {
        if (std::shared_ptr<const MappedFile> file = MappedFile::map(path)) {
            if (!fits(QByteArrayView(file->data(), file->size())))
                return tooLarge();
            return {fromMappedFile(std::move(file), columnCount), {}};
        }
    }
    std::optional<SplitWhileReading> splitting;
    if (splitsFast)
        splitting.emplace(columnCount);
    FileRead read = readWholeFile(path, [&](const char *data, qsizetype count, bool last) {
        if (splitting)
            splitting->arrived(data, count, last, expected);
    });
    if (!read.value)
        return {RowTable(columnCount), read.result};
    if (!fits(*read.value))
        return tooLarge();
    if (splitting) {
        if (std::optional<RowTable> table = splitting->finish(*read.value))
            return {std::move(*table), {}};
    }
    return {fromFileBytes(std::move(*read.value), columnCount), {}};
}

template <typename Sink> void RowTable::forEachPiece(Sink sink) const
{
    if (m_verbatimFrom >= 0) {
        if (m_utf8.size() > m_verbatimFrom)
            sink(m_utf8.constData() + m_verbatimFrom, m_utf8.size() - m_verbatimFrom);
        return;
    }
    // Bytes of the loaded file that already read as the output, cells with
    // their TABs and rows with their LF, go out as one piece: an unchanged
    // file written the way the program writes is one piece in all.
    const char *const file = m_utf8.constData();
    const qsizetype fileSize = m_utf8.size();
    qsizetype runStart = 0;
    qsizetype runEnd = 0;
    const auto flush = [&] {
        if (runEnd > runStart)
            sink(file + runStart, runEnd - runStart);
        runStart = runEnd = 0;
    };
    const auto separator = [&](char c) {
        if (runEnd > runStart && runEnd < fileSize && file[runEnd] == c) {
            ++runEnd;
        } else {
            flush();
            sink(c == '\t' ? "\t" : "\n", 1);
        }
    };
    char encoded[3 * 256];
    std::vector<Span> row(static_cast<size_t>(m_columnCount));
    const int rows = rowCount();
    // Rows that were reordered lie all over the file: their bytes are asked
    // for well ahead, so the memory fetches overlap.
    constexpr int Ahead = 16;
    for (int r = 0; r < rows; ++r) {
        if (r + Ahead < rows) {
            const Span ahead = cellSpan(r + Ahead, 0);
            if (!ahead.utf16) {
                __builtin_prefetch(file + ahead.start);
                __builtin_prefetch(file + ahead.start + 64);
            }
        }
        rowSpans(r, row.data());
        for (int c = 0; c < m_columnCount; ++c) {
            const Span s = row[size_t(c)];
            if (s.length == 0) {
                // Nothing to write; an empty cell only extends a run.
            } else if (!s.utf16 && !s.cp1252) {
                if (runEnd != qsizetype(s.start) || runEnd == runStart) {
                    flush();
                    runStart = qsizetype(s.start);
                }
                runEnd = qsizetype(s.start) + s.length;
            } else {
                flush();
                const QString decoded = s.cp1252 ? textOf(s) : QString();
                QStringView text = s.cp1252
                                       ? QStringView(decoded)
                                       : QStringView(m_utf16).sliced(qsizetype(s.start), s.length);
                while (!text.isEmpty()) {
                    // Pieces of at most 256 units, not splitting a surrogate pair.
                    qsizetype n = std::min<qsizetype>(text.size(), 256);
                    if (n < text.size() && text[n - 1].isHighSurrogate())
                        --n;
                    sink(encoded, encodeUtf8(text.first(n), encoded) - encoded);
                    text = text.sliced(n);
                }
            }
            separator('\t');
        }
        separator('\n');
    }
    flush();
}

QByteArray RowTable::toTabText() const
{
    // The room for every cell as UTF-8: a UTF-16 unit takes at most three bytes.
    // A short row is the loaded file's bytes, its separators among them.
    qsizetype room = 0;
    std::vector<Span> row(static_cast<size_t>(m_columnCount));
    for (int r = 0, rows = rowCount(); r < rows; ++r) {
        rowSpans(r, row.data());
        for (const Span &s : row)
            room += (s.utf16 || s.cp1252 ? 3 * s.length : s.length) + 1;
    }
    room += rowCount() + 3;
    QByteArray out(room, Qt::Uninitialized);
    char *p = out.data();
    if (opensWithByteOrderMark()) {
        std::memcpy(p, Utf8Bom, 3);
        p += 3;
    }
    forEachPiece([&p](const char *piece, qsizetype size) {
        std::memcpy(p, piece, size_t(size));
        p += size;
    });
    out.truncate(p - out.constData());
    return out;
}

bool RowTable::writeTabText(QIODevice &device) const
{
    // Small pieces are gathered, big ones go out as they are.
    constexpr qsizetype ChunkSize = 64 * 1024;
    QByteArray chunk;
    qsizetype used = 0;
    bool ok = true;
    const auto writeOut = [&](const char *data, qsizetype size) {
        ok = ok && (size == 0 || device.write(data, size) == size);
    };
    if (opensWithByteOrderMark())
        writeOut(Utf8Bom, 3);
    forEachPiece([&](const char *piece, qsizetype size) {
        if (used + size > ChunkSize) {
            writeOut(chunk.constData(), used);
            used = 0;
        }
        if (size >= ChunkSize) {
            writeOut(piece, size);
            return;
        }
        if (chunk.isEmpty())
            chunk.resize(ChunkSize);
        std::memcpy(chunk.data() + used, piece, size_t(size));
        used += size;
    });
    writeOut(chunk.constData(), used);
    return ok;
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

// Text that begins with U+FEFF would read back as a byte-order mark and lose
// that character, so such a file gets a real mark in front. So does a file
// written back as it was read whose first line is in an older encoding and
// begins with bytes that would read as a mark, UTF-8 or UTF-16: behind a
// UTF-8 mark, they read as they did.
bool RowTable::opensWithByteOrderMark() const
{
    if (isEmpty())
        return false;
    const Span first = cellSpan(0, 0);
    if (m_verbatimFrom >= 0 && first.cp1252) {
        const QByteArrayView bytes(m_utf8.constData() + first.start, first.length);
        if (bytes.startsWith(Utf8Bom) || startsAsUtf16(bytes))
            return true;
    }
    return textOf(first).startsWith(QChar(0xFEFF));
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

void RowTable::clear()
{
    m_verbatimFrom = -1;
    m_writesBackAsRead = false;
    m_rowStarts.clear();
    m_lengths.clear();
    m_wideSpans.clear();
    m_nameHints.clear();
    m_utf8.clear();
    m_mapped.reset();
    m_utf16.clear();
}

std::vector<int> RowTable::sortByColumn(int column, bool ascending, const QCollator &collator)
{
    const std::vector<int> order = sortedOrder(column, ascending, collator);
    applyOrder(order);
    return order;
}

namespace {

// A cell of a sort whose text the collator's weights order.
struct Fast
{
    std::array<quint64, 3> words; // its key's bytes
    int row;
    bool complete; // the whole key fitted
    bool ascii;
};

// Sorts fast[begin, end), whose keys agree in their first depth bytes and
// whose rows are in order, by key, equal keys by row: a byte at a time
// (count, then place each in its bucket, keeping their order), each bucket
// on from the next byte, small ones by comparison. Bytes all the same are
// passed over without moving anything. Sorting a million keys so reads
// and moves each a few times rather than about twenty.
template <typename ByKey>
void sortFrom(Fast *begin, Fast *end, int depth, bool ascending, Fast *scratch, ByKey byKey)
{
    constexpr int KeyBytes = int(sizeof(Fast::words));
    constexpr std::ptrdiff_t Small = 128;
    const auto byteOf = [](const Fast &f, int at) {
        return size_t(f.words[size_t(at / 8)] >> (56 - 8 * (at % 8))) & 0xFF;
    };
    for (; depth < KeyBytes; ++depth) {
        const std::ptrdiff_t size = end - begin;
        if (size < Small) {
            std::sort(begin, end, byKey);
            return;
        }
        std::array<size_t, 256> counts{};
        for (const Fast *f = begin; f != end; ++f)
            ++counts[byteOf(*f, depth)];
        if (counts[byteOf(*begin, depth)] == size_t(size))
            continue;
        std::array<size_t, 257> starts{};
        for (size_t b = 0; b < 256; ++b) {
            const size_t bucket = ascending ? b : 255 - b;
            starts[b + 1] = starts[b] + counts[bucket];
        }
        std::array<size_t, 256> next{};
        for (size_t b = 0; b < 256; ++b)
            next[ascending ? b : 255 - b] = starts[b];
        for (const Fast *f = begin; f != end; ++f)
            scratch[next[byteOf(*f, depth)]++] = *f;
        std::copy(scratch, scratch + size, begin);
        for (size_t b = 0; b < 256; ++b) {
            if (starts[b + 1] - starts[b] > 1)
                sortFrom(begin + starts[b], begin + starts[b + 1], depth + 1, ascending, scratch,
                         byKey);
        }
        return;
    }
    // The keys are all the same, the rows still in order.
}

void sortByKey(std::vector<Fast> &fast, bool ascending)
{
    const auto byKey = [ascending](const Fast &a, const Fast &b) {
        for (size_t k = 0; k < a.words.size(); ++k) {
            if (a.words[k] != b.words[k])
                return (a.words[k] < b.words[k]) == ascending;
        }
        return a.row < b.row;
    };
    const std::unique_ptr<Fast[]> scratch(new Fast[fast.size()]);
    // The lists a big sort fills: with 4 KB pages, the faults of that fresh
    // memory took as long as building and sorting the keys.
    adviseHugePages(scratch.get(), fast.size() * sizeof(Fast));
    sortFrom(fast.data(), fast.data() + fast.size(), 0, ascending, scratch.get(), byKey);
}

// fast is sorted by key, equal keys by row. Where keys are equal and do not
// prove the texts equal (cut short, or letters beyond ASCII, whose accents
// count only after all letters), the texts decide: the same bytes are
// equal, the weights of the whole texts order the rest, and only texts whose
// weights are all the same go to collate(row, otherRow). Each such text is
// compared once, not each of its rows. Equal texts keep their rows' order.
// prefetch(row) asks for a row's bytes ahead.
template <typename BytesOf, typename Prefetch, typename Collate>
void orderEqualWeights(std::vector<Fast> &fast, const LatinCollation &latin, bool ascending,
                       BytesOf bytesOf, Prefetch prefetch, Collate collate)
{
    struct Text
    {
        size_t begin; // its rows, in fast
        size_t end;
    };
    std::vector<Text> texts;
    std::vector<std::pair<int, Fast>> ranked;
    for (size_t first = 0; first < fast.size();) {
        size_t end = first + 1;
        bool proven = fast[first].complete && fast[first].ascii;
        while (end < fast.size() && fast[end].words == fast[first].words) {
            proven = proven && fast[end].complete && fast[end].ascii;
            ++end;
        }
        if (end - first < 2 || proven) {
            first = end;
            continue;
        }
        const auto from = fast.begin() + qsizetype(first);
        const auto to = fast.begin() + qsizetype(end);
        // The rows lie anywhere: their bytes are asked for ahead.
        constexpr size_t Ahead = 8;
        for (size_t k = first; k < std::min(end, first + Ahead); ++k)
            prefetch(fast[k].row);
        bool same = true;
        const QByteArrayView head = bytesOf(from->row);
        for (size_t k = first + 1; same && k < end; ++k) {
            if (k + Ahead < end)
                prefetch(fast[k + Ahead].row);
            same = bytesOf(fast[k].row) == head;
        }
        if (same) {
            first = end;
            continue;
        }
        // The rows of each text together.
        std::sort(from, to, [&](const Fast &a, const Fast &b) {
            const QByteArrayView x = bytesOf(a.row);
            const QByteArrayView y = bytesOf(b.row);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = std::memcmp(x.data(), y.data(), size_t(x.size())); c != 0)
                return c < 0;
            return a.row < b.row;
        });
        texts.clear();
        for (size_t k = first; k < end; ++k) {
            if (k == first || bytesOf(fast[k].row) != bytesOf(fast[k - 1].row))
                texts.push_back({k, k + 1});
            else
                texts.back().end = k + 1;
        }
        const auto compareTexts = [&](const Text &a, const Text &b) {
            const Fast &x = fast[a.begin];
            const Fast &y = fast[b.begin];
            if (const int c = latin.compare(bytesOf(x.row), bytesOf(y.row)); c != 0)
                return ascending ? c : -c;
            if (x.ascii && y.ascii)
                return 0;
            const int c = collate(x.row, y.row);
            return ascending ? c : -c;
        };
        std::sort(texts.begin(), texts.end(),
                  [&](const Text &a, const Text &b) { return compareTexts(a, b) < 0; });
        // Each row with its text's rank, texts the collator calls equal
        // sharing one, then by rank and row.
        ranked.clear();
        int rank = 0;
        for (size_t t = 0; t < texts.size(); ++t) {
            if (t > 0 && compareTexts(texts[t - 1], texts[t]) != 0)
                ++rank;
            for (size_t k = texts[t].begin; k < texts[t].end; ++k)
                ranked.emplace_back(rank, fast[k]);
        }
        std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first < b.first : a.second.row < b.second.row;
        });
        std::transform(ranked.begin(), ranked.end(), from, [](const auto &r) { return r.second; });
        first = end;
    }
}

} // namespace

std::vector<int> RowTable::sortedOrder(int column, bool ascending, const QCollator &collator) const
{
    const int rows = rowCount();
    const auto cellAt = [&](int row) { return cellSpan(row, column); };
    const auto bytesOf = [&](Span s) {
        return QByteArrayView(m_utf8.constData() + s.start, qsizetype(s.length));
    };
    // Equal cells keep their order, whichever way the rows are sorted.
    const auto before = [ascending](int compared, int rowA, int rowB) {
        if (!ascending)
            compared = -compared;
        return compared < 0 || (compared == 0 && rowA < rowB);
    };
    // One text, decoded into again and again, rather than a string per cell.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const auto decode = [&](Span s, QString &text) {
        text.resize(s.length);
        if (s.utf16) {
            std::copy_n(m_utf16.constData() + s.start, s.length, text.data());
        } else if (s.cp1252) {
            text = textOf(s);
        } else {
            const QChar *end = decoder.appendToBuffer(text.data(), bytesOf(s));
            text.resize(end - text.constData());
        }
    };

    // Cells of Latin text are ordered by the weights of their characters,
    // read as they lie in the file; only the others get a collation key.
    // Both orders are the collator's.
    const std::optional<LatinCollation> latin = LatinCollation::of(collator);
    std::vector<Fast> fast;
    std::vector<int> slow;
    if (latin) {
        fast.reserve(size_t(rows));
        adviseHugePages(fast.data(), size_t(rows) * sizeof(Fast));
    }
    for (int r = 0; r < rows; ++r) {
        const Span s = cellAt(r);
        if (latin && !s.utf16) {
            // Windows-1252 bytes read as UTF-8 only where they are ASCII.
            if (const auto key = latin->prefix(bytesOf(s)); key && (!s.cp1252 || key->ascii)) {
                fast.push_back({key->words, r, key->complete, key->ascii});
                continue;
            }
        }
        slow.push_back(r);
    }
    sortByKey(fast, ascending);
    QString text;
    QString otherText;
    if (latin) {
        orderEqualWeights(
            fast, *latin, ascending, [&](int row) { return bytesOf(cellAt(row)); },
            [&](int row) {
                if (const Span s = cellAt(row); !s.utf16)
                    __builtin_prefetch(m_utf8.constData() + s.start);
            },
            [&](int row, int otherRow) {
                decode(cellAt(row), text);
                decode(cellAt(otherRow), otherText);
                return collator.sortKey(text).compare(collator.sortKey(otherText));
            });
    }

    std::vector<QCollatorSortKey> keys;
    keys.reserve(slow.size());
    for (const int row : slow) {
        decode(cellAt(row), text);
        keys.push_back(collator.sortKey(text));
    }
    // Positions in slow (and keys), in the order of their cells.
    std::vector<int> slowOrder(slow.size());
    std::iota(slowOrder.begin(), slowOrder.end(), 0);
    std::sort(slowOrder.begin(), slowOrder.end(), [&](int a, int b) {
        return before(keys[size_t(a)].compare(keys[size_t(b)]), slow[size_t(a)], slow[size_t(b)]);
    });

    // The two runs merged. Most pairs part within their first characters;
    // for the others the cell of the first run gets a key too, once.
    std::vector<int> order;
    order.reserve(size_t(rows));
    size_t i = 0;
    size_t j = 0;
    size_t keyed = size_t(-1);
    size_t decodedSlow = size_t(-1);
    std::optional<QCollatorSortKey> fastKey;
    while (i < fast.size() && j < slowOrder.size()) {
        const size_t at = size_t(slowOrder[j]);
        if (decodedSlow != j) {
            decode(cellAt(slow[at]), otherText);
            decodedSlow = j;
        }
        int compared = latin->compareStart(bytesOf(cellAt(fast[i].row)), otherText);
        if (compared == 0) {
            if (keyed != i) {
                decode(cellAt(fast[i].row), text);
                fastKey = collator.sortKey(text);
                keyed = i;
            }
            compared = fastKey->compare(keys[at]);
        }
        if (before(compared, fast[i].row, slow[at])) {
            order.push_back(fast[i++].row);
        } else {
            order.push_back(slow[at]);
            ++j;
        }
    }
    for (; i < fast.size(); ++i)
        order.push_back(fast[i].row);
    for (; j < slowOrder.size(); ++j)
        order.push_back(slow[size_t(slowOrder[j])]);
#ifdef __GLIBC__
    if (!keys.empty()) {
        // The keys were many small blocks; their pages go back to the
        // system before the rows' bytes are copied into their new order.
        keys = {};
        ::malloc_trim(0);
    }
#endif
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
    // The rows' loaded bytes move with them: rows gathered from all over the
    // loaded file at every save would make saving slow, so they are copied
    // once, here, in their new order.
    const size_t columns = size_t(m_columnCount);
    const size_t rows = order.size();
    RowTable sorted(m_columnCount);
    sorted.reserveRows(qsizetype(rows));
    sorted.m_nameHints.resize(rows);
    const char *const from = m_utf8.constData();
    const qsizetype fromSize = m_utf8.size();
    QByteArray packed(fromSize, Qt::Uninitialized);
    char *const base = packed.data();
    char *out = base;
    bool asWritten = true;
    std::vector<Span> row(columns);
    std::vector<Span> to(columns);
    // The old rows lie anywhere: where they are kept, and then their bytes,
    // are asked for ahead.
    constexpr size_t Ahead = 16;
    for (size_t r = 0; r < rows; ++r) {
        if (r + 2 * Ahead < rows) {
            const size_t later = size_t(order[r + 2 * Ahead]);
            __builtin_prefetch(&m_rowStarts[later]);
            __builtin_prefetch(&m_lengths[later * columns]);
        }
        if (r + Ahead < rows) {
            const Span ahead = cellSpan(order[r + Ahead], 0);
            if (!ahead.utf16) {
                __builtin_prefetch(from + ahead.start);
                __builtin_prefetch(from + ahead.start + 64);
            }
        }
        const int old = order[r];
        rowSpans(old, row.data());
        sorted.m_nameHints[r] = m_nameHints[size_t(old)];
        // A row as written, its cells one after another each with its TAB and
        // then LF, moves in one piece with its separators. Only a short row
        // lies among its own separators: the bytes after a wide row's cells
        // may be another row's.
        bool whole = m_lengths[size_t(old) * columns] != WideRow;
        for (size_t c = 0; c < columns && whole; ++c) {
            const qsizetype next = qsizetype(row[c].start) + row[c].length;
            whole = !row[c].utf16 && !row[c].cp1252 && next < fromSize && from[next] == '\t' &&
                    (c + 1 < columns ? qsizetype(row[c + 1].start) == next + 1
                                     : next + 1 < fromSize && from[next + 1] == '\n');
        }
        if (whole) {
            const qsizetype first = qsizetype(row[0].start);
            const qsizetype size =
                qsizetype(row[columns - 1].start) + row[columns - 1].length + 2 - first;
            std::memcpy(out, from + first, size_t(size));
            for (size_t c = 0; c < columns; ++c)
                to[c] = makeSpan((out - base) + (qsizetype(row[c].start) - first), row[c].length,
                                 false, false);
            out += size;
            sorted.pushRow(to.data(), true);
            continue;
        }
        asWritten = false;
        for (size_t c = 0; c < columns; ++c) {
            to[c] = row[c];
            if (row[c].utf16 || row[c].length == 0)
                continue;
            std::memcpy(out, from + row[c].start, size_t(row[c].length));
            to[c].start = quint32(out - base);
            out += row[c].length;
        }
        sorted.pushRow(to.data(), false);
    }
    packed.truncate(out - base);
    m_rowStarts = std::move(sorted.m_rowStarts);
    m_lengths = std::move(sorted.m_lengths);
    m_wideSpans = std::move(sorted.m_wideSpans);
    m_nameHints = std::move(sorted.m_nameHints);
    m_utf8 = std::move(packed);
    m_mapped.reset();
    m_verbatimFrom = asWritten ? 0 : -1;
    m_writesBackAsRead = false;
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
