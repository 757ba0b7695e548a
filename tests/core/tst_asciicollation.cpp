/*
 * Checks that AsciiCollation, a fast comparison for ASCII texts, orders them exactly as the sort
 * collator's keys do. Each test compares the two: fixed pairs with a hand-written answer,
 * thousands of random texts, collators for other locales, and a whole column sorted by RowTable.
 * Each test also checks the Prefix of every text: where prefixes give an order it must match the
 * full comparison, and two complete prefixes must always decide it. AsciiCollation::of() must give
 * nothing for a collator whose order it cannot copy, and handles() decides which texts it may be
 * given.
 */
#include "core/AsciiCollation.h"
#include "core/RowTable.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using tavix::AsciiCollation;
using tavix::RowTable;

namespace {

// Brings any compare result to -1, 0 or 1, so results from sort keys and from AsciiCollation can
// be compared with QCOMPARE: 7 gives 1 - 0 = 1, -3 gives 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The order a heading sort has always used: the collator's keys. (Its
// compare() puts an empty text first even before one the keys call equal.)
int byKeys(const QCollator &collator, const QByteArray &a, const QByteArray &b)
{
    return sign(
        collator.sortKey(QString::fromLatin1(a)).compare(collator.sortKey(QString::fromLatin1(b))));
}

// The order the prefixes alone give: -1, 1, or 0 when they cannot tell.
int prefixOrder(const AsciiCollation::Prefix &a, const AsciiCollation::Prefix &b)
{
    // Only the words are compared; whether a prefix is complete is left to the callers, which
    // decide when a 0 here may stand.
    if (a.words != b.words)
        return a.words < b.words ? -1 : 1;
    return 0;
}

QByteArray randomAscii(QRandomGenerator &random)
{
    // Letters of both cases, digits (zeros often), blanks, punctuation and
    // characters the collator passes over, in short texts that often share
    // their start.
    static const QByteArray alphabet = QByteArrayLiteral("aAbBzZ0001239 ,.-_'\x01\x7f\x0b/$~");
    QByteArray text;
    // From 0 to 11 characters, so about one text in twelve is empty and the empty-text rows get
    // tested too.
    const int length = int(random.bounded(12));
    for (int i = 0; i < length; ++i)
        text += alphabet.at(int(random.bounded(alphabet.size())));
    return text;
}

// Reads column c in the table's present row order, so after a sort it shows where each row went.
QStringList column(const RowTable &table, int c)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells.append(table.cellText(r, c));
    return cells;
}

} // namespace

class tst_AsciiCollation : public QObject
{
    Q_OBJECT

private slots:
    void ordersAsTheCollator_data();
    void ordersAsTheCollator();
    void randomTextsOrderAsTheCollator();
    void otherLocalesKeepTheCollator_data();
    void otherLocalesKeepTheCollator();
    void handlesAsciiWithoutHugeNumbers();
    void sortedRowsMatchTheCollatorsOrder_data();
    void sortedRowsMatchTheCollatorsOrder();
};

// Each row gives two texts and the sign a person expects for a against b.
void tst_AsciiCollation::ordersAsTheCollator_data()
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
    QTest::newRow("control splits a number") << QByteArray("1\x01"
                                                           "2")
                                             << QByteArray("12") << -1;
    QTest::newRow("vertical tab weighs") << QByteArray("a\x0b") << QByteArray("a") << 1;
    QTest::newRow("long equal names") << QByteArray("Abernathy-Wolfeschlegel, Hubert 12")
                                      << QByteArray("abernathy-wolfeschlegel, hubert 012") << 0;
    QTest::newRow("long names differing late")
        << QByteArray("Abernathy-Wolfeschlegel, Hubert 12")
        << QByteArray("Abernathy-Wolfeschlegel, Hubert 9") << 1;
    // Both numbers have 254 digits, so the first digit decides: 9 against 1 gives 1.
    QTest::newRow("longest number")
        << QByteArray(254, '9') << QByteArray("1" + QByteArray(253, '0')) << 1;
}

void tst_AsciiCollation::ordersAsTheCollator()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, expected);
    // of() gives no value when the collator's locale orders ASCII differently, so the test fails
    // at once instead of comparing against nothing.
    const QCollator collator = RowTable::sortCollator();
    const std::optional<AsciiCollation> ascii = AsciiCollation::of(collator);
    QVERIFY2(ascii, "the sort collator's locale orders ASCII as the root order does");
    QVERIFY(AsciiCollation::handles(a) && AsciiCollation::handles(b));
    // The collator is checked against the hand-written answer too, so a failed row shows which
    // side disagrees.
    const int byCollator = byKeys(collator, a, b);
    QCOMPARE(byCollator, expected);
    QCOMPARE(sign(ascii->compare(a, b)), expected);
    // With a and b swapped the sign must flip; a compare that leaned one way on ties would fail
    // here.
    QCOMPARE(sign(ascii->compare(b, a)), -expected);
    const AsciiCollation::Prefix pa = ascii->prefix(a);
    const AsciiCollation::Prefix pb = ascii->prefix(b);
    // A prefix may not tell (0), but it must never give the opposite order; when both prefixes are
    // complete they carry the whole text and must decide.
    const int byPrefix = prefixOrder(pa, pb);
    QVERIFY2(byPrefix == 0 || byPrefix == expected, "a prefix orders the other way");
    if (pa.complete && pb.complete)
        QCOMPARE(byPrefix, expected);
}

// Thousands of short texts of the characters where the orders could part.
void tst_AsciiCollation::randomTextsOrderAsTheCollator()
{
    const QCollator collator = RowTable::sortCollator();
    const std::optional<AsciiCollation> ascii = AsciiCollation::of(collator);
    QVERIFY(ascii);
    // A fixed seed, so a failure repeats with the same pairs.
    QRandomGenerator random(16);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray a = randomAscii(random);
        const QByteArray b = randomAscii(random);
        const int expected = byKeys(collator, a, b);
        // The texts hold control characters, so the message percent-encodes them to stay readable.
        QVERIFY2(
            sign(ascii->compare(a, b)) == expected,
            qPrintable(
                QStringLiteral("%1 against %2").arg(a.toPercentEncoding(), b.toPercentEncoding())));
        const AsciiCollation::Prefix pa = ascii->prefix(a);
        const AsciiCollation::Prefix pb = ascii->prefix(b);
        const int byPrefix = prefixOrder(pa, pb);
        // Here the keys decide the expected order, and a 0 from the prefixes is allowed only when
        // one of them is incomplete.
        QVERIFY2(byPrefix == expected || (byPrefix == 0 && !(pa.complete && pb.complete)),
                 qPrintable(a.toPercentEncoding() + " prefix against " + b.toPercentEncoding()));
    }
}

void tst_AsciiCollation::otherLocalesKeepTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("fast");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << false << true;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << false << true;
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << false << true;
    QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << false << true;
    // "ch" is one letter after "h", "aa" one after "z": letters join.
    QTest::newRow("Czech") << QLocale(QLocale::Czech, QLocale::CzechRepublic) << false << false;
    QTest::newRow("Danish") << QLocale(QLocale::Danish, QLocale::Denmark) << false << false;
    QTest::newRow("case sensitive")
        << QLocale(QLocale::English, QLocale::UnitedStates) << true << false;
}

void tst_AsciiCollation::otherLocalesKeepTheCollator()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, fast);
    QCollator collator(locale);
    // Case sensitivity comes from the row, and numeric mode is on, so digit runs compare by value
    // as in the rows above.
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const std::optional<AsciiCollation> ascii = AsciiCollation::of(collator);
    // of() must give a value exactly for the rows marked fast; the Czech, Danish and
    // case-sensitive rows must get none.
    QCOMPARE(ascii.has_value(), fast);
    if (!ascii)
        return;
    // Where it is taken, it orders as that locale's collator does.
    QRandomGenerator random(17);
    // Only where of() gives a value is the order tested, on random texts with seed 17.
    for (int i = 0; i < 3000; ++i) {
        const QByteArray a = randomAscii(random);
        const QByteArray b = randomAscii(random);
        QCOMPARE(sign(ascii->compare(a, b)), byKeys(collator, a, b));
    }
}

void tst_AsciiCollation::handlesAsciiWithoutHugeNumbers()
{
    // The empty text is handled, and so is DEL (0x7f) with ordinary punctuation and digits.
    QVERIFY(AsciiCollation::handles(""));
    QVERIFY(AsciiCollation::handles("Smith, John 12\x7f"));
    // A two-byte UTF-8 letter or a lone 0x80 byte is refused, since any byte above 0x7f leaves
    // ASCII.
    QVERIFY(!AsciiCollation::handles("Sm\xC3\xADth"));
    QVERIFY(!AsciiCollation::handles("\x80"));
    // A digit run of exactly MaxDigits is handled; one digit more is refused, even after a letter.
    QVERIFY(AsciiCollation::handles(QByteArray(AsciiCollation::MaxDigits, '7')));
    QVERIFY(!AsciiCollation::handles("a" + QByteArray(AsciiCollation::MaxDigits + 1, '7')));
}

void tst_AsciiCollation::sortedRowsMatchTheCollatorsOrder_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::newRow("ascending") << true;
    QTest::newRow("descending") << false;
}

// A column of ASCII names, names with other letters, edited cells, repeats
// and a number too long to compare here: the rows sort exactly as a stable
// sort by the collator puts them, equal cells in their old order.
void tst_AsciiCollation::sortedRowsMatchTheCollatorsOrder()
{
    QFETCH(bool, ascending);
    QRandomGenerator random(18);
    // Pairs that differ only in case or accent, numbers with and without leading zeros, an empty
    // text, a 300-digit number and combining marks, so the table's sort must meet texts
    // AsciiCollation cannot take.
    const QStringList words{QStringLiteral("Smith"), QStringLiteral("smith"),
                            QStringLiteral("\u00C9mile"), QStringLiteral("Emile"),
                            QStringLiteral("Zo\u00EB"), QStringLiteral("zoe"),
                            QStringLiteral("item 2"), QStringLiteral("Item 10"),
                            QStringLiteral("item 02"), QStringLiteral("-dash"), QStringLiteral(""),
                            QStringLiteral("\u0141ukasz"), QString(300, u'9'),
                            // Marks that join the character before them into another one.
                            QStringLiteral("Smi\u0301th"), QStringLiteral("=\u0338"),
                            QStringLiteral("="), QStringLiteral("Zo\u0308e")};
    QByteArray file;
    for (int r = 0; r < 3000; ++r) {
        const QString name =
            words.at(int(random.bounded(words.size()))) +
            (random.bounded(3) == 0 ? QString::number(random.bounded(50)) : QString());
        // Column 1 holds the row's first position; it follows the row through the sort and tells
        // where each one went.
        file += name.toUtf8() + '\t' + QByteArray::number(r) + "\t\t\t\n";
    }
    RowTable table = RowTable::fromFileBytes(file, 4);
    // Every 97th cell is overwritten with a word from the list, so the sort must read edited cells
    // as well as those from the file.
    for (int r = 0; r < 3000; r += 97)
        table.setCell(r, 0, words.at(r % words.size()));
    QList<QStringList> expected;
    for (int r = 0; r < table.rowCount(); ++r)
        expected.append(table.rowTexts(r));
    const QCollator collator = RowTable::sortCollator();
    // The expected order: a stable sort by the collator's keys. Descending uses c > 0, not a
    // reversed list, so equal cells keep their old order both ways.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QStringList &a, const QStringList &b) {
                         const int c = collator.sortKey(a.at(0)).compare(collator.sortKey(b.at(0)));
                         return ascending ? c < 0 : c > 0;
                     });
    table.sortByColumn(0, ascending, collator);
    QStringList expectedOrder;
    for (const QStringList &row : expected)
        expectedOrder.append(row.at(1));
    // Comparing the first positions checks both the order and that equal names stayed in their old
    // order.
    QCOMPARE(column(table, 1), expectedOrder);
}

QTEST_GUILESS_MAIN(tst_AsciiCollation)
#include "tst_asciicollation.moc"
