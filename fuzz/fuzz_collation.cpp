// The weights a heading sort orders Latin text by, against the collator
// they stand in for. The input is a language and two texts (split at the
// first NUL byte, or in the middle): bytes below 0x80 stand for themselves,
// the others for Latin letters beyond ASCII, marks that join the letter
// before them and characters of other scripts. The texts are compared by
// their weights both ways, by their keys, and the first against the second
// by their first characters, and rows holding both texts are sorted up
// and down. Any disagreement with the collator's keys stops the run.
#include "core/LatinCollation.h"
#include "core/RowTable.h"

#include <QByteArray>
#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

[[noreturn]] void disagree(const char *what, const QLocale &locale, const QString &a,
                           const QString &b)
{
    std::fprintf(stderr, "%s (%s): %s against %s\n", what, qPrintable(locale.name()),
                 a.toUtf8().toPercentEncoding().constData(),
                 b.toUtf8().toPercentEncoding().constData());
    std::abort();
}

struct Language
{
    QCollator collator;
    std::optional<tavix::LatinCollation> latin;
};

Language languageFor(QLocale locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return {collator, tavix::LatinCollation::of(collator)};
}

QString textOf(QByteArrayView bytes)
{
    static const QString beyond = QStringLiteral(
        "\u00C0\u00C1\u00C4\u00C5\u00C6\u00C7\u00C9\u00D1\u00D6\u00D8\u00DC\u00DF\u00E0\u00E1"
        "\u00E4\u00E5\u00E6\u00E7\u00E9\u00EB\u00F1\u00F6\u00F8\u00FC\u00FF\u0107\u010D\u0110"
        "\u0111\u0131\u0132\u0140\u0141\u0142\u0149\u0152\u0153\u0159\u015B\u0160\u0171\u017E"
        "\u017F\u0180\u01C4\u01C6\u01CD\u01F1\u0218\u0237\u0250\u0301\u0308\u030A\u00B7\u00AA"
        "\u00B2\u00BD\u03B1\u0416\u4E2D\u00A0\u2010\uFB01");
    QString text;
    for (const char ch : bytes) {
        const auto c = uchar(ch);
        text += c < 0x80 ? QChar(char16_t(c)) : beyond.at(int(c & 0x3F) % beyond.size());
    }
    return text;
}

// Rows whose names are the two texts, repeated, sorted both ways: the same
// order as a stable sort by the collator's keys.
void checkSort(const QCollator &collator, const QString &x, const QString &y)
{
    const QString texts[] = {tavix::RowTable::sanitized(x), tavix::RowTable::sanitized(y)};
    constexpr int Pattern[] = {0, 1, 1, 0, 1, 0, 0};
    QByteArray file;
    for (int r = 0; r < int(std::size(Pattern)); ++r)
        file += texts[Pattern[r]].toUtf8() + '\t' + QByteArray::number(r) + "\t\t\t\n";
    const int byKeys = sign(collator.sortKey(texts[0]).compare(collator.sortKey(texts[1])));
    for (const bool ascending : {true, false}) {
        tavix::RowTable table = tavix::RowTable::fromFileBytes(file, 4);
        table.sortByColumn(0, ascending, collator);
        std::vector<int> expected(std::size(Pattern));
        for (size_t r = 0; r < expected.size(); ++r)
            expected[r] = int(r);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int c = Pattern[a] == Pattern[b] ? 0 : (Pattern[a] == 0 ? byKeys : -byKeys);
            return ascending ? c < 0 : c > 0;
        });
        for (int r = 0; r < table.rowCount(); ++r) {
            if (table.cellText(r, 1) != QString::number(expected[size_t(r)]))
                disagree(ascending ? "sort up" : "sort down", collator.locale(), x, y);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static const std::array<Language, 6> languages{
        languageFor(QLocale(QLocale::English, QLocale::UnitedStates)),
        languageFor(QLocale(QLocale::German, QLocale::Germany)),
        languageFor(QLocale(QLocale::French, QLocale::France)),
        languageFor(QLocale(QLocale::Swedish, QLocale::Sweden)),
        languageFor(QLocale(QLocale::Spanish, QLocale::Spain)),
        languageFor(QLocale(QLocale::Italian, QLocale::Italy))};
    if (size == 0)
        return 0;
    const Language &language = languages[data[0] % languages.size()];
    const QCollator &collator = language.collator;
    if (!language.latin)
        std::abort();
    const tavix::LatinCollation &latin = *language.latin;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    qsizetype split = input.indexOf('\0');
    if (split < 0)
        split = input.size() / 2;
    const QString x = textOf(input.first(split));
    const QString y = textOf(input.sliced(qMin(split + 1, input.size())));
    checkSort(collator, x, y);
    const QByteArray a = x.toUtf8();
    const QByteArray b = y.toUtf8();
    const std::optional<tavix::LatinCollation::Prefix> pa = latin.prefix(a);
    if (pa.has_value() != latin.handles(a))
        disagree("handles", collator.locale(), x, y);
    if (!pa)
        return 0;
    const int expected = sign(collator.sortKey(x).compare(collator.sortKey(y)));
    // The start of a text against any text, as the merge of a sort compares
    // them: where it decides, it decides as the keys do.
    if (const int start = latin.compareStart(a, y); start != 0 && start != expected)
        disagree("start", collator.locale(), x, y);
    const std::optional<tavix::LatinCollation::Prefix> pb = latin.prefix(b);
    if (!pb)
        return 0;
    const int weights = sign(latin.compare(a, b));
    if (sign(latin.compare(b, a)) != -weights)
        disagree("both ways", collator.locale(), x, y);
    if (weights != 0 ? weights != expected : pa->ascii && pb->ascii && expected != 0)
        disagree("order", collator.locale(), x, y);
    if (pa->words != pb->words) {
        if ((pa->words < pb->words ? -1 : 1) != weights)
            disagree("key order", collator.locale(), x, y);
    } else if (pa->complete && pb->complete && weights != 0) {
        disagree("complete keys", collator.locale(), x, y);
    }
    return 0;
}
