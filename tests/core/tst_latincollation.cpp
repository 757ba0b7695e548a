/*
 * Checks that a LatinCollation taken from a QCollator orders UTF-8 texts as that collator's sort
 * keys order the same texts. Fixed pairs pin down expected orders, and per-locale rows check which
 * non-ASCII letters handles() accepts and which ASCII letter each weighs as. Seeded random texts
 * test compare(), compareStart() and prefix() against byKeys(). Other slots check which collators
 * of() accepts and which texts handles() takes. The last slot checks that RowTable::sortByColumn
 * puts rows where a stable sort by the collator's keys does. Every slot gets its LatinCollation
 * from of() and verifies it exists before using it.
 */
#include "core/LatinCollation.h"
#include "core/RowTable.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <vector>

using tavix::LatinCollation;
using tavix::RowTable;

namespace {

// Folds any comparison result to -1, 0 or 1, so that results of any size can be matched against
// the expected column; for example, sign(-7) is -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The order a heading sort has always used: the collator's keys. (Its
// compare() puts an empty text first even before one the keys call equal.)
int byKeys(const QCollator &collator, const QByteArray &a, const QByteArray &b)
{
    // Every text passed here is ASCII, so decoding it as Latin-1 gives the same QString that UTF-8
    // decoding would.
    return sign(
        collator.sortKey(QString::fromLatin1(a)).compare(collator.sortKey(QString::fromLatin1(b))));
}

// Overload for texts with non-ASCII letters: LatinCollation gets them as UTF-8 and the collator
// gets them as QString.
int byKeys(const QCollator &collator, const QString &a, const QString &b)
{
    return sign(collator.sortKey(a).compare(collator.sortKey(b)));
}

// Builds a case-insensitive collator with digit runs compared by value for any locale;
// otherLocalesKeepTheCollator builds its own instead so that it can vary the case setting.
QCollator sortCollatorFor(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// The order the prefixes alone give: -1, 1, or 0 when they cannot tell.
int prefixOrder(const LatinCollation::Prefix &a, const LatinCollation::Prefix &b)
{
    // Only the words members are compared; if they differ, they decide the order.
    if (a.words != b.words)
        return a.words < b.words ? -1 : 1;
    // Equal words leave the order open, since the texts may still part later; only when both
    // prefixes are complete do callers require this 0 to mean equal.
    return 0;
}

QByteArray randomAscii(QRandomGenerator &random)
{
    // Letters of both cases, digits (zeros often), blanks, punctuation and
    // characters the collator passes over, in short texts that often share
    // their start.
    static const QByteArray alphabet = QByteArrayLiteral("aAbBzZ0001239 ,.-_'\x01\x7f\x0b/$~");
    QByteArray text;
    // bounded(12) gives lengths 0 to 11, so about one text in twelve is empty.
    const int length = int(random.bounded(12));
    for (int i = 0; i < length; ++i)
        text += alphabet.at(int(random.bounded(alphabet.size())));
    return text;
}

// Short texts that mix ASCII with letters beyond it: v and w, which some
// orders take for one letter, letters that weigh as an ASCII letter in some
// languages and not in others, letters that are two
// (ß, æ), marks that join the letter before them, a character that joins
// "l" in some orders, and letters of other scripts.
QString randomLatin(QRandomGenerator &random)
{
    static const QString alphabet = QStringLiteral(
        "aAbBlLoOuUvVwWyYzZ0019 ,-'\x01"
        "\u00FC\u00DC\u00E9\u00F8\u00D8\u0141\u0142\u00DF\u00E6\u00F1\u00E5\u00C5\u00E4"
        "\u00F6\u00FF\u0131\u0140\u0153\u0159\u0171\u01C6\u0308\u0301\u00B7\u03B1\u4E2D");
    // The text is built one QChar at a time, so a joining mark from the alphabet can land at the
    // start, after another mark, or after any character.
    QString text;
    // bounded(8) gives lengths 0 to 7.
    const int length = int(random.bounded(8));
    for (int i = 0; i < length; ++i)
        text += alphabet.at(int(random.bounded(alphabet.size())));
    return text;
}

// Reads one column top to bottom, so the sort test can read the row order from the id column.
QStringList column(const RowTable &table, int c)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells.append(table.cellText(r, c));
    return cells;
}

} // namespace

// Qt Test runs each slot in turn; a slot with a _data partner runs once for each row that partner
// adds, and reads the row's columns with QFETCH.
class tst_LatinCollation : public QObject
{
    Q_OBJECT

private slots:
    void ordersAsTheCollator_data();
    void ordersAsTheCollator();
    void lettersWeighAsTheCollatorSays_data();
    void lettersWeighAsTheCollatorSays();
    void randomTextsOrderAsTheCollator_data();
    void randomTextsOrderAsTheCollator();
    void otherLocalesKeepTheCollator_data();
    void otherLocalesKeepTheCollator();
    void handlesLatinTextWithoutHugeNumbers();
    void sortedRowsMatchTheCollatorsOrder_data();
    void sortedRowsMatchTheCollatorsOrder();
};

// ASCII pairs with the order a person expects; each row is first checked against the collator's
// keys, so a row the collator disagrees with fails before LatinCollation is tried.
void tst_LatinCollation::ordersAsTheCollator_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    // What a person expects; the test checks the collator agrees too.
    QTest::addColumn<int>("expected");
    QTest::newRow("letters") << QByteArray("apple") << QByteArray("banana") << -1;
    QTest::newRow("case is ignored") << QByteArray("Apple") << QByteArray("apple") << 0;
    QTest::newRow("case does not order") << QByteArray("apple") << QByteArray("APPLF") << -1;
    QTest::newRow("shorter first") << QByteArray("app") << QByteArray("apple") << -1;
    QTest::newRow("empty first") << QByteArray("") << QByteArray("a") << -1;
    QTest::newRow("empty and passed over") << QByteArray("") << QByteArray("\x01") << 0;
    QTest::newRow("numbers by value") << QByteArray("item2") << QByteArray("item10") << -1;
    QTest::newRow("leading zeros ignored") << QByteArray("item007") << QByteArray("item7") << 0;
    QTest::newRow("zero and zeros") << QByteArray("0") << QByteArray("000") << 0;
    QTest::newRow("numbers then text") << QByteArray("2b") << QByteArray("10a") << -1;
    // Numeric mode does not read the point as part of a number: 1.5 against 1.10 becomes 1 against
    // 1, then 5 against 10, so 5 comes first.
    QTest::newRow("decimal point splits") << QByteArray("1.5") << QByteArray("1.10") << -1;
    QTest::newRow("digits before letters") << QByteArray("9") << QByteArray("a") << -1;
    QTest::newRow("blank before letters") << QByteArray("a b") << QByteArray("ab") << -1;
    QTest::newRow("punctuation before digits") << QByteArray("-") << QByteArray("0") << -1;
    QTest::newRow("dollar before digits") << QByteArray("$") << QByteArray("0") << -1;
    QTest::newRow("underscore before hyphen") << QByteArray("_") << QByteArray("-") << -1;
    QTest::newRow("control passed over") << QByteArray("a\x01"
                                                       "b")
                                         << QByteArray("ab") << 0;
    QTest::newRow("delete passed over") << QByteArray("a\x7f") << QByteArray("a") << 0;
    // The passed-over control byte still ends the digit run, so the first text compares 1 against
    // 12 and comes first.
    QTest::newRow("control splits a number") << QByteArray("1\x01"
                                                           "2")
                                             << QByteArray("12") << -1;
    // Unlike the other control bytes in these rows, the vertical tab carries weight, so "a"
    // followed by it sorts after "a" alone.
    QTest::newRow("vertical tab weighs") << QByteArray("a\x0b") << QByteArray("a") << 1;
    // Case and a leading zero differ here, and both must be ignored across the whole length of the
    // text.
    QTest::newRow("long equal names") << QByteArray("Abernathy-Wolfeschlegel, Hubert 12")
                                      << QByteArray("abernathy-wolfeschlegel, hubert 012") << 0;
    // The texts part only at the end, at 12 against 9; numeric mode puts 12 after 9, although the
    // character 1 sorts before 9.
    QTest::newRow("long names differing late")
        << QByteArray("Abernathy-Wolfeschlegel, Hubert 12")
        << QByteArray("Abernathy-Wolfeschlegel, Hubert 9") << 1;
    // Two 254-digit runs, 254 nines against 1 followed by 253 zeros; by value the nines are
    // larger, and the test slot requires handles() to accept both.
    QTest::newRow("longest number")
        << QByteArray(254, '9') << QByteArray("1" + QByteArray(253, '0')) << 1;
}

void tst_LatinCollation::ordersAsTheCollator()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, expected);
    // The rows only count if of() accepts the collator the table itself sorts with.
    const QCollator collator = RowTable::sortCollator();
    const std::optional<LatinCollation> latin = LatinCollation::of(collator);
    QVERIFY2(latin, "the sort collator's locale orders ASCII as the root order does");
    QVERIFY(latin->handles(a) && latin->handles(b));
    const int byCollator = byKeys(collator, a, b);
    QCOMPARE(byCollator, expected);
    // compare() must match the collator both ways round: swapping the texts must flip the sign.
    QCOMPARE(sign(latin->compare(a, b)), expected);
    QCOMPARE(sign(latin->compare(b, a)), -expected);
    const std::optional<LatinCollation::Prefix> pa = latin->prefix(a);
    const std::optional<LatinCollation::Prefix> pb = latin->prefix(b);
    // Every row is ASCII, so both texts must give a prefix that is marked ascii.
    QVERIFY(pa && pb && pa->ascii && pb->ascii);
    const int byPrefix = prefixOrder(*pa, *pb);
    // A prefix may fail to tell the texts apart (0) but may never give the opposite order.
    QVERIFY2(byPrefix == 0 || byPrefix == expected, "a prefix orders the other way");
    // When both prefixes are complete, they alone must give the expected order, including 0 for
    // texts the collator calls equal.
    if (pa->complete && pb->complete)
        QCOMPARE(byPrefix, expected);
}

// Each row gives a locale, a non-ASCII letter, and the ASCII letter the collator weighs it as;
// weighsAs is QString() when LatinCollation must refuse the letter.
void tst_LatinCollation::lettersWeighAsTheCollatorSays_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("letter");
    // The ASCII letter it weighs as at the first level; none when it weighs
    // as no single one.
    QTest::addColumn<QString>("weighsAs");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QTest::newRow("en u umlaut") << english << QStringLiteral("\u00FC") << QStringLiteral("u");
    QTest::newRow("en capital U umlaut")
        << english << QStringLiteral("\u00DC") << QStringLiteral("u");
    QTest::newRow("en o stroke") << english << QStringLiteral("\u00F8") << QStringLiteral("o");
    QTest::newRow("en capital L stroke")
        << english << QStringLiteral("\u0141") << QStringLiteral("l");
    QTest::newRow("en r caron") << english << QStringLiteral("\u0159") << QStringLiteral("r");
    QTest::newRow("en sharp s is two letters") << english << QStringLiteral("\u00DF") << QString();
    QTest::newRow("en ae is two letters") << english << QStringLiteral("\u00E6") << QString();
    QTest::newRow("en oe is two letters") << english << QStringLiteral("\u0153") << QString();
    QTest::newRow("en dotless i is a letter of its own")
        << english << QStringLiteral("\u0131") << QString();
    QTest::newRow("en dz digraph") << english << QStringLiteral("\u01C6") << QString();
    QTest::newRow("de a umlaut") << german << QStringLiteral("\u00E4") << QStringLiteral("a");
    QTest::newRow("de o umlaut") << german << QStringLiteral("\u00D6") << QStringLiteral("o");
    QTest::newRow("de sharp s") << german << QStringLiteral("\u00DF") << QString();
    QTest::newRow("fr e acute") << french << QStringLiteral("\u00E9") << QStringLiteral("e");
    QTest::newRow("fr c cedilla") << french << QStringLiteral("\u00C7") << QStringLiteral("c");
    QTest::newRow("fr oe") << french << QStringLiteral("\u0153") << QString();
    // Letters of their own after z, and u umlaut weighed as y.
    QTest::newRow("sv a ring") << swedish << QStringLiteral("\u00E5") << QString();
    QTest::newRow("sv a umlaut") << swedish << QStringLiteral("\u00E4") << QString();
    QTest::newRow("sv o umlaut") << swedish << QStringLiteral("\u00F6") << QString();
    QTest::newRow("sv o stroke") << swedish << QStringLiteral("\u00F8") << QString();
    QTest::newRow("sv u umlaut") << swedish << QStringLiteral("\u00FC") << QStringLiteral("y");
    QTest::newRow("sv e acute") << swedish << QStringLiteral("\u00E9") << QStringLiteral("e");
    QTest::newRow("es n tilde") << spanish << QStringLiteral("\u00F1") << QString();
    QTest::newRow("es a acute") << spanish << QStringLiteral("\u00E1") << QStringLiteral("a");
}

// Each letter is handled exactly when the collator weighs it as one ASCII
// letter, and then as that letter: what follows it decides before its accent.
void tst_LatinCollation::lettersWeighAsTheCollatorSays()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, letter);
    QFETCH(QString, weighsAs);
    const QCollator collator = sortCollatorFor(locale);
    const std::optional<LatinCollation> latin = LatinCollation::of(collator);
    QVERIFY(latin);
    // handles(char32_t) gets the letter's first UTF-16 unit; every letter in the rows fits in one
    // unit.
    QCOMPARE(latin->handles(char32_t(letter.front().unicode())), !weighsAs.isEmpty());
    // Passing the same letter as UTF-8 text must give the same answer.
    QCOMPARE(latin->handles(letter.toUtf8()), !weighsAs.isEmpty());
    if (weighsAs.isEmpty())
        return;
    // For example, in French an e acute followed by b against e followed by a ties on e, and then
    // b after a decides, giving 1; with a and b swapped, the result is -1.
    QCOMPARE(byKeys(collator, letter + u'b', weighsAs + u'a'), 1);
    QCOMPARE(byKeys(collator, letter + u'a', weighsAs + u'b'), -1);
    QCOMPARE(latin->compare((letter + u'b').toUtf8(), (weighsAs + u'a').toUtf8()), 1);
    QCOMPARE(latin->compare((letter + u'a').toUtf8(), (weighsAs + u'b').toUtf8()), -1);
    // On its own, the letter compares equal to its ASCII letter: compare() leaves orders that rest
    // only on accents to the collator.
    QCOMPARE(latin->compare(letter.toUtf8(), weighsAs.toUtf8()), 0);
    const std::optional<LatinCollation::Prefix> key = latin->prefix(letter.toUtf8());
    // The prefix of a non-ASCII letter is not marked ascii, but its words equal those of the ASCII
    // letter it weighs as.
    QVERIFY(key && !key->ascii);
    QCOMPARE(key->words, latin->prefix(weighsAs.toUtf8())->words);
}

void tst_LatinCollation::randomTextsOrderAsTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden);
    QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain);
    QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy);
}

// Thousands of short texts of the characters where the orders could part:
// wherever the weights, the keys or the first characters decide, they
// decide as the collator does; weights of ASCII texts that are all the same
// mean texts the collator calls equal.
void tst_LatinCollation::randomTextsOrderAsTheCollator()
{
    QFETCH(QLocale, locale);
    const QCollator collator = sortCollatorFor(locale);
    const std::optional<LatinCollation> latin = LatinCollation::of(collator);
    QVERIFY(latin);
    // A fixed seed makes every run draw the same texts, so a failure can be repeated.
    QRandomGenerator random(16);
    const auto check = [&](const QByteArray &a, const QByteArray &b, int expected) {
        // Percent-encoding shows control bytes and non-ASCII bytes readably in failure messages.
        const QString pair =
            QString::fromUtf8(a.toPercentEncoding() + " against " + b.toPercentEncoding());
        const std::optional<LatinCollation::Prefix> pa = latin->prefix(a);
        // prefix() gives a value exactly when handles() accepts the text.
        QCOMPARE(pa.has_value(), latin->handles(a));
        if (!pa)
            return;
        // compareStart needs only a to be handled, not b; it may answer 0 but never the wrong
        // order.
        const int start = latin->compareStart(a, QString::fromUtf8(b));
        QVERIFY2(start == 0 || start == expected, qPrintable(QStringLiteral("start of ") + pair));
        const std::optional<LatinCollation::Prefix> pb = latin->prefix(b);
        // compare() and the prefix checks below need b to be handled as well.
        if (!pb)
            return;
        const int weights = sign(latin->compare(a, b));
        QCOMPARE(sign(latin->compare(b, a)), -weights);
        // With non-ASCII letters, compare() may answer 0 where the collator orders by accents, but
        // never the opposite order.
        QVERIFY2(weights == expected || weights == 0, qPrintable(pair));
        if (pa->ascii && pb->ascii)
            QVERIFY2(weights == expected, qPrintable(pair));
        const int byPrefix = prefixOrder(*pa, *pb);
        // The prefix order must equal compare()'s order, or be 0 when either prefix is incomplete.
        QVERIFY2(byPrefix == weights || (byPrefix == 0 && !(pa->complete && pb->complete)),
                 qPrintable(QStringLiteral("prefix of ") + pair));
    };
    // Each round checks one ASCII pair and one mixed pair, 40000 pairs per locale.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray a = randomAscii(random);
        const QByteArray b = randomAscii(random);
        check(a, b, byKeys(collator, a, b));
        const QString x = randomLatin(random);
        const QString y = randomLatin(random);
        check(x.toUtf8(), y.toUtf8(), byKeys(collator, x, y));
        // A failed QCOMPARE or QVERIFY inside the lambda returns only from the lambda, so the loop
        // checks for a failure itself and stops at the first one.
        if (QTest::currentTestFailed())
            return;
    }
}

// Whether of() must give a LatinCollation for a collator with this locale and case setting.
void tst_LatinCollation::otherLocalesKeepTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("fast");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << false << true;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << false << true;
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << false << true;
    QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << false << true;
    QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden) << false << true;
    // "ch" is one letter after "h", "aa" one after "z": letters join.
    QTest::newRow("Czech") << QLocale(QLocale::Czech, QLocale::CzechRepublic) << false << false;
    QTest::newRow("Danish") << QLocale(QLocale::Danish, QLocale::Denmark) << false << false;
    // The same English locale with case sensitivity turned on must be refused.
    QTest::newRow("case sensitive")
        << QLocale(QLocale::English, QLocale::UnitedStates) << true << false;
}

void tst_LatinCollation::otherLocalesKeepTheCollator()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, fast);
    QCollator collator(locale);
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const std::optional<LatinCollation> latin = LatinCollation::of(collator);
    QCOMPARE(latin.has_value(), fast);
    if (!latin)
        return;
    // Where it is taken, it orders as that locale's collator does.
    QRandomGenerator random(17);
    // Uses a seed of its own; for each accepted locale, 3000 ASCII pairs must match the collator's
    // keys exactly, ties included.
    for (int i = 0; i < 3000; ++i) {
        const QByteArray a = randomAscii(random);
        const QByteArray b = randomAscii(random);
        QCOMPARE(sign(latin->compare(a, b)), byKeys(collator, a, b));
    }
}

void tst_LatinCollation::handlesLatinTextWithoutHugeNumbers()
{
    const std::optional<LatinCollation> latin =
        LatinCollation::of(sortCollatorFor(QLocale(QLocale::English, QLocale::UnitedStates)));
    QVERIFY(latin);
    // The empty text is handled.
    QVERIFY(latin->handles(""));
    QVERIFY(latin->handles("Smith, John 12\x7f"));
    // Two-byte UTF-8 letters inside a name are handled.
    QVERIFY(latin->handles("Sm\xC3\xADth, J\xC3\xBCrgen \xC5\x81ukasz"));
    QVERIFY(!latin->handles("Stra\xC3\x9F"
                            "e"));             // ß
    QVERIFY(!latin->handles("Smi\xCC\x81th")); // a mark on its own
    QVERIFY(!latin->handles("\xCE\xB1"));      // Greek
    QVERIFY(!latin->handles("\x80"));          // not UTF-8
    QVERIFY(!latin->handles("Sm\xC3"));        // cut short
    QVERIFY(!latin->handles("\xC3\xC3\xBC"));  // a lead byte without its follower
    // A run of exactly MaxDigits digits is accepted; one digit more is refused, even after a
    // letter.
    QVERIFY(latin->handles(QByteArray(LatinCollation::MaxDigits, '7')));
    QVERIFY(!latin->handles("a" + QByteArray(LatinCollation::MaxDigits + 1, '7')));
    // prefix() likewise gives nothing when such a run follows a non-ASCII letter.
    QVERIFY(!latin->prefix("\xC3\xBC" + QByteArray(LatinCollation::MaxDigits + 1, '7')));
}

void tst_LatinCollation::sortedRowsMatchTheCollatorsOrder_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<int>("rows");
    const QList<QLocale> locales{QLocale(QLocale::English, QLocale::UnitedStates),
                                 QLocale(QLocale::German, QLocale::Germany),
                                 QLocale(QLocale::French, QLocale::France),
                                 QLocale(QLocale::Swedish, QLocale::Sweden),
                                 QLocale(QLocale::Danish, QLocale::Denmark),
                                 QLocale(QLocale::Spanish, QLocale::Spain)};
    for (const QLocale &locale : locales) {
        // Each locale is sorted both ways, with 3000 rows each.
        QTest::addRow("%s ascending", qPrintable(locale.name())) << locale << true << 3000;
        QTest::addRow("%s descending", qPrintable(locale.name())) << locale << false << 3000;
    }
    // Enough rows to be sorted in buckets first.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("many rows ascending") << english << true << 100000;
    QTest::newRow("many rows descending") << english << false << 100000;
}

// A column of ASCII names, names with other letters (some the same but for
// their accents or case, some long and parting only late), edited cells,
// repeats and a number too long to compare here: the rows sort exactly as a
// stable sort by the collator puts them, equal cells in their old order.
void tst_LatinCollation::sortedRowsMatchTheCollatorsOrder()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, ascending);
    QFETCH(int, rows);
    // Fixed seed, so every run sorts the same column.
    QRandomGenerator random(18);
    const QStringList words{
        QStringLiteral("Smith"), QStringLiteral("smith"), QStringLiteral("\u00C9mile"),
        QStringLiteral("Emile"), QStringLiteral("Zo\u00EB"), QStringLiteral("zoe"),
        QStringLiteral("item 2"), QStringLiteral("Item 10"), QStringLiteral("item 02"),
        QStringLiteral("-dash"), QStringLiteral(""), QStringLiteral("\u0141ukasz"),
        QStringLiteral("Lukasz"), QString(300, u'9'),
        // Marks that join the character before them into another one.
        QStringLiteral("Smi\u0301th"), QStringLiteral("=\u0338"), QStringLiteral("="),
        QStringLiteral("Zo\u0308e"),
        // The same letters but for accents and case, which only the
        // collator orders.
        QStringLiteral("M\u00FCller"), QStringLiteral("Muller"), QStringLiteral("M\u00DCLLER"),
        QStringLiteral("Mueller"), QStringLiteral("cote"), QStringLiteral("c\u00F4te"),
        QStringLiteral("cot\u00E9"), QStringLiteral("c\u00F4t\u00E9"), QStringLiteral("\u00C5berg"),
        QStringLiteral("Aberg"), QStringLiteral("\u00D8re"), QStringLiteral("Ore"),
        QStringLiteral("Stra\u00DFe"), QStringLiteral("Strasse"), QStringLiteral("Yngve"),
        QStringLiteral("\u00DClla"),
        // Long enough to fill a key, alike until late.
        QStringLiteral("Abernathy-Wolfeschlegel, H\u00FCbert"),
        QStringLiteral("Abernathy-Wolfeschlegel, Hubert"),
        QStringLiteral("Abernathy-Wolfeschlegel, Hubert 7")};
    QByteArray file;
    for (int r = 0; r < rows; ++r) {
        // About one name in three, where bounded(3) gives 0, gets a number from 0 to 49 appended,
        // which gives numeric cells and more repeats.
        const QString name =
            words.at(int(random.bounded(words.size()))) +
            (random.bounded(3) == 0 ? QString::number(random.bounded(50)) : QString());
        // Each line holds the name and then the row number as an id, which records where the row
        // started.
        file += name.toUtf8() + '\t' + QByteArray::number(r) + "\t\t\t\n";
    }
    RowTable table = RowTable::fromFileBytes(file, 4);
    // Every 97th row has its name replaced through setCell, so edited cells sort among loaded
    // ones.
    for (int r = 0; r < rows; r += 97)
        table.setCell(r, 0, words.at(r % words.size()));
    const QCollator collator = sortCollatorFor(locale);
    // The expected order comes from the collator's own keys, made once for each row.
    std::vector<QCollatorSortKey> keys;
    QStringList ids;
    for (int r = 0; r < table.rowCount(); ++r) {
        keys.push_back(collator.sortKey(table.cellText(r, 0)));
        ids.append(table.cellText(r, 1));
    }
    std::vector<int> expected(keys.size());
    std::iota(expected.begin(), expected.end(), 0);
    // Sorting row numbers with stable_sort keeps equal cells in their old order, in both
    // directions; for descending, c > 0 sorts larger first, and equal cells are not reversed.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return ascending ? c < 0 : c > 0;
    });
    table.sortByColumn(0, ascending, collator);
    QStringList expectedOrder;
    for (const int r : expected)
        expectedOrder.append(ids.at(r));
    // The ids, not the names, are compared, because repeated names are told apart only by their
    // ids.
    QCOMPARE(column(table, 1), expectedOrder);
}

QTEST_GUILESS_MAIN(tst_LatinCollation)
#include "tst_latincollation.moc"
