#include "core/RowTable.h"

#include "core/FileStamp.h"
#include "core/TextFile.h"
#include "core/Utf8.h"

#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

#include <cstring>
#include <vector>

namespace tavix {

namespace {

// Whether a file's bytes begin with a UTF-16 byte-order mark.
bool startsAsUtf16(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

} // namespace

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
    const bool verbatim = table.splitAll(data, begin, size);
    table.keepSplit(std::move(table.m_utf8), begin, verbatim);
    return table;
}

void RowTable::keepSplit(QByteArray bytes, qsizetype begin, bool verbatim)
{
    m_utf8 = std::move(bytes);
    if (verbatim)
        m_verbatimFrom = begin;
    m_writesBackAsRead = verbatim && (begin == 0 || opensWithByteOrderMark());
}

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

Loaded<RowTable> RowTable::fromFile(const QString &path, int columnCount, FileStamp *stamp)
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
    FileRead read = readWholeFile(path);
    if (!read.value)
        return {RowTable(columnCount), read.result};
    if (!fits(*read.value))
        return tooLarge();
    if (stamp)
        stamp->rememberContent(read.value->constData(), read.value->size());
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

} // namespace tavix
