/*
 * Checks RowTable: parsing tab-separated text into rows of a fixed width, writing it back as UTF-8
 * bytes, replacing tabs and line breaks in cells, moving rows, collator sorting and
 * case-insensitive lookup. Tables are built with fromTabText or appendRow and read back through
 * the two helpers below, so every result is compared as plain string lists.
 */
#include "app/RowTable.h"

#include <QCollator>
#include <QtTest>

using tavix::RowTable;

namespace {
// Flattens the table into one list of cell texts per row, in row order, so a whole table compares
// against literal data in one QCOMPARE.
QList<QStringList> rowsOf(const RowTable &table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.append(table.rowTexts(r));
    return rows;
}

// Collects cell c of every row from top to bottom; the move and sort tests check order through it.
QStringList column(const RowTable &table, int c)
{
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r)
        texts.append(table.cellText(r, c));
    return texts;
}
} // namespace

class tst_RowTable : public QObject
{
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void writesEveryCellFollowedByTab();
    void editsNeverHoldTabsOrLineBreaks();
    void moveRows_data();
    void moveRows();
    void sortsLikeAPerson();
    void findRowIgnoresCaseOnly();
};

void tst_RowTable::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");

    // Width is four throughout: short lines are padded with empty cells, fields past the fourth
    // are dropped, blank lines are skipped, CR LF and a lone CR each end a line, and spaces around
    // a field are kept.
    QTest::newRow("five tabs") << u"a\tb\tc\td\t\n"_qs << QList<QStringList>{{"a", "b", "c", "d"}};
    QTest::newRow("four fields no trailing tab")
        << u"a\tb\tc\td"_qs << QList<QStringList>{{"a", "b", "c", "d"}};
    QTest::newRow("name only") << u"solo\n"_qs << QList<QStringList>{{"solo", "", "", ""}};
    QTest::newRow("short line") << u"a\tb\n"_qs << QList<QStringList>{{"a", "b", "", ""}};
    QTest::newRow("extra fields ignored")
        << u"a\tb\tc\td\te\tf\n"_qs << QList<QStringList>{{"a", "b", "c", "d"}};
    QTest::newRow("all empty cells") << u"\t\t\t\t\n"_qs << QList<QStringList>{{"", "", "", ""}};
    QTest::newRow("blank lines skipped")
        << u"a\t\n\nb\t\n\n\nc\t\n"_qs
        << QList<QStringList>{{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}};
    QTest::newRow("CR LF") << u"a\tx\r\nb\ty\r\n"_qs
                           << QList<QStringList>{{"a", "x", "", ""}, {"b", "y", "", ""}};
    QTest::newRow("lone CR") << u"a\tx\rb\ty\r"_qs
                             << QList<QStringList>{{"a", "x", "", ""}, {"b", "y", "", ""}};
    QTest::newRow("blanks kept") << u" a \t b\n"_qs << QList<QStringList>{{" a ", " b", "", ""}};
    QTest::newRow("empty text") << QString() << QList<QStringList>{};
}

void tst_RowTable::parsing()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    const RowTable table = RowTable::fromTabText(text, 4);
    QCOMPARE(rowsOf(table), rows);
}

void tst_RowTable::writesEveryCellFollowedByTab()
{
    RowTable table(5);
    table.appendRow(QStringList{"Doctors", "Name", "Phone", "Address", ""});
    table.appendRow(QStringList{"Ärzte", "", "", "", ""});
    // Every cell, the empty last one included, is followed by a tab, so a row ending in an empty
    // cell ends in two tabs before its newline.
    QCOMPARE(table.toTabText(), QByteArray("Doctors\tName\tPhone\tAddress\t\t\n"
                                           "\xC3\x84rzte\t\t\t\t\t\n"));

    // Reading the written bytes back as UTF-8 with the same width gives the same rows.
    const RowTable back = RowTable::fromTabText(QString::fromUtf8(table.toTabText()), 5);
    QCOMPARE(rowsOf(back), rowsOf(table));
}

void tst_RowTable::editsNeverHoldTabsOrLineBreaks()
{
    RowTable table(4);
    table.appendRow(QStringList{"a\tb", "line1\nline2", "x\r\ny", "ok"});
    // Each tab, CR or LF becomes one space, so CR LF becomes two; setCell keeps the same rule, and
    // the written row still splits into exactly four cells.
    QCOMPARE(table.rowTexts(0), (QStringList{"a b", "line1 line2", "x  y", "ok"}));
    table.setCell(0, 3, u"t\tab");
    QCOMPARE(table.cellText(0, 3), u"t ab"_qs);
    QCOMPARE(table.toTabText(), QByteArray("a b\tline1 line2\tx  y\tt ab\t\n"));
}

void tst_RowTable::moveRows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QStringList>("order");

    // Destination is a position in the order before the move: 4 puts row 0 after the last row, 3
    // puts rows 0 and 1 just before d, and a destination of from or from + count changes nothing.
    QTest::newRow("first to end") << 0 << 1 << 4 << QStringList{"b", "c", "d", "a"};
    QTest::newRow("last to top") << 3 << 1 << 0 << QStringList{"d", "a", "b", "c"};
    QTest::newRow("two down") << 0 << 2 << 3 << QStringList{"c", "a", "b", "d"};
    QTest::newRow("onto itself") << 1 << 1 << 1 << QStringList{"a", "b", "c", "d"};
    QTest::newRow("just below itself") << 1 << 1 << 2 << QStringList{"a", "b", "c", "d"};
}

void tst_RowTable::moveRows()
{
    QFETCH(int, from);
    QFETCH(int, count);
    QFETCH(int, destination);
    QFETCH(QStringList, order);
    // Each letter is paired with the digit of the same place, so after a move the second cell must
    // still match the first: for b, '2' - '1' equals 'b' - 'a'.
    RowTable table = RowTable::fromTabText(u"a\t1\nb\t2\nc\t3\nd\t4\n"_qs, 4);
    table.moveRows(from, count, destination);
    QCOMPARE(column(table, 0), order);
    // The other cells travel with their rows.
    for (int r = 0; r < table.rowCount(); ++r)
        QCOMPARE(table.cellText(r, 1).at(0).unicode() - u'1',
                 table.cellText(r, 0).at(0).unicode() - u'a');
}

void tst_RowTable::sortsLikeAPerson()
{
    RowTable table =
        RowTable::fromTabText(u"item10\tx\nItem2\ty\nbeta\tz\nAlpha\tw\nitem1\tv\n"_qs, 4);
    const QCollator collator = RowTable::sortCollator();
    table.sortByColumn(0, true, collator);
    // Case is ignored and digit runs compare by value, so item2 precedes item10; column 1 shows
    // whole rows moved with their key.
    QCOMPARE(column(table, 0), (QStringList{"Alpha", "beta", "item1", "Item2", "item10"}));
    QCOMPARE(column(table, 1), (QStringList{"w", "z", "v", "y", "x"}));
    table.sortByColumn(0, false, collator);
    QCOMPARE(column(table, 0), (QStringList{"item10", "Item2", "item1", "beta", "Alpha"}));
}

void tst_RowTable::findRowIgnoresCaseOnly()
{
    const RowTable table = RowTable::fromTabText(u"Doctors\t\nMedicines\t\n"_qs, 5);
    // The whole cell must match with case ignored: a trailing space already fails, and an empty
    // search finds no row; a miss returns -1.
    QCOMPARE(table.findRow(0, u"doctors"), 0);
    QCOMPARE(table.findRow(0, u"MEDICINES"), 1);
    QCOMPARE(table.findRow(0, u"Doctors "), -1);
    QCOMPARE(table.findRow(0, u""), -1);
}

QTEST_GUILESS_MAIN(tst_RowTable)
#include "tst_rowtable.moc"
