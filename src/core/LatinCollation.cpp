#include "core/LatinCollation.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <mutex>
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
// moved, and no letters outside ASCII joined with others. Other languages
// keep the collator for every cell.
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
    case QLocale::Swedish:
        return true;
    default:
        return false;
    }
}

// One character of UTF-8 text at i, which moves past it. Only what the
// table can hold is decoded; anything else (and bytes that are not UTF-8)
// comes back as a code point beyond it.
char32_t nextChar(const uchar *p, qsizetype size, qsizetype &i)
{
    const uchar lead = p[i++];
    if (lead < 0x80)
        return lead;
    // Two bytes from 0xC2 to 0xC9 hold U+0080 to U+027F.
    if (lead >= 0xC2 && lead <= 0xC9 && i < size && (p[i] & 0xC0) == 0x80)
        return (char32_t(lead & 0x1F) << 6) | (p[i++] & 0x3F);
    return U'\U0010FFFF';
}

QString one(char32_t c)
{
    return QString(QChar(char16_t(c)));
}

} // namespace

std::optional<LatinCollation> LatinCollation::of(const QCollator &collator)
{
    if (collator.caseSensitivity() != Qt::CaseInsensitive || !collator.numericMode() ||
        collator.ignorePunctuation() || !ordersAsciiAsRoot(collator.locale().language()))
        return std::nullopt;
    // Learning takes a few thousand comparisons, some milliseconds: once
    // for a locale rather than at every sort.
    static std::mutex learning;
    static std::vector<std::pair<QLocale, std::optional<LatinCollation>>> learnt;
    const std::lock_guard lock(learning);
    const QLocale locale = collator.locale();
    for (const auto &[known, weights] : learnt) {
        if (known == locale)
            return weights;
    }
    constexpr size_t Kept = 8;
    if (learnt.size() == Kept)
        learnt.erase(learnt.begin());
    learnt.emplace_back(locale, learn(collator));
    return learnt.back().second;
}

std::optional<LatinCollation> LatinCollation::learn(const QCollator &collator)
{
    LatinCollation latin;
    latin.m_weight.fill(Unhandled);
    // The ASCII characters in the collator's order, digits stood for by '0'.
    std::vector<char32_t> ordered;
    for (char32_t c = 0; c < 128; ++c) {
        // QCollator::compare() orders an empty text first whatever the
        // other holds, so the character is tried after a letter.
        if (collator.compare(u'a' + one(c), QStringLiteral("a")) == 0) {
            latin.m_weight[c] = 0; // passed over
            continue;
        }
        if (!isDigit(uchar(c)) || c == '0')
            ordered.push_back(c);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](char32_t a, char32_t b) { return collator.compare(one(a), one(b)) < 0; });
    int weight = 2;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (i > 0 && collator.compare(one(ordered[i - 1]), one(ordered[i])) != 0)
            ++weight;
        if (weight > 255)
            return std::nullopt;
        latin.m_weight[ordered[i]] = quint8(weight);
    }
    latin.m_numberWeight = latin.m_weight['0'];
    if (latin.m_numberWeight < 2)
        return std::nullopt;
    for (char32_t c = '1'; c <= '9'; ++c)
        latin.m_weight[c] = latin.m_numberWeight;
    // Every number must stand where its digits do: no other character may
    // lie between them or weigh the same.
    for (const char32_t c : ordered) {
        if (isDigit(uchar(c)))
            continue;
        const int low = collator.compare(one(c), one('0'));
        if (low == 0 || sign(low) != sign(collator.compare(one(c), one('9'))))
            return std::nullopt;
    }

    // Letters beyond ASCII. A letter weighs as ASCII letter b at the first
    // level, and nothing more there, when "xb" follows "ba" and "xa" goes
    // before "bb" (the first letters weigh the same; a difference of accent
    // counts only after the letters that follow), and x goes before b and
    // the lightest character (x is not two letters, as ß is "ss").
    std::vector<char32_t> letters;
    for (char32_t c = 'a'; c <= 'z'; ++c)
        letters.push_back(c);
    std::sort(letters.begin(), letters.end(),
              [&](char32_t a, char32_t b) { return latin.m_weight[a] < latin.m_weight[b]; });
    char32_t lightest = 0;
    char32_t heaviest = 0;
    for (char32_t c = 0; c < 128; ++c) {
        if (latin.m_weight[c] < 2 || isDigit(uchar(c)))
            continue;
        if (lightest == 0 || latin.m_weight[c] < latin.m_weight[lightest])
            lightest = c;
        if (heaviest == 0 || latin.m_weight[c] > latin.m_weight[heaviest])
            heaviest = c;
    }
    if (lightest == 0)
        return std::nullopt;
    const auto weighsAs = [&](const QString &x, char32_t b) {
        const QString base = one(b);
        return collator.compare(x + u'b', base + u'a') > 0 &&
               collator.compare(x + u'a', base + u'b') < 0 &&
               collator.compare(x, base + one(lightest)) < 0;
    };
    for (char32_t c = 0xC0; c < TableSize; ++c) {
        if (!QChar::isLetter(c))
            continue;
        const QString x = one(c);
        const QString parts = x.normalized(QString::NormalizationForm_D);
        char32_t base = parts.front().toLower().unicode();
        if (base >= 'a' && base <= 'z' && weighsAs(x, base)) {
            latin.m_weight[c] = latin.m_weight[base];
            continue;
        }
        // No such part, or not weighed as it: the first ASCII letter that x
        // goes before when followed by the heaviest character.
        const auto at = std::partition_point(letters.begin(), letters.end(), [&](char32_t b) {
            return collator.compare(x, one(b) + one(heaviest)) > 0;
        });
        if (at != letters.end() && weighsAs(x, *at))
            latin.m_weight[c] = latin.m_weight[*at];
    }
    return latin;
}

bool LatinCollation::handles(QByteArrayView utf8) const
{
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype digits = 0;
    for (qsizetype i = 0; i < size;) {
        const char32_t c = nextChar(p, size, i);
        if (!handles(c))
            return false;
        digits = c < 128 && isDigit(uchar(c)) ? digits + 1 : 0;
        if (digits > MaxDigits)
            return false;
    }
    return true;
}

int LatinCollation::compare(QByteArrayView a, QByteArrayView b) const
{
    const auto *p = reinterpret_cast<const uchar *>(a.data());
    const auto *q = reinterpret_cast<const uchar *>(b.data());
    const qsizetype m = a.size();
    const qsizetype n = b.size();
    // The next character that weighs, from at on: its weight, where it
    // starts and where the one after it starts.
    const auto next = [this](const uchar *text, qsizetype size, qsizetype &at, qsizetype &after) {
        while (at < size) {
            after = at;
            const quint8 weight = weightOf(nextChar(text, size, after));
            if (weight != 0)
                return weight;
            at = after;
        }
        return quint8(0);
    };
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        qsizetype afterI = 0;
        qsizetype afterJ = 0;
        const quint8 x = next(p, m, i, afterI);
        const quint8 y = next(q, n, j, afterJ);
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
        if (x != y)
            return x < y ? -1 : 1;
        i = afterI;
        j = afterJ;
    }
}

int LatinCollation::compareStart(QByteArrayView handled, QStringView other) const
{
    const auto *p = reinterpret_cast<const uchar *>(handled.data());
    const qsizetype size = handled.size();
    qsizetype i = 0;
    for (qsizetype j = 0; i < size && j < other.size(); ++j) {
        const char32_t a = nextChar(p, size, i);
        const char16_t o = other[j].unicode();
        const quint8 weight = weightOf(a);
        const quint8 otherWeight = weightOf(o);
        if (weight < 2 || otherWeight < 2 || weight == m_numberWeight ||
            otherWeight == m_numberWeight)
            return 0;
        // A mark after the character may join it into another one.
        if (j + 1 < other.size() && other[j + 1].unicode() >= 0x80 &&
            (other[j + 1].isMark() || other[j + 1].isSurrogate()))
            return 0;
        if (weight != otherWeight)
            return weight < otherWeight ? -1 : 1;
    }
    return 0;
}

std::optional<LatinCollation::Prefix> LatinCollation::prefix(QByteArrayView utf8) const
{
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype size = utf8.size();
    Prefix key;
    constexpr int Room = int(sizeof key.words);
    uchar bytes[Room] = {};
    int placed = 0;
    const auto put = [&](quint8 byte) {
        if (placed < Room)
            bytes[placed++] = byte;
        else
            key.complete = false;
    };
    for (qsizetype i = 0; i < size;) {
        const qsizetype at = i;
        const char32_t c = nextChar(p, size, i);
        const quint8 weight = weightOf(c);
        if (weight == Unhandled)
            return std::nullopt;
        if (c >= 0x80)
            key.ascii = false;
        if (weight == 0)
            continue;
        put(weight);
        if (c >= 128 || !isDigit(uchar(c)))
            continue;
        qsizetype end = at;
        while (end < size && isDigit(p[end]))
            ++end;
        if (end - at > MaxDigits)
            return std::nullopt;
        qsizetype first = at;
        while (first + 1 < end && p[first] == '0')
            ++first;
        // The run is at most MaxDigits long, so the count fits a byte.
        put(quint8(end - first));
        for (; first < end; ++first)
            put(quint8(p[first] - '0'));
        i = end;
    }
    for (size_t k = 0; k < key.words.size(); ++k)
        key.words[k] = qFromBigEndian<quint64>(bytes + 8 * k);
    return key;
}

} // namespace tavix
