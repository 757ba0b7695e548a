#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace tavix {

// A UTF-8 byte-order mark.
inline constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// Whether the bytes are well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8(QByteArrayView bytes);

// The length of the well-formed UTF-8 sequence at bytes[i], a byte of 0x80
// or more, within bytes[0, size); 0 when it is not one.
Q_ALWAYS_INLINE qsizetype utf8SequenceLength(const uchar *bytes, qsizetype i, qsizetype size)
{
    const auto continuation = [&](qsizetype at) { return at < size && (bytes[at] & 0xC0) == 0x80; };
    const uchar lead = bytes[i];
    if (lead < 0xC2)
        return 0; // a continuation byte, or the start of an overlong form
    if (lead < 0xE0)
        return continuation(i + 1) ? 2 : 0;
    if (lead < 0xF0) {
        if (!continuation(i + 1) || !continuation(i + 2) || (lead == 0xE0 && bytes[i + 1] < 0xA0) ||
            (lead == 0xED && bytes[i + 1] > 0x9F))
            return 0;
        return 3;
    }
    if (lead < 0xF5) {
        if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3) ||
            (lead == 0xF0 && bytes[i + 1] < 0x90) || (lead == 0xF4 && bytes[i + 1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

// Writes UTF-16 as UTF-8 the way QString::toUtf8() does, a lone surrogate as
// '?', and returns the end. out has room for three bytes per unit.
char *encodeUtf8(QStringView text, char *out);

} // namespace tavix
