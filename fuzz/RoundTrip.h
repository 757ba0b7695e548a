#pragma once

#include "core/ByteBlocks.h"
#include "core/RowTable.h"
#include "core/TextFile.h"

#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>

namespace tavix::fuzz {

// Stops the run with a finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// The text of a data file's bytes: UTF-16 where a byte-order mark says so,
// as another program may have saved it, else as decodeText() gives it.
inline QString asText(const QByteArray &bytes)
{
    for (const auto encoding : {QStringDecoder::Utf16LE, QStringDecoder::Utf16BE}) {
        const QByteArrayView mark = encoding == QStringDecoder::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
        if (bytes.startsWith(mark)) {
            QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
            QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
            // Half of a surrogate pair reads as the replacement character.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                                  text.at(i + 1).isLowSurrogate();
                if (pair)
                    ++i;
                else if (text.at(i).isSurrogate())
                    text[i] = QChar::ReplacementCharacter;
            }
            return text;
        }
    }
    return decodeText(bytes);
}

// Reads bytes the way a data file is loaded (and, as a second opinion, from
// the decoded text), writes the rows back the way a save does, and reads that
// again: both readers must agree, the rows must come back cell for cell, and a
// second save must give the same bytes as the first.
inline void checkTabRoundTrip(const unsigned char *data, size_t size, int columns)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RowTable first = RowTable::fromFileBytes(bytes, columns);
    const RowTable viaText = RowTable::fromTabText(asText(bytes), columns);
    const QByteArray saved = first.toTabText();
    const RowTable again = RowTable::fromFileBytes(saved, columns);
    if (again.rowCount() != first.rowCount() || viaText.rowCount() != first.rowCount())
        fail("row count changed");
    for (int r = 0; r < first.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString cell = first.cellText(r, c);
            if (again.cellText(r, c) != cell)
                fail("cell changed");
            if (viaText.cellText(r, c) != cell)
                fail("the two readers differ");
        }
    }
    if (again.toTabText() != saved)
        fail("second save differs from the first");
    // The plain scanner reads the same bytes into the same table as the
    // vector one: the same rows, and the same bytes when saved.
    ByteBlockScanner::setPlainOnly(true);
    const RowTable plain = RowTable::fromFileBytes(bytes, columns);
    ByteBlockScanner::setPlainOnly(false);
    if (plain.rowCount() != first.rowCount())
        fail("the plain scanner's row count differs");
    for (int r = 0; r < first.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (plain.cellText(r, c) != first.cellText(r, c))
                fail("the plain scanner's cell differs");
        }
    }
    if (plain.toTabText() != saved || plain.writesBackAsRead() != first.writesBackAsRead())
        fail("the plain scanner's save differs");
}

} // namespace tavix::fuzz
