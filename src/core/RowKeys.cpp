#include "core/RowKeys.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace tavix {

namespace {

// ASCII folds A to Z alone, as QChar::toCaseFolded() does.
constexpr char16_t foldAscii(unsigned c)
{
    return char16_t(c - 'A' < 26u ? c | 0x20u : c);
}

size_t hashCell(QByteArrayView bytes, size_t seed)
{
    // The length goes in too, so that cells split differently hash apart.
    return qHashBits(bytes.data(), size_t(bytes.size()), seed ^ (size_t(bytes.size()) * 0x9E37u));
}

} // namespace

size_t rowHash(const RowTable &table, int row, size_t seed)
{
    size_t hash = seed;
    for (int c = 0, columns = table.columnCount(); c < columns; ++c) {
        if (const auto bytes = table.cellUtf8(row, c))
            hash = hashCell(*bytes, hash);
        else
            hash = hashCell(table.cellText(row, c).toUtf8(), hash);
    }
    return hash;
}

bool sameName(const RowTable &a, int rowA, const RowTable &b, int rowB)
{
    const auto x = a.cellUtf8(rowA, 0);
    const auto y = b.cellUtf8(rowB, 0);
    if (x && y) {
        if (x->size() == y->size() &&
            (x->data() == y->data() || std::memcmp(x->data(), y->data(), size_t(x->size())) == 0))
            return true;
        // While both are ASCII, a byte is a unit and only A to Z fold: a
        // difference there, or one name ending there, settles it.
        const qsizetype common = std::min(x->size(), y->size());
        qsizetype i = 0;
        for (; i < common; ++i) {
            const auto p = uchar((*x)[i]);
            const auto q = uchar((*y)[i]);
            if (p >= 0x80 || q >= 0x80)
                break;
            if (foldAscii(p) != foldAscii(q))
                return false;
        }
        if (i == common)
            return x->size() == y->size();
    }
    const FoldedName p(a, rowA);
    const FoldedName q(b, rowB);
    if (p.settles() && q.settles())
        return p.size() == q.size() && std::equal(p.units(), p.units() + p.size(), q.units());
    return a.cellText(rowA, 0).compare(b.cellText(rowB, 0), Qt::CaseInsensitive) == 0;
}

FoldedName::FoldedName(const RowTable &table, int row)
{
    const auto bytes = table.cellUtf8(row, 0);
    if (!bytes || !foldUtf8(*bytes))
        fold(table.cellText(row, 0));
}

FoldedName::FoldedName(QStringView name)
{
    fold(name);
}

void FoldedName::fold(QStringView name)
{
    // A surrogate alone folds as it is; a low one after a high one as the
    // pair folded, of which only the low 16 bits are kept: whatever Qt
    // compares there determines them.
    m_units.resize(name.size());
    m_settles = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        char16_t out = QChar::toCaseFolded(unit);
        if (QChar::isLowSurrogate(unit) && i > 0 && QChar::isHighSurrogate(name[i - 1].unicode())) {
            out =
                char16_t(QChar::toCaseFolded(QChar::surrogateToUcs4(name[i - 1].unicode(), unit)));
            m_settles = false;
        }
        m_units[i] = out;
    }
}

bool FoldedName::foldUtf8(QByteArrayView bytes)
{
    // A UTF-16 unit takes one to three bytes, a pair four: never more units
    // than bytes.
    m_units.resize(bytes.size());
    char16_t *out = m_units.data();
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    const auto continues = [&](int n) {
        if (end - p <= n)
            return false;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        return true;
    };
    m_settles = true;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *out++ = foldAscii(c);
            ++p;
        } else if (c >= 0xC2 && c < 0xE0 && continues(1)) {
            *out++ = QChar::toCaseFolded(char16_t((c & 0x1F) << 6 | (p[1] & 0x3F)));
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0 && continues(2) && !(c == 0xE0 && p[1] < 0xA0) &&
                   !(c == 0xED && p[1] >= 0xA0)) {
            const auto unit = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            *out++ = QChar::toCaseFolded(unit);
            p += 3;
        } else if (c >= 0xF0 && c < 0xF5 && continues(3) && !(c == 0xF0 && p[1] < 0x90) &&
                   !(c == 0xF4 && p[1] >= 0x90)) {
            const char32_t pair =
                (c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            *out++ = QChar::highSurrogate(pair);
            *out++ = char16_t(QChar::toCaseFolded(pair));
            m_settles = false;
            p += 4;
        } else {
            return false; // not the UTF-8 a table keeps: decoded the long way
        }
    }
    m_units.resize(out - m_units.data());
    return true;
}

size_t FoldedName::hash(size_t seed) const
{
    return qHashBits(m_units.constData(), size_t(m_units.size()) * sizeof(char16_t), seed);
}

} // namespace tavix
