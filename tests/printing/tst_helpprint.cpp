/*
 * Checks printHelpDocument on a RecordingSurface, where styled text is laid out in points and
 * drawn in blocks at (36, 36), one per page, each page ending with a page number and stamp. The
 * cases cover an empty text, one page, three pages, a line taller than its block, and that the
 * caller's document keeps its width, margin and text. numberedLines builds a document whose lines
 * are known, numberedText gives the text a block should report for a run of them, and
 * linesPerBlock works out how many lines fit on a full page.
 */
#include "printing/PrintLayout.h"

#include "RecordingSurface.h"
#include "TestDataFolder.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <cmath>

using namespace tavix;

class tst_HelpPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyTextPrintsOnlyTheFooter();
    void onePage();
    void threePages();
    void lineTallerThanABlockStillEnds();
    void helpDocumentLeftAsItWas();

private:
    QFont m_font;
};

namespace {

const QString Stamp = "08:00, 2025-01-02";
// The printable area of A4 with Qt's default margins.
const QSize A4(575, 822); // W = 539, H = 798: blocks 738 high, footers at 782 and 798

// One short paragraph per line, so each line of the print-out is known.
std::unique_ptr<QTextDocument> numberedLines(const QFont &font, int count)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    QTextCursor cursor(document.get());
    for (int i = 1; i <= count; ++i) {
        // A block is inserted only between lines, so there is no empty paragraph at the end; a
        // count of 0 leaves the document empty.
        if (i > 1)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0')));
    }
    return document;
}

QString numberedText(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += QStringLiteral("Line %1\n").arg(i, 3, 10, QLatin1Char('0'));
    return text;
}

QList<DrawCall> footer(int page, int y)
{
    // Unlike the catalogue, the help footer has a wrap width of 0, a lower-case "page" and the
    // stamp at x 100.
    return {{page, "page " + QString::number(page), 40, y, 0, 12, false},
            {page, Stamp, 100, y, 0, 12, false}};
}

// Lines of the font, each as high as the font, fill a block of this height.
int linesPerBlock(const QFont &font, int height)
{
    // The same 72 dots per inch as RecordingSurface, so the line height comes out in the points
    // the layout uses.
    QImage device(8, 8, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(72 / 0.0254));
    device.setDotsPerMeterY(qRound(72 / 0.0254));
    // Only whole lines count: a line height of 14 points would give floor(738 / 14) = 52.
    return int(std::floor(height / QFontMetricsF(font, &device).height()));
}

} // namespace

void tst_HelpPrint::initTestCase()
{
    // One named font at 12 points keeps the line height, and with it every page break, the same
    // from run to run.
    m_font = QFont("DejaVu Sans");
    m_font.setPointSize(12);
}

void tst_HelpPrint::emptyTextPrintsOnlyTheFooter()
{
    TestDataFolder folder;
    const QTextDocument empty;
    PrintRecord record;
    RecordingSurface surface(record);
    printHelpDocument(surface, empty, A4, Stamp);

    // Nothing at all is drawn for the text, yet the footer still goes at the last page's height of
    // 798.
    QVERIFY2(record.blocks.isEmpty(), "an empty text draws no block");
    QCOMPARE(record.pages, 1);
    QCOMPARE(record.draws, footer(1, 798));
}

void tst_HelpPrint::onePage()
{
    TestDataFolder folder;
    const auto text = numberedLines(m_font, 10);
    PrintRecord record;
    RecordingSurface surface(record);
    printHelpDocument(surface, *text, A4, Stamp);

    // The text is laid out 36 points in from each side: 575 - 72 = 503.
    QCOMPARE(record.styledTextWidth, 575 - 72);
    QCOMPARE(record.blocks.size(), 1);
    const BlockCall &block = record.blocks.first();
    QCOMPARE(block.page, 1);
    QCOMPARE(QList<int>({block.x, block.y, block.height}), QList<int>({36, 36, 738}));
    QCOMPARE(block.text, numberedText(1, 10));
    QCOMPARE(record.pages, 1);
    QCOMPARE(record.draws, footer(1, 798));
}

void tst_HelpPrint::threePages()
{
    TestDataFolder folder;
    // The range check stops the page-break checks below from running on absurd font metrics.
    const int perPage = linesPerBlock(m_font, 738);
    QVERIFY2(perPage > 20 && perPage < 80, qPrintable(QString::number(perPage)));
    // Two full pages and five lines left over for a third.
    const int lines = 2 * perPage + 5;
    const auto text = numberedLines(m_font, lines);

    PrintRecord record;
    RecordingSurface surface(record);
    printHelpDocument(surface, *text, A4, Stamp);

    QCOMPARE(record.pages, 3);
    QCOMPARE(record.blocks.size(), 3);
    // Each entry is the first line of a block, and the last is one past the end. With 50 lines a
    // page the blocks would hold 1–50, 51–100 and 101–105.
    const int firstLine[] = {1, perPage + 1, 2 * perPage + 1, lines + 1};
    for (int i = 0; i < 3; ++i) {
        const BlockCall &block = record.blocks[i];
        QCOMPARE(block.page, i + 1);
        QCOMPARE(QList<int>({block.x, block.y, block.height}), QList<int>({36, 36, 738}));
        // Full pages hold as many whole lines as fit; nothing is lost or repeated.
        QCOMPARE(block.text, numberedText(firstLine[i], firstLine[i + 1] - 1));
    }
    // Pages followed by another get their footer at 782; only the last has it at 798.
    QCOMPARE(record.draws, footer(1, 782) + footer(2, 782) + footer(3, 798));
}

void tst_HelpPrint::lineTallerThanABlockStillEnds()
{
    TestDataFolder folder;
    QFont huge = m_font;
    huge.setPointSize(60);
    const auto text = numberedLines(huge, 2);
    PrintRecord record;
    RecordingSurface surface(record);
    // A block of 40 points cannot hold one line of 60 points: each line is
    // cut in two pieces on two pages, rather than skipped or retried forever.
    printHelpDocument(surface, *text, QSize(500, 124), Stamp);

    // Two lines, each split over two pages, make four pages of one block each.
    QCOMPARE(record.pages, 4);
    QString printed;
    for (const BlockCall &block : std::as_const(record.blocks)) {
        QCOMPARE(block.height, 40);
        printed += block.text;
    }
    QCOMPARE(record.blocks.size(), 4);
    // Joined together, the pieces give each line exactly once.
    QCOMPARE(printed, numberedText(1, 2));
}

void tst_HelpPrint::helpDocumentLeftAsItWas()
{
    TestDataFolder folder;
    const auto text = numberedLines(m_font, 3);
    // A width other than the 503 used for printing, so the check below shows the print layout does
    // not stay on the document.
    text->setTextWidth(321);
    const qreal margin = text->documentMargin();
    PrintRecord record;
    RecordingSurface surface(record);
    printHelpDocument(surface, *text, A4, Stamp);

    QCOMPARE(text->textWidth(), 321.0);
    QCOMPARE(text->documentMargin(), margin);
    // toPlainText joins paragraphs with "\n" and adds none at the end.
    QCOMPARE(text->toPlainText(), QString("Line 001\nLine 002\nLine 003"));
}

QTEST_MAIN(tst_HelpPrint)
#include "tst_helpprint.moc"
