#include "core/AsciiCollation.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavix {

namespace {

bool isDigit(uchar c)
{
    return unsigned(c) - '0' < 10u;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Languages whose collation orders ASCII letters one by one as the root
// order does: no letters joined into one (as "ch" or "aa" elsewhere), none
// moved. Other languages keep the collator for every cell.
bool ordersAsciiAsRoot(QLocale::Language language)
{
    switch (language) {
    case QLocale::English:
    case QLocale::German:
    case QLocale::French:
    case QLocale::Italian:
    case QLocale::Dutch:
    case QLocale::Portuguese:
    case QLocale::Spanish:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<AsciiCollation> AsciiCollation::of(const QCollator &collator)
{
    if (collator.caseSensitivity() != Qt::CaseInsensitive || !collator.numericMode() ||
        collator.ignorePunctuation() || !ordersAsciiAsRoot(collator.locale().language()))
        return std::nullopt;
    const auto one = [](int c) { return QString(QChar(char16_t(c))); };
    AsciiCollation ascii;
    // The characters in the collator's order, digits stood for by '0'.
    std::vector<int> ordered;
    for (int c = 0; c < 128; ++c) {
        // QCollator::compare() orders an empty text first whatever the
        // other holds, so the character is tried after a letter.
        if (collator.compare(u'a' + one(c), QStringLiteral("a")) == 0)
            continue; // passed over: weight 0
        if (!isDigit(uchar(c)) || c == '0')
            ordered.push_back(c);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](int a, int b) { return collator.compare(one(a), one(b)) < 0; });
    int weight = 2;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (i > 0 && collator.compare(one(ordered[i - 1]), one(ordered[i])) != 0)
            ++weight;
        if (weight > 255)
            return std::nullopt;
        ascii.m_weight[size_t(ordered[i])] = quint8(weight);
    }
    ascii.m_numberWeight = ascii.m_weight['0'];
    if (ascii.m_numberWeight == 0)
        return std::nullopt;
    for (int c = '1'; c <= '9'; ++c)
        ascii.m_weight[size_t(c)] = ascii.m_numberWeight;
    // Every number must stand where its digits do: no other character may
    // lie between them or weigh the same.
    for (int c : ordered) {
        if (isDigit(uchar(c)))
            continue;
        const int low = collator.compare(one(c), one('0'));
        if (low == 0 || sign(low) != sign(collator.compare(one(c), one('9'))))
            return std::nullopt;
    }
    return ascii;
}

bool AsciiCollation::handles(QByteArrayView text)
{
    qsizetype digits = 0;
    for (const char ch : text) {
        const auto c = uchar(ch);
        if (c >= 0x80)
            return false;
        digits = isDigit(c) ? digits + 1 : 0;
        if (digits > MaxDigits)
            return false;
    }
    return true;
}

int AsciiCollation::compare(QByteArrayView a, QByteArrayView b) const
{
    const auto *p = reinterpret_cast<const uchar *>(a.data());
    const auto *q = reinterpret_cast<const uchar *>(b.data());
    const qsizetype m = a.size();
    const qsizetype n = b.size();
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < m && m_weight[p[i]] == 0)
            ++i;
        while (j < n && m_weight[q[j]] == 0)
            ++j;
        if (i == m || j == n)
            return (i < m) - (j < n);
        if (isDigit(p[i]) && isDigit(q[j])) {
            // A run of digits weighs as its value: leading zeros fall away
            // (the last digit stays), then the longer number is the larger.
            qsizetype endA = i;
            while (endA < m && isDigit(p[endA]))
                ++endA;
            qsizetype endB = j;
            while (endB < n && isDigit(q[endB]))
                ++endB;
            while (i + 1 < endA && p[i] == '0')
                ++i;
            while (j + 1 < endB && q[j] == '0')
                ++j;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            if (const int c = std::memcmp(p + i, q + j, size_t(endA - i)); c != 0)
                return sign(c);
            i = endA;
            j = endB;
            continue;
        }
        if (m_weight[p[i]] != m_weight[q[j]])
            return m_weight[p[i]] < m_weight[q[j]] ? -1 : 1;
        ++i;
        ++j;
    }
}

int AsciiCollation::compareStart(QByteArrayView ascii, QStringView other) const
{
    const qsizetype n = std::min(ascii.size(), other.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto a = uchar(ascii[i]);
        const char16_t o = other[i].unicode();
        if (o >= 0x80 || m_weight[a] == 0 || m_weight[o] == 0 || isDigit(a) || isDigit(uchar(o)))
            return 0;
        // A mark after the character may join it into another one.
        if (i + 1 < other.size() && other[i + 1].unicode() >= 0x80 &&
            (other[i + 1].isMark() || other[i + 1].isSurrogate()))
            return 0;
        if (m_weight[a] != m_weight[o])
            return m_weight[a] < m_weight[o] ? -1 : 1;
    }
    return 0;
}

AsciiCollation::Prefix AsciiCollation::prefix(QByteArrayView text) const
{
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const qsizetype size = text.size();
    Prefix key;
    constexpr int Room = int(sizeof key.words);
    int placed = 0;
    const auto put = [&](quint8 byte) {
        if (placed == Room) {
            key.complete = false;
            return false;
        }
        key.words[size_t(placed / 8)] |= quint64(byte) << (56 - 8 * (placed % 8));
        ++placed;
        return true;
    };
    for (qsizetype i = 0; i < size;) {
        const quint8 weight = m_weight[p[i]];
        if (weight == 0) {
            ++i;
            continue;
        }
        if (!put(weight))
            break;
        if (!isDigit(p[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && isDigit(p[end]))
            ++end;
        while (i + 1 < end && p[i] == '0')
            ++i;
        // handles() keeps runs within MaxDigits, so the count fits a byte.
        if (!put(quint8(end - i)))
            break;
        for (; i < end; ++i) {
            if (!put(quint8(p[i] - '0')))
                return key;
        }
    }
    return key;
}

} // namespace tavix
