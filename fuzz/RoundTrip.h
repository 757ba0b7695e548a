#pragma once

#include "app/RowTable.h"
#include "app/TextFile.h"

#include <cstdio>
#include <cstdlib>

namespace tavix::fuzz {

// Stops the run with a finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Reads bytes the way a data file is loaded, writes the rows back the way a
// save does, and reads that again: the rows must come back cell for cell, and
// a second save must give the same bytes as the first.
inline void checkTabRoundTrip(const unsigned char *data, size_t size, int columns)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RowTable first = RowTable::fromTabText(decodeText(bytes), columns);
    const QByteArray saved = first.toTabText();
    const RowTable again = RowTable::fromTabText(decodeText(saved), columns);
    if (again.rowCount() != first.rowCount())
        fail("row count changed");
    for (int r = 0; r < first.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (again.cell(r, c) != first.cell(r, c))
                fail("cell changed");
        }
    }
    if (again.toTabText() != saved)
        fail("second save differs from the first");
}

} // namespace tavix::fuzz
