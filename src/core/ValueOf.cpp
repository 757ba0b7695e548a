/*
 * Reads a leading signed whole number from text, after spaces and tabs, and clamps it to the int
 * range.
 */
#include "core/ValueOf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavix {

int valueOf(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // A fraction is cut off: the program itself writes and compares whole numbers.
    double value = 0;
    // Digits add up in a double, so a long run cannot overflow: "99999999999" ends at 2147483647,
    // and "  -12abc" gives -12.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (negative)
        value = -value;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return int(std::clamp(std::trunc(value), lowest, highest));
}

} // namespace tavix
