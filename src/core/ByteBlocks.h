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

// Looks at bytes 64 at a time with vector instructions, where the processor
// has them: finds TABs, LFs and CRs, and checks the bytes for well-formed
// UTF-8 on the way, carrying a sequence begun in one call into the next.
class ByteBlockScanner
{
public:
    // Whether this processor can scan; without it, nothing should be scanned.
    static bool available();

    // Describes data[0, size) in out[0, (size + 63) / 64). A last block of
    // fewer than 64 bytes is looked at as if padded with NUL bytes: a sequence
    // cut short by the end is marked there, unless size is a multiple of 64.
    void scan(const char *data, qsizetype size, ByteBlock *out);

private:
    // The last 32 bytes scanned, which a sequence may continue from.
    alignas(32) unsigned char m_previous[32] = {};
};

} // namespace tavix
