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

    QTest::newRow("plain") << u"150"_qs << 150;
    QTest::newRow("negative") << u"-12"_qs << -12;
    QTest::newRow("leading blank") << u" 7"_qs << 7;
    QTest::newRow("trailing text") << u"42px"_qs << 42;
    QTest::newRow("fraction cut") << u"12.9"_qs << 12;
    QTest::newRow("no number") << u"abc"_qs << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("too large") << u"99999999999999"_qs << 2147483647;
    QTest::newRow("too small") << u"-99999999999999"_qs << -2147483647 - 1;
}

void tst_ValueOf::values()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(valueOf(text), value);
}

QTEST_GUILESS_MAIN(tst_ValueOf)
#include "tst_valueof.moc"
