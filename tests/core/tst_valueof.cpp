/*
 * Table-driven check of valueOf: each row pairs a text with the int it must yield, covering a
 * sign, leading blanks, trailing non-digits, a dropped fraction, 0 for empty text or text without
 * a leading number, and clamping at the int limits.
 */
#include "core/ValueOf.h"

#include <QtTest>

using namespace tavix;

class tst_ValueOf : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
};

void tst_ValueOf::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << QStringLiteral("150") << 150;
    QTest::newRow("negative") << QStringLiteral("-12") << -12;
    QTest::newRow("leading blank") << QStringLiteral(" 7") << 7;
    QTest::newRow("trailing text") << QStringLiteral("42px") << 42;
    QTest::newRow("fraction cut") << QStringLiteral("12.9") << 12;
    QTest::newRow("no number") << QStringLiteral("abc") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("too large") << QStringLiteral("99999999999999") << 2147483647;
    // The minimum is written as -2147483647 - 1 because 2147483648 alone does not fit in an int
    // literal.
    QTest::newRow("too small") << QStringLiteral("-99999999999999") << -2147483647 - 1;
}

void tst_ValueOf::values()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(valueOf(text), value);
}

QTEST_GUILESS_MAIN(tst_ValueOf)
#include "tst_valueof.moc"
