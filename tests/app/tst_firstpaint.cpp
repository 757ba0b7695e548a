#include "app/FirstPaint.h"

#include <QWidget>
#include <QtTest>

// Work held back until the first window has been painted, then run once,
// in the order it was given.
class tst_FirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void runsInOrderOnceTheFirstWindowIsPainted();
};

void tst_FirstPaint::runsInOrderOnceTheFirstWindowIsPainted()
{
    QStringList ran;
    bool paintedBeforeWork = false;
    QWidget window;
    window.resize(200, 100);
    tavix::afterFirstPaint([&] {
        paintedBeforeWork = window.isVisible();
        ran << QStringLiteral("first");
    });
    tavix::afterFirstPaint([&] { ran << QStringLiteral("second"); });
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QVERIFY(ran.isEmpty());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(ran, (QStringList{"first", "second"}));
    QVERIFY(paintedBeforeWork);

    // Later work waits for nothing; a repaint runs nothing again.
    tavix::afterFirstPaint([&] { ran << QStringLiteral("later"); });
    QTRY_COMPARE(ran, (QStringList{"first", "second", "later"}));
    window.repaint();
    QTest::qWait(50);
    QCOMPARE(ran, (QStringList{"first", "second", "later"}));
}

QTEST_MAIN(tst_FirstPaint)
#include "tst_firstpaint.moc"
