#pragma once

#include <QChar>
#include <QtGlobal>

#include <type_traits>

namespace tavix {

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

} // namespace tavix
