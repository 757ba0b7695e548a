/*
 * Checks the draw calls printTopicCatalogue makes on a RecordingSurface. Each page gets a head of
 * bold title and five captions, then one line per row in 20-point steps from y 70, then a page
 * number and stamp footer; a page breaks after 31 rows. pages builds the whole expected call list
 * from pageHead, rowLine and pageFoot and compares it in one go. cellsPrintedWhole checks that
 * long, empty and accented cells pass through unchanged.
 */
#include "core/RowTable.h"
#include "printing/PrintLayout.h"

#include "RecordingSurface.h"
#include "TestDataFolder.h"

#include <QtTest>

using namespace tavix;

class tst_CataloguePrint : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void cellsPrintedWhole();
};

namespace {

const QString Stamp = "9:41 AM, 1/2/25";

QStringList topicRow(int n)
{
    const QString s = QString::number(n);
    return {"Topic " + s, "Name " + s, "Phone " + s, "Street " + s, "Town " + s};
}

QList<DrawCall> pageHead(int page)
{
    // The title is bold at size 16; the captions follow at y 50, 110 points apart from x 20, all
    // with a wrap width of 500.
    return {{page, "Tavix Topics", 20, 30, 500, 16, true},
            {page, "Topic", 20, 50, 500, 12, false},
            {page, "Col 1 Header", 130, 50, 500, 12, false},
            {page, "Col 2 Header", 240, 50, 500, 12, false},
            {page, "Col 3 Header", 350, 50, 500, 12, false},
            {page, "Col 4 Header", 460, 50, 500, 12, false}};
}

QList<DrawCall> rowLine(int page, int y, const QStringList &cells)
{
    // Cell x positions match the caption columns of pageHead.
    const int xs[] = {20, 130, 240, 350, 460};
    QList<DrawCall> calls;
    for (int c = 0; c < 5; ++c)
        calls.append({page, cells[c], xs[c], y, 500, 12, false});
    return calls;
}

QList<DrawCall> pageFoot(int page)
{
    // The footer sits at x 40, with the page number at y 700 and the stamp below at 720.
    return {{page, "Page " + QString::number(page), 40, 700, 500, 12, false},
            {page, Stamp, 40, 720, 500, 12, false}};
}

} // namespace

void tst_CataloguePrint::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");

    // Even with no rows one page is printed, holding only head and foot.
    QTest::newRow("empty catalogue") << 0 << QList<int>{0};
    QTest::newRow("one row") << 1 << QList<int>{1};
    QTest::newRow("30 rows") << 30 << QList<int>{30};
    // The break test follows the 31st row at once: page 2 holds only head and foot.
    QTest::newRow("31 rows") << 31 << QList<int>{31, 0};
    // Rows 1 to 31 fill page 1 and row 32 is the first line of page 2.
    QTest::newRow("32 rows") << 32 << QList<int>{31, 1};
    QTest::newRow("62 rows") << 62 << QList<int>{31, 31, 0};
    QTest::newRow("70 rows") << 70 << QList<int>{31, 31, 8};
}

void tst_CataloguePrint::pages()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    TestDataFolder folder;

    RowTable topics(5);
    for (int r = 0; r < rows; ++r)
        topics.appendRow(topicRow(r + 1));

    PrintRecord record;
    {
        // The inner scope ends the surface before the checks, the way a finished job does; its
        // destructor marks the record finished.
        RecordingSurface surface(record);
        printTopicCatalogue(surface, topics, Stamp);
    }

    QList<DrawCall> expected;
    int nextRow = 1;
    for (int p = 1; p <= rowsPerPage.size(); ++p) {
        expected += pageHead(p);
        for (int i = 0; i < rowsPerPage[p - 1]; ++i)
            expected += rowLine(p, 70 + 20 * i, topicRow(nextRow++));
        expected += pageFoot(p);
    }
    // record.pages starts at 1 and grows on each NextPage, so it equals the number of pages used.
    QCOMPARE(record.pages, rowsPerPage.size());
    QCOMPARE(record.draws, expected);
    QVERIFY2(record.blocks.isEmpty(), "the catalogue has no styled text");
}

void tst_CataloguePrint::cellsPrintedWhole()
{
    TestDataFolder folder;
    // Cells from a hand-edited file can be far longer than the window allows;
    // they run on and wrap at 500 points rather than being cut.
    const QString longCell = QString(300, u'w');
    RowTable topics(5);
    // Empty cells still get a draw call of their own, so the row keeps five calls.
    topics.appendRow(QStringList{longCell, "", "x", "", "\u00e9t\u00e9"});

    PrintRecord record;
    RecordingSurface surface(record);
    printTopicCatalogue(surface, topics, Stamp);

    // The first six calls are the page head; the next five are this row's cells.
    const QList<DrawCall> row = record.draws.mid(6, 5);
    QCOMPARE(row, rowLine(1, 70, {longCell, "", "x", "", "\u00e9t\u00e9"}));
}

QTEST_GUILESS_MAIN(tst_CataloguePrint)
#include "tst_catalogueprint.moc"
