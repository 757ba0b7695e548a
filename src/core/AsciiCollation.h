#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

class QCollator;

namespace tavix {

// The order a sort collator gives text that is all ASCII, reached without
// making a collation key: the collator's weight of each character, letter
// case ignored, runs of digits by their value, characters the collator passes
// over skipped. Sorting a big list with it needs a key only for the cells
// that hold other characters.
class AsciiCollation
{
public:
    // The same order as the collator for every ASCII text, or none when the
    // collator's locale or settings may order ASCII text in ways this cannot
    // follow (letters that join, as in some languages, or case, or ignored
    // punctuation).
    static std::optional<AsciiCollation> of(const QCollator &collator);

    // Whether text can be compared here: ASCII, without a run of digits so
    // long that the collator splits it into pieces.
    static bool handles(QByteArrayView text);

    // Less than, equal to or greater than 0 as a is ordered before, with or
    // after b. Both must be handled().
    int compare(QByteArrayView a, QByteArrayView b) const;

    // Compares handled() text with any text as far as their first
    // characters tell: -1 or 1 where the ASCII both begin with decides, 0
    // where only the collator can tell.
    int compareStart(QByteArrayView ascii, QStringView other) const;

    // The start of a key for text whose bytes order as the texts do: one
    // byte per character weight, a number as its weight, its count of digits
    // (leading zeros left out) and its digits. Where two prefixes differ, the
    // texts are ordered as their prefixes are; equal prefixes that are both
    // complete (the whole key fitted) mean equal texts; otherwise compare().
    struct Prefix
    {
        std::array<quint64, 3> words{}; // the key's bytes, first byte highest
        bool complete = true;
    };
    Prefix prefix(QByteArrayView text) const;

    // A digit run longer than this is split by the collator.
    static constexpr qsizetype MaxDigits = 254;

private:
    AsciiCollation() = default;

    // Per character: 0 for one the collator passes over, else its weight
    // (2 and up); digits all weigh the same, and their runs compare by value.
    std::array<quint8, 128> m_weight{};
    quint8 m_numberWeight = 0;
};

} // namespace tavix
