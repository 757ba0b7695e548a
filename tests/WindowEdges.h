#pragma once

#include <QWidget>
#include <QtTest>

// Fails the test unless the whole window, its menu bar included, ends at the
// bottom given: where placement on a short screen has to put it.
inline void verifyWindowEndsAt(const QWidget *window, int bottom)
{
    const int actual = window->geometry().bottom() + 1;
    QVERIFY2(
        actual == bottom,
        qPrintable(QStringLiteral("the window ends at %1, not at %2").arg(actual).arg(bottom)));
}
