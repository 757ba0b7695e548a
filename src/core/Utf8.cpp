/*
 * Checks whether bytes are well-formed UTF-8 and writes UTF-16 as UTF-8; the checker hands each
 * non-ASCII byte to utf8SequenceLength and skips past the sequence it measures.
 */
#include "core/Utf8.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tavix {

bool isWellFormedUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Runs of ASCII, sixteen bytes at a time.
        for (; i + 16 <= n; i += 16) {
            // Bit k is set when byte k has its high bit set, so zero means sixteen ASCII bytes;
            // otherwise the trailing-zero count is the offset of the first non-ASCII byte, e.g. a
            // lowest set bit of 5 moves i on by 5.
            const int high =
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)));
            if (high) {
                i += __builtin_ctz(unsigned(high));
                break;
            }
        }
        if (i >= n)
            break;
#endif
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8SequenceLength(p, i, n);
        if (!length)
            return false;
        i += length;
    }
    return true;
}

char *encodeUtf8(QStringView text, char *out)
{
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = u[i];
        // Example for the two-byte branch: U+00E9 becomes 0xC0|0x03 = 0xC3 and 0x80|0x29 = 0xA9.
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            // ++i consumes the low surrogate, so the pair's two units give four bytes.
            const char32_t ucs4 = QChar::surrogateToUcs4(char16_t(c), u[++i]);
            *out++ = char(0xF0 | (ucs4 >> 18));
            *out++ = char(0x80 | ((ucs4 >> 12) & 0x3F));
            *out++ = char(0x80 | ((ucs4 >> 6) & 0x3F));
            *out++ = char(0x80 | (ucs4 & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

} // namespace tavix
