#include "core/RowTable.h"
#include "printing/PrintLayout.h"

#include "RecordingSurface.h"
#include "TestDataFolder.h"

#include <QtTest>

using namespace tavix;

using PageRows = QList<QList<int>>; // per page, the baselines of its row lines

class tst_RecordsPrint : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void missingCaptionsPrintEmpty();
};

namespace {

const QString Stamp = "17:05, 03.02.25";
const QString Topic = "Doctors";
const QStringList Captions{"Doctor", "Phone", "Address", "Hours"};
const QString ThirdColumn = "Street";
// 25 characters outside the basic plane: 50 UTF-16 units.
const QString Astral25 = QStringLiteral("\U0001F600").repeated(25);

QStringList recordRow(int n, const QString &third)
{
    const QString s = QString::number(n);
    return {"Name " + s, "Phone " + s, third, "Note " + s};
}

// The test's rule for a third cell that goes below: more than 25 UTF-16 units, except Astral25,
// which has 50 units but only 25 characters and still fits.
bool isLong(const QString &third)
{
    return third.size() > 25 && third != Astral25;
}

QList<DrawCall> pageHead(int page)
{
    // Only the first page's title carries the "Tavix - " prefix.
    const QString title = page == 1 ? "Tavix - " + Topic : Topic;
    return {{page, title, 20, 30, 500, 16, true},
            {page, Captions[0], 20, 50, 500, 8, false},
            {page, Captions[1], 160, 50, 500, 8, false},
            {page, Captions[2], 300, 50, 500, 8, false},
            {page, Captions[3], 440, 50, 500, 8, false}};
}

QList<DrawCall> rowLines(int page, int y, const QStringList &cells, bool longThird)
{
    QList<DrawCall> calls{{page, cells[0], 20, y, 500, 8, false},
                          {page, cells[1], 160, y, 500, 8, false},
                          {page, longThird ? "See next line" : cells[2], 300, y, 500, 8, false},
                          {page, cells[3], 440, y, 500, 8, false}};
    if (longThird)
        calls.append({page, "  " + ThirdColumn + ":  " + cells[2], 20, y + 20, 550, 8, false});
    return calls;
}

QList<DrawCall> pageFoot(int page)
{
    return {{page, "Page " + QString::number(page), 40, 700, 500, 8, false},
            {page, Stamp, 40, 720, 500, 8, false}};
}

QList<int> baselines(int first, int step, int count)
{
    QList<int> ys;
    for (int i = 0; i < count; ++i)
        ys.append(first + i * step);
    return ys;
}

QStringList repeated(const QString &text, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(text);
    return list;
}

} // namespace

void tst_RecordsPrint::pages_data()
{
    QTest::addColumn<QStringList>("thirdFields");
    QTest::addColumn<PageRows>("expectedRows");

    const QString shortText = "Main Street 1";
    const QString longText = "Behind the station, second floor, left door";

    QTest::newRow("no rows") << QStringList{} << PageRows{{}};
    QTest::newRow("25 characters fit, 26 go below")
        << QStringList{QString(25, u'a'), QString(26, u'b'), shortText} << PageRows{{70, 90, 130}};
    QTest::newRow("25 astral characters fit")
        << QStringList{Astral25, shortText} << PageRows{{70, 90}};
    QTest::newRow("80 characters go below") << QStringList{QString(80, u'c')} << PageRows{{70}};
    // 31 rows fill 70 to 670; a second page is still begun, with head and foot only.
    QTest::newRow("31 short rows end with an empty page")
        << repeated(shortText, 31) << PageRows{baselines(70, 20, 31), {}};
    QTest::newRow("32 short rows")
        << repeated(shortText, 32) << PageRows{baselines(70, 20, 31), {70}};
    // The row at 670 keeps its continuation at 690, below the break line.
    QTest::newRow("continuation at 690")
        << repeated(shortText, 30) + QStringList{longText, shortText}
        << PageRows{baselines(70, 20, 31), {70}};
    // 29 rows end at 630, and the long row at 650 puts its continuation at 670, so 30 rows fit on
    // page 1.
    QTest::newRow("continuation at 670")
        << repeated(shortText, 29) + QStringList{longText, shortText}
        << PageRows{baselines(70, 20, 30), {70}};
    // Each long row takes 40 points, so 16 fit, from 70 to 670.
    QTest::newRow("16 long rows to a page")
        << repeated(longText, 17) << PageRows{baselines(70, 40, 16), {70}};
    QTest::newRow("32 long rows end with an empty page")
        << repeated(longText, 32) << PageRows{baselines(70, 40, 16), baselines(70, 40, 16), {}};
    QTest::newRow("mixed rows") << QStringList{shortText, longText, shortText, longText}
                                << PageRows{{70, 90, 130, 150}};
}

void tst_RecordsPrint::pages()
{
    QFETCH(QStringList, thirdFields);
    QFETCH(PageRows, expectedRows);
    TestDataFolder folder;

    RowTable rows(4);
    for (int r = 0; r < thirdFields.size(); ++r)
        rows.appendRow(recordRow(r + 1, thirdFields[r]));

    PrintRecord record;
    {
        RecordingSurface surface(record);
        printTopicRecords(surface, rows, Topic, Captions, ThirdColumn, Stamp);
    }

    QList<DrawCall> expected;
    int row = 0;
    // Expected calls are built page by page as head, row lines and foot, using the third fields in
    // order.
    for (int p = 1; p <= expectedRows.size(); ++p) {
        expected += pageHead(p);
        for (int y : expectedRows[p - 1]) {
            const QString &third = thirdFields[row];
            expected += rowLines(p, y, recordRow(row + 1, third), isLong(third));
            ++row;
        }
        expected += pageFoot(p);
    }
    // Every third field must land on some page, or the data row is inconsistent.
    QCOMPARE(row, thirdFields.size());
    QCOMPARE(record.pages, expectedRows.size());
    QCOMPARE(record.draws, expected);
}

void tst_RecordsPrint::missingCaptionsPrintEmpty()
{
    TestDataFolder folder;
    RowTable rows(4);
    PrintRecord record;
    RecordingSurface surface(record);
    printTopicRecords(surface, rows, Topic, {"Only one"}, ThirdColumn, Stamp);

    // With no rows, the title, four captions and two foot lines make 7 calls; captions beyond the
    // one given are drawn empty.
    QCOMPARE(record.draws.size(), 7);
    QCOMPARE(record.draws[1].text, QString("Only one"));
    for (int i = 2; i < 5; ++i)
        QVERIFY2(record.draws[i].text.isEmpty(), "titles beyond the captions given are empty");
}

QTEST_GUILESS_MAIN(tst_RecordsPrint)
#include "tst_recordsprint.moc"
