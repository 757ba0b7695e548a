#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

class QCollator;

namespace tavix {

// The primary order a sort collator gives Latin text, reached without making
// a collation key. Every ASCII character carries the collator's weight for
// it, letter case ignored, runs of digits weigh by their value, characters
// the collator passes over are skipped; a Latin letter outside ASCII (ü, é,
// ø, ...) carries the weight of the ASCII letter the collator weighs it as at
// the first level, where the collator says it does. Text made of those
// characters only is "handled" here. Two handled texts whose weights differ
// are ordered as their weights are, whatever else they hold; where the
// weights are all the same, texts of ASCII alone are equal, and others are
// left to the collator (accents, for one, count only there). Sorting a big
// list with it needs a key only for the cells that hold other characters.
class LatinCollation
{
public:
    // The weights learnt from the collator, or none when its locale or
    // settings may order text in ways this cannot follow (letters that join,
    // as in some languages, or case, or ignored punctuation). The weights
    // are learnt once per locale and kept (for the last few locales).
    static std::optional<LatinCollation> of(const QCollator &collator);

    // Whether UTF-8 text can be compared here: ASCII and letters that weigh
    // as an ASCII letter, without a run of digits so long that the collator
    // splits it into pieces.
    bool handles(QByteArrayView utf8) const;

    // Whether code point c weighs here as one ASCII character (ASCII itself
    // included).
    bool handles(char32_t c) const { return weightOf(c) != Unhandled; }

    // The weights of two handled texts compared: less than, equal to or
    // greater than 0 as a's weights order before, with or after b's. When 0,
    // texts both of ASCII are equal; others only the collator can order.
    int compare(QByteArrayView a, QByteArrayView b) const;

    // Compares handled() text with any text as far as their first
    // characters tell: -1 or 1 where the characters both begin with decide,
    // 0 where only the collator can tell.
    int compareStart(QByteArrayView handled, QStringView other) const;

    // A key for handled text whose bytes order as the texts' weights do: one
    // byte per character weight, a number as its weight, its count of digits
    // (leading zeros left out) and its digits. Where two keys differ, the
    // texts are ordered as their keys are. Equal keys that are both complete
    // (the whole key fitted) mean equal weights; otherwise compare().
    struct Prefix
    {
        std::array<quint64, 3> words{}; // the key's bytes, first byte highest
        bool complete = true;
        bool ascii = true; // the text is ASCII alone
    };
    // The key of handled text; none when the text is not handled().
    std::optional<Prefix> prefix(QByteArrayView utf8) const;

    // A digit run longer than this is split by the collator.
    static constexpr qsizetype MaxDigits = 254;

private:
    LatinCollation() = default;
    static std::optional<LatinCollation> learn(const QCollator &collator);
    quint8 weightOf(char32_t c) const { return c < TableSize ? m_weight[c] : Unhandled; }

    // Latin-1 Supplement and Latin Extended-A and -B.
    static constexpr char32_t TableSize = 0x250;
    // A character passed over by the collator weighs 0; one not handled
    // here, Unhandled; every other one 2 and up. Digits all weigh the same,
    // and their runs compare by value.
    static constexpr quint8 Unhandled = 1;
    std::array<quint8, TableSize> m_weight{};
    quint8 m_numberWeight = 0;
};

} // namespace tavix
