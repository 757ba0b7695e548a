/*
 * Checks that printTimeStamp writes the time and then the short date in the given locale's format.
 * It also checks that printTimeStampNow reads the clock set by setPrintClock and the default
 * locale, and goes back to the system clock when given an empty one.
 */
#include "printing/PrintTimeStamp.h"

#include "TestDataFolder.h"

#include <QtTest>

using namespace tavix;

class tst_PrintTimeStamp : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void nowUsesClockAndUserLocale();
};

void tst_PrintTimeStamp::format_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("stamp");

    // Seconds are dropped, and in en_US 14:07 becomes 2:07 PM.
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 59));
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << afternoon
                           << "2:07 PM, 3/5/24";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << afternoon
                           << "14:07, 05.03.24";
    // Midnight shows as 12:00 AM in en_US.
    QTest::newRow("en_US midnight")
        << QLocale(QLocale::English, QLocale::UnitedStates)
        << QDateTime(QDate(2025, 12, 31), QTime(0, 0)) << "12:00 AM, 12/31/25";
}

void tst_PrintTimeStamp::format()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, stamp);
    QCOMPARE(printTimeStamp(when, locale), stamp);
}

void tst_PrintTimeStamp::nowUsesClockAndUserLocale()
{
    TestDataFolder folder;
    const QLocale previous;
    // The locale and the clock are both restored before any check, so a failing comparison leaves
    // neither set for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setPrintClock([] { return QDateTime(QDate(2023, 11, 30), QTime(8, 5)); });
    const QString stamp = printTimeStampNow();
    setPrintClock({});
    QLocale::setDefault(previous);

    QCOMPARE(stamp, QString("08:05, 30.11.23"));
    // Back on the system clock: today's date, in the locale now in use.
    QVERIFY2(printTimeStampNow().endsWith(
                 QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)),
             "the system clock is read again once the test clock is removed");
}

QTEST_GUILESS_MAIN(tst_PrintTimeStamp)
#include "tst_printtimestamp.moc"
