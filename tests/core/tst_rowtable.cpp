#include "core/ByteBlocks.h"
#include "core/RowTable.h"
#include "core/TextFile.h"
#include "core/Utf8.h"

#include <QBuffer>
#include <QCollator>
#include <QDir>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtTest>

#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

using tavix::decodeText;
using tavix::isWellFormedUtf8;
using tavix::Loaded;
using tavix::RowTable;

namespace {
QList<QStringList> rowsOf(const RowTable &table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.append(table.rowTexts(r));
    return rows;
}

// What a reader must make of a text, written as plainly as possible: lines
// end at LF, CR LF or a lone CR, empty lines make no row, the first columns
// fields of a line are its cells.
QList<QStringList> plainRows(QString text, int columns)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QList<QStringList> rows;
    for (const QString &line : text.split(u'\n')) {
        if (line.isEmpty())
            continue;
        QStringList cells = line.split(u'\t');
        cells.resize(columns);
        rows.append(cells);
    }
    return rows;
}

// What a save must write: every cell followed by a TAB, LF after each row,
// the whole text encoded at once; a text that opens with U+FEFF gets a
// byte-order mark in front, so that the character survives the next read.
QByteArray plainSave(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows)
        text += row.join(u'\t') + QStringLiteral("\t\n");
    if (text.startsWith(QChar(0xFEFF)))
        return "\xEF\xBB\xBF" + text.toUtf8();
    return text.toUtf8();
}

// What saving an unchanged table must write: a file that reads exactly as
// the writer writes goes back as it came, lines that are not UTF-8 and all,
// behind its byte-order mark where the text or those bytes need one; any
// other is written anew.
QByteArray unchangedSave(QByteArray bytes, const QList<QStringList> &rows, int columns)
{
    const QByteArray save = plainSave(rows);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.isEmpty() || !bytes.endsWith('\n') || bytes.contains('\r'))
        return save;
    for (const QByteArray &line : bytes.chopped(1).split('\n')) {
        if (!line.endsWith('\t') || line.count('\t') != columns)
            return save;
    }
    // Bytes of an older encoding that would read as a mark keep the one in front.
    const bool readsAsMark =
        bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        (bytes.startsWith("\xEF\xBB\xBF") && !isWellFormedUtf8(bytes.first(bytes.indexOf('\n'))));
    return save.startsWith("\xEF\xBB\xBF") || readsAsMark ? "\xEF\xBB\xBF" + bytes : bytes;
}

// Bytes made of pieces that matter to a reader: separators, ASCII, UTF-8 of
// every length, byte-order marks, and bytes that are not UTF-8.
QByteArray randomFileBytes(QRandomGenerator &random)
{
    static const QList<QByteArray> pieces{"\t",
                                          "\n",
                                          "\r",
                                          "\r\n",
                                          "a",
                                          "Zo",
                                          " ",
                                          "Name 12",
                                          "\xC3\xBC",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\xEF\xBB\xBF",
                                          "\xE2\x84\xAA",
                                          QByteArray("\0", 1),
                                          "\xFC",
                                          "\x93",
                                          "\xC3",
                                          "\xED\xA0\x80",
                                          "0123456789abcdef"};
    QByteArray bytes;
    const int count = int(random.bounded(60));
    // Most files are well-formed UTF-8: stray bytes come in only one file in four.
    const bool strays = random.bounded(4) == 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray &piece = pieces.at(random.bounded(pieces.size()));
        if (!strays && !isWellFormedUtf8(piece))
            continue;
        bytes += piece;
    }
    return bytes;
}

// What writeTabText() puts into a device.
QByteArray written(const RowTable &table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return table.writeTabText(buffer) ? buffer.data() : QByteArray("(refused)");
}

// Rows for a test run once with each scanner: the vector one where the
// processor has it, and the plain one.
void addScanners()
{
    QTest::addColumn<bool>("plainOnly");
    QTest::newRow("best scanner") << false;
    QTest::newRow("plain scanner") << true;
}

// Makes the scanners plain for as long as it lives, when asked to.
class ScannerChoice
{
public:
    explicit ScannerChoice(bool plainOnly) { tavix::ByteBlockScanner::setPlainOnly(plainOnly); }
    ~ScannerChoice() { tavix::ByteBlockScanner::setPlainOnly(false); }
    ScannerChoice(const ScannerChoice &) = delete;
    ScannerChoice &operator=(const ScannerChoice &) = delete;
};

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
    void sortingLoadedAndEditedCellsAgreesWithTheCollator();
    void fileBytes_data();
    void fileBytes();
    void randomFilesReadAndSaveExactly_data() { addScanners(); }
    void randomFilesReadAndSaveExactly();
    void sequencesAtEveryPlaceReadAsDecodedText_data() { addScanners(); }
    void sequencesAtEveryPlaceReadAsDecodedText();
    void longFilesOfMixedLinesReadAsDecodedText_data() { addScanners(); }
    void longFilesOfMixedLinesReadAsDecodedText();
    void bigFilesReadAsTheirBytes_data();
    void bigFilesReadAsTheirBytes();
    void bigFileReadsWhereNoThreadCanStart();
    void lastCellWithoutLineEndSorts();
    void editsOfALoadedFileSaveAsText();
    void bigChangedTableWritesExactly();
    void randomChangesAgreeWithPlainRows();
    void manyRowsInBigPages();
    void rowsOfEmptyCellsSurviveSorts_data();
    void rowsOfEmptyCellsSurviveSorts();
    void everyChangeReachesTheSave_data();
    void everyChangeReachesTheSave();
    void refusedWriteIsReported();
    void findRowAgreesWithQt_data();
    void findRowAgreesWithQt();
    void findPrefixAgreesWithQt_data();
    void findPrefixAgreesWithQt();
};

void tst_RowTable::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("five tabs") << QStringLiteral("a\tb\tc\td\t\n")
                               << QList<QStringList>{{"a", "b", "c", "d"}};
    QTest::newRow("four fields no trailing tab")
        << QStringLiteral("a\tb\tc\td") << QList<QStringList>{{"a", "b", "c", "d"}};
    QTest::newRow("name only") << QStringLiteral("solo\n")
                               << QList<QStringList>{{"solo", "", "", ""}};
    QTest::newRow("short line") << QStringLiteral("a\tb\n")
                                << QList<QStringList>{{"a", "b", "", ""}};
    QTest::newRow("extra fields ignored")
        << QStringLiteral("a\tb\tc\td\te\tf\n") << QList<QStringList>{{"a", "b", "c", "d"}};
    QTest::newRow("all empty cells")
        << QStringLiteral("\t\t\t\t\n") << QList<QStringList>{{"", "", "", ""}};
    QTest::newRow("blank lines skipped")
        << QStringLiteral("a\t\n\nb\t\n\n\nc\t\n")
        << QList<QStringList>{{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}};
    QTest::newRow("CR LF") << QStringLiteral("a\tx\r\nb\ty\r\n")
                           << QList<QStringList>{{"a", "x", "", ""}, {"b", "y", "", ""}};
    QTest::newRow("lone CR") << QStringLiteral("a\tx\rb\ty\r")
                             << QList<QStringList>{{"a", "x", "", ""}, {"b", "y", "", ""}};
    QTest::newRow("blanks kept") << QStringLiteral(" a \t b\n")
                                 << QList<QStringList>{{" a ", " b", "", ""}};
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
    QCOMPARE(table.toTabText(), QByteArray("Doctors\tName\tPhone\tAddress\t\t\n"
                                           "\xC3\x84rzte\t\t\t\t\t\n"));

    const RowTable back = RowTable::fromTabText(QString::fromUtf8(table.toTabText()), 5);
    QCOMPARE(rowsOf(back), rowsOf(table));
}

void tst_RowTable::editsNeverHoldTabsOrLineBreaks()
{
    RowTable table(4);
    table.appendRow(QStringList{"a\tb", "line1\nline2", "x\r\ny", "ok"});
    QCOMPARE(table.rowTexts(0), (QStringList{"a b", "line1 line2", "x  y", "ok"}));
    QCOMPARE(table.findRow(0, u"A B"), 0);
    // A name is looked up as it would be stored.
    QCOMPARE(table.findRow(0, u"A\tb"), 0);
    QCOMPARE(table.findRow(1, u"LINE1\nline2"), 0);
    QCOMPARE(table.findRow(2, u"x\r\ny"), 0);
    QCOMPARE(table.findRow(2, u"x\ny"), -1);
    table.setCell(0, 3, u"t\tab");
    QCOMPARE(table.cellText(0, 3), QStringLiteral("t ab"));
    QCOMPARE(table.toTabText(), QByteArray("a b\tline1 line2\tx  y\tt ab\t\n"));
}

void tst_RowTable::moveRows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QStringList>("order");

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
    RowTable table = RowTable::fromTabText(QStringLiteral("a\t1\nb\t2\nc\t3\nd\t4\n"), 4);
    table.moveRows(from, count, destination);
    QCOMPARE(column(table, 0), order);
    // The other cells travel with their rows.
    for (int r = 0; r < table.rowCount(); ++r)
        QCOMPARE(table.cellText(r, 1).at(0).unicode() - u'1',
                 table.cellText(r, 0).at(0).unicode() - u'a');
}

void tst_RowTable::sortsLikeAPerson()
{
    RowTable table = RowTable::fromTabText(
        QStringLiteral("item10\tx\nItem2\ty\nbeta\tz\nAlpha\tw\nitem1\tv\n"), 4);
    const QCollator collator = RowTable::sortCollator();
    table.sortByColumn(0, true, collator);
    QCOMPARE(column(table, 0), (QStringList{"Alpha", "beta", "item1", "Item2", "item10"}));
    QCOMPARE(column(table, 1), (QStringList{"w", "z", "v", "y", "x"}));
    table.sortByColumn(0, false, collator);
    QCOMPARE(column(table, 0), (QStringList{"item10", "Item2", "item1", "beta", "Alpha"}));
}

// Cells kept as loaded bytes, cells set later and a cell that opens with a
// byte-order mark all sort by the collator's order of their texts.
void tst_RowTable::sortingLoadedAndEditedCellsAgreesWithTheCollator()
{
    // The mark is kept: it opens a line in the middle of the file.
    RowTable table = RowTable::fromFileBytes("\xC3\x96zt\xC3\xBCrk\t1\t\t\t\nzeta\t2\t\t\t\n"
                                             "\xEF\xBB\xBF"
                                             "alpha\t3\nitem10\t4\nItem9\t5\n\xC3\xA9"
                                             "clair\t6\n",
                                             4);
    table.appendRow(QStringList{"Beta", "7"});
    table.setCell(1, 0, u"zeta 2");
    QStringList expected = column(table, 0);
    const QCollator collator = RowTable::sortCollator();
    std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    table.sortByColumn(0, true, collator);
    QCOMPARE(column(table, 0), expected);
    QCOMPARE(column(table, 0).size(), 7);
    QVERIFY(column(table, 0).contains(QStringLiteral("\uFEFFalpha")));
}

void tst_RowTable::findRowIgnoresCaseOnly()
{
    const RowTable table = RowTable::fromTabText(QStringLiteral("Doctors\t\nMedicines\t\n"), 5);
    QCOMPARE(table.findRow(0, u"doctors"), 0);
    QCOMPARE(table.findRow(0, u"MEDICINES"), 1);
    QCOMPARE(table.findRow(0, u"Doctors "), -1);
    QCOMPARE(table.findRow(0, u""), -1);
}

void tst_RowTable::fileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("utf-8") << QByteArray("M\xC3\xBCller\t\xE2\x82\xAC 5\t\t\t\n")
                           << QList<QStringList>{{"Müller", "€ 5", "", ""}};
    QTest::newRow("bom skipped") << QByteArray("\xEF\xBB\xBF"
                                               "a\tb\n")
                                 << QList<QStringList>{{"a", "b", "", ""}};
    QTest::newRow("one bom skipped, the second kept")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "a\n")
        << QList<QStringList>{{QStringLiteral("\uFEFFa"), "", "", ""}};
    QTest::newRow("third bom kept")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
                      "a\n")
        << QList<QStringList>{{QStringLiteral("\uFEFF\uFEFFa"), "", "", ""}};
    QTest::newRow("windows-1252") << QByteArray("Gr\xFC\xDF\t\x80\r\nb\n")
                                  << QList<QStringList>{{"Grüß", "€", "", ""}, {"b", "", "", ""}};
    QTest::newRow("one windows-1252 line among utf-8 ones")
        << QByteArray("M\xC3\xBCller\t\t\t\t\nStra\xC3\x9F"
                      "e\t\t\t\t\nG\xE4rtner\t\t\t\t\n")
        << QList<QStringList>{
               {"Müller", "", "", ""}, {"Straße", "", "", ""}, {"Gärtner", "", "", ""}};
    QTest::newRow("windows-1252 first, utf-8 after, CR LF")
        << QByteArray("G\xE4rtner\t\x80\r\nM\xC3\xBCller\t\xE2\x82\xAC\r\n")
        << QList<QStringList>{{"Gärtner", "€", "", ""}, {"Müller", "€", "", ""}};
    QTest::newRow("lone CR ends the windows-1252 line")
        << QByteArray("\xC4rzte\r\xC3\x84rzte\rx\xFC")
        << QList<QStringList>{{"Ärzte", "", "", ""}, {"Ärzte", "", "", ""}, {"xü", "", "", ""}};
    QTest::newRow("bad byte in the middle of a long utf-8 run")
        << QByteArray("abcdefghijklmnop\tq\nabcdefghij\tk\xFC\tlmnopqrstuvwxyz\n\xC3\xA9\n")
        << QList<QStringList>{{"abcdefghijklmnop", "q", "", ""},
                              {"abcdefghij", "kü", "lmnopqrstuvwxyz", ""},
                              {"é", "", "", ""}};
    QTest::newRow("surrogate bytes read as windows-1252")
        << QByteArray("\xED\xA0\x80\n")
        << QList<QStringList>{{QStringLiteral("\u00ED\u00A0\u20AC"), "", "", ""}};
    QTest::newRow("windows-1252 that would read as a utf-16 mark, behind a bom")
        << QByteArray("\xEF\xBB\xBF\xFE\xFF"
                      "ab\t\t\t\t\n")
        << QList<QStringList>{{QStringLiteral("\u00FE\u00FFab"), "", "", ""}};
    QTest::newRow("windows-1252 that would read as a utf-8 mark, behind a bom")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "ab\xFC\t\t\t\t\n")
        << QList<QStringList>{{QStringLiteral("\u00EF\u00BB\u00BF"
                                              "ab\u00FC"),
                               "", "", ""}};
    QTest::newRow("only a bom") << QByteArray("\xEF\xBB\xBF") << QList<QStringList>{};
    QTest::newRow("empty") << QByteArray() << QList<QStringList>{};
    QTest::newRow("long lines across the sixteen-byte steps")
        << QByteArray("0123456789abcde\t0123456789abcdef\t\xC3\xA9\r\n\t\t\t\t\n")
        << QList<QStringList>{{"0123456789abcde", "0123456789abcdef", "é", ""}, {"", "", "", ""}};
}

void tst_RowTable::fileBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    RowTable table = RowTable::fromFileBytes(bytes, 4);
    QCOMPARE(rowsOf(table), rows);
    QCOMPARE(table.toTabText(), unchangedSave(bytes, rows, 4));
    QCOMPARE(written(table), unchangedSave(bytes, rows, 4));
    // Once changed, every row is written as UTF-8.
    if (!rows.isEmpty()) {
        table.setCell(0, 3, u"x");
        rows[0][3] = QStringLiteral("x");
        QCOMPARE(table.toTabText(), plainSave(rows));
    }
}

// Both readers against the plain one, on many random files: the same rows,
// and the same bytes when saved.
void tst_RowTable::randomFilesReadAndSaveExactly()
{
    QFETCH(bool, plainOnly);
    const ScannerChoice scanners(plainOnly);
    QRandomGenerator random(20240611);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray bytes = randomFileBytes(random);
        const int columns = 4 + int(random.bounded(2));
        const QList<QStringList> expected = plainRows(decodeText(bytes), columns);
        const RowTable fromBytes = RowTable::fromFileBytes(bytes, columns);
        const RowTable fromText = RowTable::fromTabText(decodeText(bytes), columns);
        const QByteArray hex = bytes.toHex(' ');
        QVERIFY2(rowsOf(fromBytes) == expected, hex.constData());
        QVERIFY2(rowsOf(fromText) == expected, hex.constData());
        QVERIFY2(fromBytes.toTabText() == unchangedSave(bytes, expected, columns), hex.constData());
        // Told only of a table whose save gives back the very bytes it came from.
        QVERIFY2(fromBytes.writesBackAsRead() == (fromBytes.toTabText() == bytes), hex.constData());
        QVERIFY2(!fromText.writesBackAsRead(), hex.constData());
        QVERIFY2(fromText.toTabText() == plainSave(expected), hex.constData());
        QVERIFY2(written(fromBytes) == unchangedSave(bytes, expected, columns), hex.constData());
        QVERIFY2(written(fromText) == plainSave(expected), hex.constData());
        if (!expected.isEmpty()) {
            const QString name = expected.at(random.bounded(expected.size())).first();
            for (const QString &needle : {name, name.toUpper(), name.toLower() + u'x'}) {
                int first = -1;
                for (int r = 0; r < expected.size() && first < 0; ++r) {
                    const QString &cell = expected.at(r).first();
                    if (cell.size() == needle.size() &&
                        cell.compare(needle, Qt::CaseInsensitive) == 0)
                        first = r;
                }
                QVERIFY2(fromBytes.findRow(0, needle) == first, hex.constData());
                QVERIFY2(fromText.findRow(0, needle) == first, hex.constData());
            }
        }
    }
}

// The check for UTF-8 runs 64 bytes at a time along with the search for TABs
// and line ends: sequences, good and bad, at every place around a step.
void tst_RowTable::sequencesAtEveryPlaceReadAsDecodedText()
{
    QFETCH(bool, plainOnly);
    const ScannerChoice scanners(plainOnly);
    const QByteArray line = "abcdefg\thijklmnopqrstu\tvwxyz0123456789\t\t\nAnna\tB\t\t\t\n";
    for (const QByteArray &sequence :
         {QByteArray("\xC3\xBC"), QByteArray("\xE2\x82\xAC"), QByteArray("\xF0\x9F\x98\x80"),
          QByteArray("\x80"), QByteArray("\xC3"), QByteArray("\xE2\x82"), QByteArray("\xC0\xAF"),
          QByteArray("\xED\xA0\x80"), QByteArray("\xF4\x90\x80\x80"), QByteArray("\xFF")}) {
        for (qsizetype at = 0; at <= 2 * line.size(); ++at) {
            const QByteArray bytes = QByteArray(line + line).insert(at, sequence);
            const RowTable table = RowTable::fromFileBytes(bytes, 4);
            const QList<QStringList> expected = plainRows(decodeText(bytes), 4);
            QCOMPARE(rowsOf(table), expected);
            QCOMPARE(table.toTabText(), unchangedSave(bytes, expected, 4));
        }
    }
}

// Files of many lines, most as Tavix writes them and some not, long enough
// to be read in many steps of 64 bytes and 64 KB: the same rows and the same
// save as the plain reader, wherever the odd lines and cells fall.
void tst_RowTable::longFilesOfMixedLinesReadAsDecodedText()
{
    QFETCH(bool, plainOnly);
    const ScannerChoice scanners(plainOnly);
    const QList<QByteArray> words{"Anna",
                                  "Zo\xC3\xAB",
                                  "\xE2\x82\xAC 12",
                                  "\xF0\x9F\x98\x80",
                                  "Stra\xC3\x9F"
                                  "e 4",
                                  "",
                                  "x",
                                  "0123456789abcdefghij"};
    const QList<QByteArray> oddLines{"a\tb\tc\td\t\r\n",
                                     "a\tb\tc\td\t\r",
                                     "\n",
                                     "a\tb\tc\n",
                                     "a\tb\tc\td\te\t\n",
                                     "a\tb\tc\td\tzz\n",
                                     "\xFC\tb\tc\td\t\n",
                                     "a\t\xC3\tc\td\t\n",
                                     "a\tb\tc\t\xED\xA0\x80\t\n",
                                     "\xEF\xBB\xBF\tb\tc\td\t\n",
                                     "a\tb\r\tc\td\t\n"};
    QRandomGenerator random(20261213);
    for (int i = 0; i < 120; ++i) {
        QByteArray bytes = random.bounded(8) == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        const int lines = i % 10 == 0 ? 6000 : int(random.bounded(400));
        // One file in three has only lines as written.
        const bool odd = i % 3 != 0;
        for (int l = 0; l < lines; ++l) {
            if (odd && random.bounded(40) == 0) {
                bytes += oddLines.at(random.bounded(oddLines.size()));
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                if (random.bounded(3000) == 0)
                    bytes += QByteArray(65533 + int(random.bounded(4)), 'w');
                else
                    bytes += words.at(random.bounded(words.size()));
                bytes += '\t';
            }
            bytes += '\n';
        }
        if (random.bounded(6) == 0)
            bytes += "last\tline";
        const QList<QStringList> expected = plainRows(decodeText(bytes), 4);
        const RowTable table = RowTable::fromFileBytes(bytes, 4);
        const QByteArray where = QByteArray::number(i);
        QVERIFY2(rowsOf(table) == expected, where.constData());
        QVERIFY2(table.toTabText() == unchangedSave(bytes, expected, 4), where.constData());
        QVERIFY2(table.writesBackAsRead() == (table.toTabText() == bytes), where.constData());
        // The name hints made on the way find the rows that Qt calls equal.
        const QString needle = expected.isEmpty() ? QString() : expected.last().first().toUpper();
        int first = -1;
        for (int r = 0; r < expected.size() && first < 0; ++r) {
            const QString &cell = expected.at(r).first();
            if (cell.size() == needle.size() && cell.compare(needle, Qt::CaseInsensitive) == 0)
                first = r;
        }
        QVERIFY2(table.findRow(0, needle) == first, where.constData());
    }
}

void tst_RowTable::bigFilesReadAsTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plainOnly");
    // Lines of many lengths, so that some straddle the middle and the blocks.
    QByteArray lines;
    QRandomGenerator random(5);
    for (int i = 0; lines.size() < 9'000'000; ++i) {
        lines += "Name " + QByteArray(int(random.bounded(90)), 'n') + "\t" + QByteArray::number(i) +
                 "\tStra\xC3\x9F"
                 "e\t\t\n";
        if (i % 5000 == 0)
            lines += "Caf\xE9\tWindows-1252\t\t\t\n\r\n\n";
    }
    QString text = QString::fromUtf8(lines.first(6'000'000));
    QByteArray utf16("\xFF\xFE");
    utf16 += QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const qsizetype third = lines.indexOf('\n', lines.size() / 3) + 1;
    const QList<std::pair<const char *, QByteArray>> files{
        {"lines as written", lines},
        {"no line end at the end", lines + "Last\tline"},
        {"byte-order mark", "\xEF\xBB\xBF" + lines},
        {"utf-16", utf16},
        {"lone carriage returns", QByteArray(lines).replace('\n', '\r')},
        {"carriage return before the middle's line feed",
         QByteArray(lines).insert(lines.indexOf('\n', lines.size() / 2), '\r')},
        {"older encoding from the middle on",
         lines.left(third) + lines.mid(third).replace("\xC3\x9F", "\xDF")},
    };
    // The vector scanner where the processor has it, and the plain one.
    for (const auto &[name, bytes] : files) {
        QTest::addRow("%s, best scanner", name) << bytes << false;
        QTest::addRow("%s, plain scanner", name) << bytes << true;
    }
}

// A big file is read whole and split in two halves at once: the same rows
// as a plain reading of its text, with either scanner, written back as
// a table of those rows would be.
void tst_RowTable::bigFilesReadAsTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plainOnly);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("big.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const ScannerChoice scanners(plainOnly);
    const auto loaded = RowTable::fromFile(file.fileName(), 4);
    QVERIFY(loaded.result.ok());
    QString text = decodeText(bytes);
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(QByteArrayView(bytes).sliced(2));
    const QList<QStringList> expected = plainRows(text, 4);
    QVERIFY(expected.size() > 1000);
    QCOMPARE(loaded.value.rowCount(), expected.size());
    QCOMPARE(rowsOf(loaded.value), expected);
    QCOMPARE(loaded.value.toTabText(), unchangedSave(bytes, expected, 4));
    // The names the second half's thread made its hints for are found.
    const QString name = expected.constLast().constFirst();
    int first = 0;
    while (expected.at(first).constFirst().compare(name, Qt::CaseInsensitive) != 0)
        ++first;
    QCOMPARE(loaded.value.findRow(0, name.toUpper()), first);
}

// A big file is split on a second thread only where one can start: with no
// room left for a thread's stack, the file is read all the same.
void tst_RowTable::bigFileReadsWhereNoThreadCanStart()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("the sanitizers' shadow memory needs more address space than the limit leaves");
#endif
    pthread_attr_t defaults;
    QCOMPARE(pthread_getattr_default_np(&defaults), 0);
    size_t stack = 0;
    pthread_attr_getstacksize(&defaults, &stack);
    pthread_attr_destroy(&defaults);
    constexpr qint64 Room = 3 * 1024 * 1024;
    if (qint64(stack) <= 2 * Room)
        QSKIP("a thread's stack here is too small to run out of room for");
    QByteArray bytes;
    for (int i = 0; bytes.size() < 6'000'000; ++i)
        bytes += QByteArray::number(i) + '\t' + QByteArray(1000, 'n') + "\t\t\t\n";
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("big.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const RowTable expected = RowTable::fromFileBytes(bytes, 4);
    // Address space for the file's bytes and its rows, not for a stack too.
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    const qint64 used = statm.readAll().split(' ').first().toLongLong() * ::sysconf(_SC_PAGESIZE);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(used + bytes.size() + Room);
    QCOMPARE(::setrlimit(RLIMIT_AS, &tight), 0);
    std::optional<Loaded<RowTable>> loaded;
    try {
        loaded = RowTable::fromFile(file.fileName(), 4);
    } catch (const std::exception &) {
    }
    ::setrlimit(RLIMIT_AS, &old);
    QVERIFY(loaded);
    QVERIFY(loaded->result.ok());
    QCOMPARE(loaded->value.rowCount(), expected.rowCount());
    QCOMPARE(loaded->value.toTabText(), bytes);
}

// A sort looks at the byte after a cell; after a file's last cell, where no
// line end follows, that byte lies past the file's bytes.
void tst_RowTable::lastCellWithoutLineEndSorts()
{
    constexpr qsizetype Size = 4 * 1024 * 1024;
    QByteArray bytes;
    for (int i = 0; bytes.size() < Size - 100; ++i)
        bytes += "Name " + QByteArray::number(i % 977) + "\t" + QByteArray::number(i) + "\t\t\t\n";
    bytes += "Last\t\t\t";
    bytes += QByteArray(Size - bytes.size(), 'x');
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("pages.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    Loaded<RowTable> loaded = RowTable::fromFile(file.fileName(), 4);
    QVERIFY(loaded.result.ok());
    QList<QStringList> expected = plainRows(QString::fromUtf8(bytes), 4);
    const QCollator collator = RowTable::sortCollator();
    loaded.value.sortByColumn(3, false, collator);
    QCOMPARE(rowsOf(loaded.value).constFirst().constLast(),
             QString(QByteArray(bytes.size() - bytes.lastIndexOf('\t') - 1, 'x')));
    QCOMPARE(loaded.value.rowCount(), expected.size());
}

void tst_RowTable::editsOfALoadedFileSaveAsText()
{
    RowTable table = RowTable::fromFileBytes("Anna\t1\t\t\t\nBj\xC3\xB6rn\t2\t\t\t\n", 4);
    table.setCell(0, 2, u"Caf\u00E9 \U0001F600");
    table.setCell(1, 3, QString(QChar(0xD800)) + QStringLiteral("lone"));
    table.appendRow(QStringList{"Zoë", "", "x", ""});
    table.moveRows(2, 1, 0);
    table.removeRow(2);
    const QList<QStringList> rows{{"Zoë", "", "x", ""},
                                  {"Anna", "1", QStringLiteral("Caf\u00E9 \U0001F600"), ""}};
    QCOMPARE(rowsOf(table), rows);
    QCOMPARE(table.toTabText(), plainSave(rows));

    // A lone surrogate is saved as Qt's encoder writes it in a whole text.
    RowTable lone = RowTable::fromFileBytes("a\n", 4);
    lone.setCell(0, 1, QString(QChar(0xD800)) + QStringLiteral("x"));
    QCOMPARE(lone.toTabText(), plainSave({lone.rowTexts(0)}));
}

// A file bigger than the pieces a save gathers, changed in every way a
// window changes rows, with long edited cells that hold surrogate pairs.
void tst_RowTable::bigChangedTableWritesExactly()
{
    QByteArray file;
    for (int r = 0; r < 4000; ++r) {
        // Names that begin with 26 × 26 different pairs of letters.
        file += QByteArray(1, char('A' + r % 26)) + char('a' + r / 26 % 26) + "me " +
                QByteArray::number(r) + "\t\xC3\xA9t\xC3\xA9\t" + QByteArray(r % 97, 'x') + "\t" +
                (r % 3 ? "" : "addr") + "\t" + (r % 500 == 7 ? "\r\n" : "\n");
    }
    file += "Last, without a line end";
    RowTable table = RowTable::fromFileBytes(file, 4);
    QCOMPARE(table.rowCount(), 4001);
    QCOMPARE(written(table), plainSave(rowsOf(table)));

    const QString smiley = QStringLiteral("\U0001F600");
    table.setCell(10, 2, QString(255, u'y') + smiley + QString(300, u'z'));
    table.setCell(11, 0, QString(254, u'y') + smiley + smiley);
    table.setCell(12, 1, QString());
    table.appendRow(QStringList{"Zoë", "", "x"});
    table.moveRows(3990, 5, 20);
    table.removeRow(100);
    table.sortByColumn(3, true, RowTable::sortCollator());
    QCOMPARE(table.rowCount(), 4001);
    const QByteArray expected = plainSave(rowsOf(table));
    QCOMPARE(table.toTabText(), expected);
    QCOMPARE(written(table), expected);

    // The duplicate-name check still finds names where they now stand.
    const auto firstNamed = [&table](const QString &name) {
        for (int r = 0; r < table.rowCount(); ++r) {
            if (table.cellText(r, 0).compare(name, Qt::CaseInsensitive) == 0)
                return r;
        }
        return -1;
    };
    QStringList names{QStringLiteral("ZOË"), QString(254, u'Y') + smiley + smiley,
                      QStringLiteral("NXME 3991")};
    for (int r = 0; r < table.rowCount(); r += 97)
        names.append(table.cellText(r, 0).toUpper());
    for (const QString &name : names) {
        QVERIFY2(firstNamed(name) >= 0, qPrintable(name));
        QCOMPARE(table.findRow(0, name), firstNamed(name));
    }
}

// Rows are kept short or wide depending on how their cells lie in the file
// and on what was done to them since: random files, with cells around the
// length where a row can no longer be kept short, changed in random ways,
// must read and save as plain rows changed the same way.
void tst_RowTable::randomChangesAgreeWithPlainRows()
{
    QRandomGenerator random(20261213);
    const QCollator collator = RowTable::sortCollator();
    const QList<qsizetype> longLengths{65534, 65535, 65536, 70000};
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes = randomFileBytes(random);
        if (random.bounded(3) == 0)
            bytes.insert(random.bounded(bytes.size() + 1), "\n\t\t\t\t\n");
        if (random.bounded(3) == 0) {
            // A line with one long cell in front, or a long piece anywhere.
            const QByteArray cell(longLengths.at(random.bounded(longLengths.size())), 'L');
            if (random.bounded(2)) {
                QByteArrayList line{"a", "b", "c", "d"};
                line[random.bounded(line.size())] = cell;
                bytes.prepend(line.join('\t') + (random.bounded(2) ? "\t\n" : "\n"));
            } else {
                bytes.insert(random.bounded(bytes.size() + 1), cell);
            }
        }
        const int columns = 4 + int(random.bounded(2));
        QList<QStringList> rows = plainRows(decodeText(bytes), columns);
        RowTable table = RowTable::fromFileBytes(bytes, columns);
        const QByteArray hex = bytes.left(200).toHex(' ');
        for (int step = 0; step < 12; ++step) {
            const int count = int(rows.size());
            const int row = count ? int(random.bounded(count)) : 0;
            switch (random.bounded(5)) {
            case 0:
                if (count) {
                    const int c = int(random.bounded(columns));
                    const QString text =
                        random.bounded(2) ? QStringLiteral("Zo\u00EB %1").arg(step) : QString();
                    table.setCell(row, c, text);
                    rows[row][c] = text;
                }
                break;
            case 1: {
                // Now and then a row of empty cells, which owns no bytes.
                const QStringList cells = random.bounded(4)
                                              ? QStringList{QStringLiteral("New %1").arg(step), "x"}
                                              : QStringList{};
                table.appendRow(cells);
                QStringList padded = cells;
                padded.resize(columns);
                rows.append(padded);
                break;
            }
            case 2:
                if (count) {
                    table.removeRow(row);
                    rows.removeAt(row);
                }
                break;
            case 3:
                if (count) {
                    const int destination = int(random.bounded(count + 1));
                    table.moveRows(row, 1, destination);
                    if (destination < row || destination > row + 1)
                        rows.move(row, destination > row ? destination - 1 : destination);
                }
                break;
            default: {
                const int c = int(random.bounded(columns));
                const bool ascending = random.bounded(2);
                table.sortByColumn(c, ascending, collator);
                std::stable_sort(
                    rows.begin(), rows.end(), [&](const QStringList &a, const QStringList &b) {
                        const int compared =
                            collator.sortKey(a.at(c)).compare(collator.sortKey(b.at(c)));
                        return ascending ? compared < 0 : compared > 0;
                    });
                break;
            }
            }
            QVERIFY2(rowsOf(table) == rows, hex.constData());
        }
        QVERIFY2(table.toTabText() == plainSave(rows), hex.constData());
        QVERIFY2(written(table) == plainSave(rows), hex.constData());
    }
}

// Enough rows that what keeps them is taken in 2 MB pages; more than the
// first megabyte of the file promises, so that room is made on the way.
void tst_RowTable::manyRowsInBigPages()
{
    QByteArray file;
    for (int r = 0; r < 20000; ++r)
        file += "Name " + QByteArray::number(r) + "\t" + QByteArray(60, 'x') + "\t\t\t\n";
    for (int r = 0; r < 700000; ++r)
        file += QByteArray::number(r % 1000) + "\t\t\t\t\n";
    RowTable table = RowTable::fromFileBytes(file, 4);
    QCOMPARE(table.rowCount(), 720000);
    QCOMPARE(table.cellText(19999, 0), QStringLiteral("Name 19999"));
    QCOMPARE(table.cellText(719999, 0), QStringLiteral("999"));
    QCOMPARE(table.toTabText(), file);
    table.sortByColumn(0, false, RowTable::sortCollator());
    QCOMPARE(table.cellText(0, 0), QStringLiteral("Name 19999"));
    QCOMPARE(table.cellText(719999, 0), QStringLiteral("0"));
    QCOMPARE(table.findRow(0, u"name 7"), 19992);
}

void tst_RowTable::rowsOfEmptyCellsSurviveSorts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("change");

    // Rows of empty cells beside rows as written: one from another program
    // (fields without the last TAB, or CR LF), one added or emptied since,
    // or one that follows a row with fields missing.
    const QByteArray rows = "\t\t\t\t\nAnna\t1\t\t\t\nBo\t2\tx\t\t\n";
    QTest::newRow("line of three TABs") << "\t\t\t\n" + rows << QStringLiteral("none");
    QTest::newRow("CR LF") << "\t\t\t\t\r\n" + rows << QStringLiteral("none");
    QTest::newRow("added") << rows << QStringLiteral("appendRow");
    QTest::newRow("emptied") << rows << QStringLiteral("setCells");
    // A row with fields missing, before a row of empty cells as written.
    QTest::newRow("missing fields")
        << QByteArray("Zoe\n\t\t\t\t\n\t555\tnote\t\t\n") << QStringLiteral("none");
}

// A row of empty cells owns no bytes of the file: sorting again and again
// must neither write past the rows' bytes nor lose any row at the save.
void tst_RowTable::rowsOfEmptyCellsSurviveSorts()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, change);
    RowTable table = RowTable::fromFileBytes(file, 4);
    QList<QStringList> rows = plainRows(decodeText(file), 4);
    if (change == u"appendRow") {
        table.appendRow(QStringList{});
        rows.append(QStringList(4));
    } else if (change == u"setCells") {
        for (int c = 0; c < 4; ++c)
            table.setCell(2, c, u"");
        rows[2] = QStringList(4);
    }
    const QCollator collator = RowTable::sortCollator();
    for (const bool ascending : {true, true, false, true, false, false}) {
        table.sortByColumn(0, ascending, collator);
        std::stable_sort(rows.begin(), rows.end(), [&](const QStringList &a, const QStringList &b) {
            const int compared = collator.sortKey(a.at(0)).compare(collator.sortKey(b.at(0)));
            return ascending ? compared < 0 : compared > 0;
        });
        QCOMPARE(rowsOf(table), rows);
        QCOMPARE(table.toTabText(), plainSave(rows));
        QCOMPARE(written(table), plainSave(rows));
    }
}

void tst_RowTable::everyChangeReachesTheSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("change");

    // A file as the program writes it is saved again straight from its bytes
    // until a change; a byte-order mark is not written back, unless the
    // first cell opens with U+FEFF.
    const QByteArray asWritten = "Anna\t1\t\t\t\nBj\xC3\xB6rn\t2\tx\t\t\nCleo\t3\t\t\t\n";
    for (const QByteArray &file :
         {asWritten, QByteArray("\xEF\xBB\xBF") + asWritten,
          QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + asWritten, QByteArray("Anna\t1\nBo\t2\t\t\t\n"),
          QByteArray("Anna\t1\t\t\tmore\nBo\t2\t\t\t\n")}) {
        for (const char *change :
             {"none", "setCell", "appendRow", "removeRow", "moveRows", "sortByColumn", "clear"})
            QTest::addRow("%s, %s", file.toHex().left(40).constData(), change)
                << file << QString::fromLatin1(change);
    }
}

void tst_RowTable::everyChangeReachesTheSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, change);
    RowTable table = RowTable::fromFileBytes(file, 4);
    if (change == u"setCell")
        table.setCell(1, 2, u"new");
    else if (change == u"appendRow")
        table.appendRow(QStringList{"Dora"});
    else if (change == u"removeRow")
        table.removeRow(0);
    else if (change == u"moveRows")
        table.moveRows(0, 1, 2);
    else if (change == u"sortByColumn")
        table.sortByColumn(1, false, RowTable::sortCollator());
    else if (change == u"clear")
        table.clear();
    const QByteArray expected = plainSave(rowsOf(table));
    QCOMPARE(table.toTabText(), expected);
    QCOMPARE(written(table), expected);
    QCOMPARE(table.writesBackAsRead(), change == u"none" && expected == file);
}

void tst_RowTable::refusedWriteIsReported()
{
    const RowTable table = RowTable::fromFileBytes("a\tb\n", 4);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!table.writeTabText(readOnly));
}

void tst_RowTable::findRowAgreesWithQt_data()
{
    QTest::addColumn<QString>("name");

    for (const char *name : {"anna", "ANNA", "Anna ", "annA", "m\u00FCller", "M\u00DCLLER",
                             "kelvin", "KELVIN", "\u212Aelvin", "stra\u00DFe", "STRASSE", "", "a",
                             "Zo\u00EB", "zo\u00CB", "\U0001F600x", "\u0130stanbul"})
        QTest::addRow("%s", name) << QString::fromUtf8(name);
}

// The row found is the first whose name Qt calls equal ignoring case, for
// names kept as UTF-8 and as edited text alike.
void tst_RowTable::findRowAgreesWithQt()
{
    QFETCH(QString, name);
    // "kelvin" comes before the same name with a Kelvin sign, which folds to k.
    const QByteArray file = "Annabel\nanna\nM\xC3\xBCller\nkelvin\n\xE2\x84\xAA"
                            "elvin\n"
                            "Stra\xC3\x9F"
                            "e\nZo\xC3\xAB\n\xF0\x9F\x98\x80X\nistanbul\n";
    RowTable loaded = RowTable::fromFileBytes(file, 4);
    RowTable edited(4);
    for (int r = 0; r < loaded.rowCount(); ++r)
        edited.appendRow(loaded.rowTexts(r));
    int expected = -1;
    for (int r = 0; r < loaded.rowCount() && expected < 0; ++r) {
        const QString cell = loaded.cellText(r, 0);
        if (cell.size() == name.size() && cell.compare(name, Qt::CaseInsensitive) == 0)
            expected = r;
    }
    QCOMPARE(loaded.findRow(0, name), expected);
    QCOMPARE(edited.findRow(0, name), expected);
}

void tst_RowTable::findPrefixAgreesWithQt_data()
{
    QTest::addColumn<QString>("prefix");

    for (const char *prefix :
         {"a", "AN",         "annA",   "anna ",    "annabel!", "m",       "m\u00FC", "M\u00DCL",
          "k", "K",          "\u212A", "\u212Ael", "stra",     "STRASSE", "\u00C9m", "\u00E9M",
          "e", "\U0001F600", "z",      "q",        "",         "b",       "\u0130"})
        QTest::addRow("%s", prefix) << QString::fromUtf8(prefix);
    // fromUtf8() would drop the U+FEFF.
    QTest::addRow("U+FEFF b") << QString(QChar(0xFEFF)) + QChar(u'b');
}

// From every row in turn, the row found is the first, wrapping around at the
// end, whose name starts with the prefix as Qt's comparison ignoring case
// says: in a loaded file (UTF-8, a line in Windows-1252, a cell opening with
// U+FEFF) and in the same rows as edited text.
void tst_RowTable::findPrefixAgreesWithQt()
{
    QFETCH(QString, prefix);
    const QByteArray file = "Annabel\tx\nanna\tANNA\nM\xC3\xBCller\nkelvin\n\xE2\x84\xAA"
                            "elvin\nStra\xC3\x9F"
                            "e\n\xC9milie\tWindows-1252\nZo\xC3\xAB\n\xF0\x9F\x98\x80X\n"
                            "\xEF\xBB\xBF"
                            "Bom\nistanbul\nAn\n";
    const RowTable loaded = RowTable::fromFileBytes(file, 4);
    QCOMPARE(loaded.cellText(6, 0), QString::fromUtf8("\u00C9milie"));
    QCOMPARE(loaded.cellText(9, 0), QString(QChar(0xFEFF)) + QStringLiteral("Bom"));
    RowTable edited(4);
    for (int r = 0; r < loaded.rowCount(); ++r)
        edited.appendRow(loaded.rowTexts(r));
    const int rows = loaded.rowCount();
    for (int from = 0; from < rows; ++from) {
        int expected = -1;
        for (int i = 0; i < rows && expected < 0; ++i) {
            const int r = (from + i) % rows;
            if (loaded.cellText(r, 0).startsWith(prefix, Qt::CaseInsensitive))
                expected = r;
        }
        const QByteArray where = "from row " + QByteArray::number(from);
        QVERIFY2(loaded.findPrefix(0, prefix, from) == expected, where.constData());
        QVERIFY2(edited.findPrefix(0, prefix, from) == expected, where.constData());
    }
    // Another column is searched as well; an empty table finds nothing.
    QCOMPARE(loaded.findPrefix(1, QStringLiteral("anna"), 0), 1);
    QCOMPARE(RowTable(4).findPrefix(0, prefix, 0), -1);
}

QTEST_GUILESS_MAIN(tst_RowTable)
#include "tst_rowtable.moc"
