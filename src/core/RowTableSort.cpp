#include "core/RowTable.h"

#include "core/HugePages.h"
#include "core/LatinCollation.h"

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavix {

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
    m_verbatimFrom = asWritten ? 0 : -1;
    m_writesBackAsRead = false;
}

} // namespace tavix
