#pragma once

#include <QtGlobal>

namespace tavix {

// What 64 bytes of a file hold, one bit per byte, the first byte in bit 0.
struct ByteBlock
{
    quint64 tabs;
    quint64 lineFeeds;
    // Bits that need a closer look: every CR, and the whole block where its
    // bytes may not be well-formed UTF-8 (a sequence broken there may have
    // begun up to three bytes before the block).
    quint64 trouble;
};

// Looks at bytes 64 at a time: finds TABs, LFs and CRs, and checks the bytes
// for well-formed UTF-8 on the way, carrying a sequence begun in one call
// into the next. Vector instructions do it where the processor has them, a
// plain loop elsewhere; both give the same blocks.
class ByteBlockScanner
{
public:
    enum class Kind { Vector, Plain };

    // The best kind this processor runs, unless plain was asked for.
    ByteBlockScanner() : ByteBlockScanner(bestKind()) {}
    // A vector scanner falls back to plain where the processor cannot run it.
    explicit ByteBlockScanner(Kind kind);

    // Whether this processor has the vector instructions; the one place
    // that asks.
    static bool hasVectorInstructions();
    // Makes every scanner made after this plain (or the best again), so that
    // both paths can be run on the same bytes.
    static void setPlainOnly(bool plainOnly);
    static Kind bestKind();
    Kind kind() const { return m_kind; }

    // Describes data[0, size) in out[0, (size + 63) / 64). A last block of
    // fewer than 64 bytes is looked at as if padded with NUL bytes: a sequence
    // cut short by the end is marked there, unless size is a multiple of 64.
    void scan(const char *data, qsizetype size, ByteBlock *out);

private:
    void scanPlain(const char *data, qsizetype size, ByteBlock *out);

    Kind m_kind;
    // The vector scan: the last 32 bytes scanned, which a sequence may
    // continue from.
    alignas(32) unsigned char m_previous[32] = {};
    // The plain scan: continuation bytes still owed by a sequence begun,
    // and the range the first of them must lie in.
    int m_owed = 0;
    uchar m_low = 0x80;
    uchar m_high = 0xBF;
};

} // namespace tavix
