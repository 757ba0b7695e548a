/*
 * Checks real printing by running each print-out twice. The first run goes on a RecordingSurface,
 * giving a PrintRecord of draw calls and a page count. The second goes through a QPrinter into a
 * PDF, whose words and page sizes readPdfText reads back. comparePlacement matches every recorded
 * call to PDF words by text, position and box height, using the descent share that initTestCase
 * measures after fixing the application font, so initTestCase must run first. Further tests check
 * wrapping, help pages and footers against fixed margins, the help command through a PDF-writing
 * dialog, and that a chosen page range prints only those pages.
 */
#include "core/RowTable.h"
#include "printing/PrintLayout.h"
#include "printing/PrinterDialog.h"
#include "printing/PrinterSurface.h"
#include "printing/Printing.h"

#include "PdfWords.h"
#include "RecordingSurface.h"
#include "TestDataFolder.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

using namespace tavix;

// Real printing: the same print-out drawn on a recording surface and through a
// QPrinter into a PDF, whose words must stand where the recording put them.
// Set TAVIX_PDF_DIR to keep the PDFs for a look.
class tst_PrintPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogue_data();
    void catalogue();
    void recordsWithContinuation();
    void wrapping();
    void helpPages();
    void helpCommandFollowsThePrintableArea();
    void pageRangeChosen();

private:
    using PrintOut = std::function<void(PrintSurface &)>;
    // Prints to a PDF in the temporary folder and reads its words back.
    PdfText printToPdf(const QString &name, const PrintOut &printOut, int resolution = 1200,
                       const std::function<void(QPrinter &)> &setUp = {});
    void comparePlacement(const PdfText &pdf, const PrintRecord &record);

    // Holds every PDF the tests write; QTemporaryDir removes it with its files when the test
    // object goes.
    QTemporaryDir m_dir;
    double m_descentShare = 0; // of a text box's height, below the baseline
};

namespace {

// Passed as the print-out's stamp so that footers do not depend on the clock; helpPages looks for
// its first word, "9:41", in each footer.
const QString Stamp = "9:41 AM, 1/2/25";

// Runs the print-out on a RecordingSurface, which fills result with the draw calls and page count
// that the PDF is compared with.
PrintRecord record(const std::function<void(PrintSurface &)> &printOut)
{
    PrintRecord result;
    RecordingSurface surface(result);
    printOut(surface);
    return result;
}

// The document has a bold blue 14-point heading "Using Tavix", then one 12-point block per line,
// numbered with three zero-padded digits; tests count these numbers to prove no line is lost or
// repeated across pages.
std::unique_ptr<QTextDocument> helpText(int lines)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setForeground(Qt::blue);
    heading.setFontPointSize(14);
    cursor.insertText("Using Tavix", heading);
    QTextCharFormat plain;
    plain.setFontPointSize(12);
    for (int i = 1; i <= lines; ++i) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Line %1 ").arg(i, 3, 10, QLatin1Char('0')), plain);
        if (i == 2) {
            QTextCharFormat red = plain;
            red.setForeground(Qt::red);
            cursor.insertText("is red", red);
        }
    }
    return document;
}

// The print dialog answered with a printer that writes a PDF, as a user
// printing to a file would.
class PdfPrinterDialog final : public PrinterDialog
{
public:
    // The seam answers with this dialog only while the object lives, as the destructor clears it
    // again; keep it in scope around the print call.
    explicit PdfPrinterDialog(const QString &path) : m_path(path) { seams::setPrinterDialog(this); }
    ~PdfPrinterDialog() override { seams::setPrinterDialog(nullptr); }

    std::unique_ptr<PrintSurface> open(const QString &documentName) override
    {
        // No page size is set, so the sheet comes from QPrinter's default setup, which is why
        // helpCommandFollowsThePrintableArea accepts A4 or Letter.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(documentName);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_path);
        return std::make_unique<PrinterSurface>(std::move(printer));
    }

private:
    QString m_path;
};

} // namespace

void tst_PrintPdf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The surface's default face is the application's: fix it so that the
    // metrics below hold.
    QFont face("DejaVu Sans");
    QGuiApplication::setFont(face);
    // Fails early if another face was substituted, since the descent share measured next would not
    // fit the printed text.
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QString("DejaVu Sans"));
    const QFontMetricsF metrics(face);
    // For instance, ascent 9.3 and descent 2.4 give 2.4 / 11.7, about 0.21, of a word's box below
    // its baseline.
    m_descentShare = metrics.descent() / (metrics.ascent() + metrics.descent());
}

PdfText tst_PrintPdf::printToPdf(const QString &name, const PrintOut &printOut, int resolution,
                                 const std::function<void(QPrinter &)> &setUp)
{
    const QString path = m_dir.filePath(name);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    // catalogue varies the resolution to show that placement in points does not depend on it.
    printer->setResolution(resolution);
    // setUp runs after the defaults so it can change them, as pageRangeChosen does with setFromTo.
    if (setUp)
        setUp(*printer);
    {
        // The inner block destroys the surface, which was handed the printer, before the file is
        // copied or read.
        PrinterSurface surface(std::move(printer));
        // If printing cannot start, an empty PdfText comes back, and the callers' page-count
        // checks then fail.
        if (!surface.isActive())
            return {};
        printOut(surface);
    }
    const QString keep = qEnvironmentVariable("TAVIX_PDF_DIR");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite, so an older copy of the same name is removed first.
        QFile::remove(keep + u'/' + name);
        QFile::copy(path, keep + u'/' + name);
    }
    return readPdfText(path);
}

// Every drawn text must be on its page: its first word's box starting at x,
// its baseline inside the box where the face puts it, the box as high as the
// size asks, the further words following on the same line; and no other words.
void tst_PrintPdf::comparePlacement(const PdfText &pdf, const PrintRecord &record)
{
    // The page counts must agree before words are matched page by page.
    QCOMPARE(pdf.pageSizes.size(), record.pages);
    for (int page = 1; page <= record.pages; ++page) {
        const QList<PdfWord> words = pdf.wordsOnPage(page);
        // Marks PDF words already matched, so that no word serves two calls and the unmatched ones
        // can be reported as stray at the end.
        QList<bool> used(words.size(), false);
        for (const DrawCall &call : record.drawsOnPage(page)) {
            // Calls whose text is empty or all blanks draw no word and are skipped.
            const QStringList tokens = call.text.split(u' ', Qt::SkipEmptyParts);
            if (tokens.isEmpty())
                continue;
            const QString what = QStringLiteral("\"%1\" at (%2, %3) on page %4")
                                     .arg(call.text)
                                     .arg(call.x)
                                     .arg(call.y)
                                     .arg(page);
            // Leading blanks move the first word right by a blank's width each.
            const qsizetype blanks = call.text.indexOf(tokens[0]);
            // A blank may be between 0.25 and 0.4 of the size wide, with a point of slack. For "
            // Address:  Behind…" at x 20 in size 8, the first word's left edge must lie between 20
            // + 2·0.25·8 − 1 = 23 and 20 + 2·0.4·8 + 1 = 27.4.
            const double xFrom = call.x + blanks * 0.25 * call.size - 1;
            const double xTo = call.x + blanks * 0.4 * call.size + 1;
            qsizetype at = -1;
            // Takes the first unused word with the token's text whose box starts inside that
            // window and spans the call's y.
            for (qsizetype i = 0; i < words.size() && at < 0; ++i) {
                const PdfWord &w = words[i];
                if (!used[i] && w.text == tokens[0] && xFrom <= w.xMin && w.xMin <= xTo &&
                    w.yMin <= call.y && call.y <= w.yMax)
                    at = i;
            }
            QVERIFY2(at >= 0, qPrintable("not found: " + what));
            const PdfWord first = words[at];
            const double height = first.yMax - first.yMin;
            // A box from 90 to 100 with a share of 0.2 gives a baseline at 98, which must lie
            // within 1 of the call's y.
            const double baseline = first.yMax - height * m_descentShare;
            QVERIFY2(qAbs(baseline - call.y) <= 1,
                     qPrintable(QStringLiteral("baseline %1: ").arg(baseline) + what));
            QVERIFY2(height > 1.0 * call.size && height < 1.3 * call.size,
                     qPrintable(QStringLiteral("box %1 high: ").arg(height) + what));
            used[at] = true;
            double right = first.xMax;
            // Each further token must sit on the first word's line, its yMax within 0.5, and start
            // right of the previous word by less than one point size, so one blank's gap fits but
            // a word further along the line does not.
            for (qsizetype t = 1; t < tokens.size(); ++t) {
                qsizetype next = -1;
                for (qsizetype i = 0; i < words.size() && next < 0; ++i) {
                    const PdfWord &w = words[i];
                    if (!used[i] && w.text == tokens[t] && qAbs(w.yMax - first.yMax) < 0.5 &&
                        w.xMin > right && w.xMin - right < call.size)
                        next = i;
                }
                QVERIFY2(next >= 0, qPrintable("word \"" + tokens[t] + "\" missing: " + what));
                used[next] = true;
                right = words[next].xMax;
            }
        }
        // A word that no call claimed is text in the PDF that the recording never drew.
        for (qsizetype i = 0; i < words.size(); ++i)
            QVERIFY2(used[i], qPrintable("stray word \"" + words[i].text + "\" on page " +
                                         QString::number(page)));
    }
}

void tst_PrintPdf::catalogue_data()
{
    // Each row runs catalogue once at that resolution.
    QTest::addColumn<int>("resolution");
    QTest::newRow("72 dpi") << 72;
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("1200 dpi") << 1200;
}

void tst_PrintPdf::catalogue()
{
    QFETCH(int, resolution);
    TestDataFolder folder;
    // 32 topics with an empty fourth column, which the recording must spread over 2 pages.
    RowTable topics(5);
    for (int i = 1; i <= 32; ++i) {
        const QString n = QString::number(i);
        topics.appendRow(QStringList{"Topic" + n, "Name", "Phone no", "", "Notes " + n});
    }
    const PrintOut printOut = [&](PrintSurface &s) { printTopicCatalogue(s, topics, Stamp); };

    const PdfText pdf =
        printToPdf(QStringLiteral("catalogue-%1.pdf").arg(resolution), printOut, resolution);
    const PrintRecord expected = record(printOut);
    QCOMPARE(expected.pages, 2);
    comparePlacement(pdf, expected);
    // A4: 595.3 by 841.9 points, which pdftotext rounds.
    QVERIFY2(qAbs(pdf.pageSizes.first().width() - 595.3) < 1 &&
                 qAbs(pdf.pageSizes.first().height() - 841.9) < 1,
             "an A4 page");
}

void tst_PrintPdf::recordsWithContinuation()
{
    TestDataFolder folder;
    RowTable rows(4);
    for (int i = 1; i <= 30; ++i)
        rows.appendRow(QStringList{"Doctor " + QString::number(i), "555 0100", "Main St", "Mon"});
    // A third cell too long for its column, placed so that its continuation line falls at the foot
    // of page 1.
    rows.appendRow(
        QStringList{"Dr Long", "555 0199", "Behind the old station, second floor", "Fri"});
    rows.appendRow(QStringList{"Dr Last", "555 0200", "Corner", "Sat"});
    const PrintOut printOut = [&](PrintSurface &s) {
        printTopicRecords(s, rows, "Doctors", {"Name", "Phone", "Address", "Hours"}, "Address",
                          Stamp);
    };

    const PdfText pdf = printToPdf("records.pdf", printOut);
    const PrintRecord expected = record(printOut);
    // The continuation line sits at 690 on page 1, the last row on page 2.
    QVERIFY(expected.draws.contains(
        DrawCall{1, "  Address:  Behind the old station, second floor", 20, 690, 550, 8, false}));
    QCOMPARE(expected.pages, 2);
    comparePlacement(pdf, expected);
}

void tst_PrintPdf::wrapping()
{
    TestDataFolder folder;
    const QString sentence = "one two three four five six seven eight nine ten eleven twelve";
    // The sentence is drawn wrapped at 150 points from x 50 at y 100, then again with a width of
    // 0.
    const PdfText pdf = printToPdf("wrapping.pdf", [&](PrintSurface &s) {
        s.DrawString(sentence, 50, 100, 150);
        s.DrawString(sentence, 50, 300, 0);
    });

    const QStringList tokens = sentence.split(u' ');
    // Each of the 12 tokens becomes one word per draw; the checks below rely on the words coming
    // in drawing order, the first call's 12 before the second's.
    QCOMPARE(pdf.words.size(), 2 * tokens.size());
    QList<double> wrappedLines;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const PdfWord &w = pdf.words[i];
        QCOMPARE(w.text, tokens[i]);
        QVERIFY2(w.xMax <= 50 + 150 + 0.5, qPrintable(w.text + " beyond the wrap width"));
        // A word whose left edge is within a point of x 50 starts a wrapped line.
        if (w.xMin < 51)
            wrappedLines.append(w.yMax);
    }
    // Several lines, each starting again at x, going down one line height each.
    QVERIFY2(wrappedLines.size() >= 3, "the sentence wraps");
    QVERIFY2(qAbs(pdf.words.first().yMin - (100 - 12 * (1 - m_descentShare) * 1.164)) < 2,
             "first baseline at y");
    for (qsizetype i = 1; i < wrappedLines.size(); ++i) {
        const double step = wrappedLines[i] - wrappedLines[i - 1];
        QVERIFY2(step > 12 && step < 16, qPrintable(QStringLiteral("line step %1").arg(step)));
    }
    // Without a wrap width, one line.
    for (qsizetype i = tokens.size(); i < pdf.words.size(); ++i)
        QCOMPARE(pdf.words[i].yMax, pdf.words[tokens.size()].yMax);
    // The unwrapped line runs past 200, the first draw's right edge.
    QVERIFY(pdf.words.last().xMax > 50 + 150);
}

void tst_PrintPdf::helpPages()
{
    TestDataFolder folder;
    // These numbers follow the rule the command test derives: 822 − 24 − 24 = 774, the last footer
    // at 822 − 24 = 798, and earlier footers 16 higher at 782.
    const QSize a4(575, 822); // blocks 36 to 774, footers at 782 and, last, 798
    const auto text = helpText(120);
    const PrintOut printOut = [&](PrintSurface &s) { printHelpDocument(s, *text, a4, Stamp); };

    const PdfText pdf = printToPdf("help.pdf", printOut);
    QCOMPARE(pdf.pageSizes.size(), 3);

    int nextLine = 1;
    for (int page = 1; page <= 3; ++page) {
        const int footerY = page < 3 ? 782 : 798;
        bool pageWord = false;
        bool stampWord = false;
        bool firstOnPage = true;
        for (const PdfWord &w : pdf.wordsOnPage(page)) {
            // Words lower than the block's bottom plus 2 are footer words. Each must span its
            // footer's y, and each footer must hold "page" at x 40 and "9:41" at x 100.
            if (w.yMax > 774 + 2) {
                QVERIFY2(w.yMin <= footerY && footerY <= w.yMax,
                         qPrintable(QStringLiteral("footer \"%1\" not at %2 on page %3")
                                        .arg(w.text)
                                        .arg(footerY)
                                        .arg(page)));
                pageWord |= w.text == "page" && qAbs(w.xMin - 40) <= 1;
                stampWord |= w.text == "9:41" && qAbs(w.xMin - 100) <= 1;
                continue;
            }
            QVERIFY2(w.yMin >= 36 - 1 && w.yMax <= 774 + 1,
                     qPrintable("outside the block: " + w.text));
            // Each page's first word must stand at the block's top-left corner.
            if (firstOnPage) {
                QVERIFY2(qAbs(w.xMin - 36) <= 1 && w.yMin < 40,
                         qPrintable("a page's text starts at (36, 36): " + w.text));
                firstOnPage = false;
            }
            if (w.text == "Line") {
                QVERIFY2(qAbs(w.xMin - 36) <= 1, "lines start at the left margin");
                continue;
            }
            bool isNumber = false;
            const int number = w.text.toInt(&isNumber);
            // Number words must run 1, 2, 3 and on across all pages, with no gap or repeat; the
            // heading and "is red" are not numbers and are passed over.
            if (isNumber) {
                QCOMPARE(number, nextLine);
                ++nextLine;
            }
        }
        QVERIFY2(pageWord && stampWord, qPrintable(QStringLiteral("footer of page %1").arg(page)));
    }
    // 120 lines leave the counter at 121.
    QCOMPARE(nextLine, 121);
    QCOMPARE(pdf.words.first().text, QString("Using"));
}

// The whole command: the default page setup's printable area, not the whole
// sheet, sets the text width, the blocks' height and where the footers stand.
void tst_PrintPdf::helpCommandFollowsThePrintableArea()
{
    TestDataFolder folder;
    const auto text = helpText(120);
    QTextCursor cursor(text.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    QStringList words;
    // Words w001 to w150 in one paragraph, long enough to fill whole lines so that the widest line
    // shows the text width.
    for (int i = 1; i <= 150; ++i)
        words.append(QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0')));
    cursor.insertText(words.join(u' '));

    const QString path = m_dir.filePath("help-command.pdf");
    {
        PdfPrinterDialog dialog(path);
        // The inner block removes the dialog again once the help command has printed.
        PrintHelpText([&] { return text.get(); });
    }
    const PdfText pdf = readPdfText(path);
    QVERIFY2(!pdf.pageSizes.isEmpty(), "the command printed");

    // Paper by its size as pdftotext rounds it, and its printable area with
    // Qt's default margins.
    const QSizeF paper = pdf.pageSizes.first();
    QSize printable;
    if (qAbs(paper.width() - 595.3) < 1 && qAbs(paper.height() - 841.9) < 1)
        printable = QSize(575, 822);
    else if (qAbs(paper.width() - 612) < 1 && qAbs(paper.height() - 792) < 1)
        printable = QSize(592, 772);
    QVERIFY2(printable.isValid(), "A4 or Letter");
    // For A4 this gives a right edge of 575 − 36 = 539, a bottom of 822 − 48 = 774, a last footer
    // at 798 and earlier footers at 782.
    const int right = printable.width() - 36;        // the block's right edge
    const int bottom = printable.height() - 24 - 24; // the block's lower edge
    const int lastFooter = printable.height() - 24;

    const int pages = int(pdf.pageSizes.size());
    QVERIFY2(pages >= 2, "the text flows over pages");
    double widest = 0;
    for (int page = 1; page <= pages; ++page) {
        const int footerY = page < pages ? lastFooter - 16 : lastFooter;
        bool footer = false;
        for (const PdfWord &w : pdf.wordsOnPage(page)) {
            if (w.yMax > bottom + 1) {
                QVERIFY2(w.yMin <= footerY && footerY <= w.yMax,
                         qPrintable(QStringLiteral("footer \"%1\" at %2..%3, not at %4, page %5")
                                        .arg(w.text)
                                        .arg(w.yMin)
                                        .arg(w.yMax)
                                        .arg(footerY)
                                        .arg(page)));
                footer |= w.text == "page" && qAbs(w.xMin - 40) <= 1;
                continue;
            }
            QVERIFY2(w.yMin >= 36 - 1,
                     qPrintable(
                         QStringLiteral("\"%1\" above the block, page %2").arg(w.text).arg(page)));
            QVERIFY2(w.xMin >= 36 - 1 && w.xMax <= right + 1,
                     qPrintable(QStringLiteral("\"%1\" ends at %2, beyond %3")
                                    .arg(w.text)
                                    .arg(w.xMax)
                                    .arg(right)));
            widest = qMax(widest, w.xMax);
        }
        QVERIFY2(footer, qPrintable(QStringLiteral("footer of page %1").arg(page)));
    }
    // The long paragraph fills the lines out to nearly the whole width.
    QVERIFY2(widest > right - 40, qPrintable(QStringLiteral("widest line ends at %1").arg(widest)));
}

void tst_PrintPdf::pageRangeChosen()
{
    TestDataFolder folder;
    RowTable topics(5);
    // The check below expects Topic32 to Topic62 on the catalogue's second page.
    for (int i = 1; i <= 62; ++i)
        topics.appendRow(QStringList{"Topic" + QString::number(i), "", "", "", ""});
    const PdfText catalogue = printToPdf(
        "range-catalogue.pdf", [&](PrintSurface &s) { printTopicCatalogue(s, topics, Stamp); },
        1200, [](QPrinter &printer) { printer.setFromTo(2, 2); });
    QCOMPARE(catalogue.pageSizes.size(), 1);
    QStringList texts;
    for (const PdfWord &w : catalogue.words)
        texts.append(w.text);
    QVERIFY2(texts.contains("Topic32") && texts.contains("Topic62") && !texts.contains("Topic31") &&
                 !texts.contains("Topic63"),
             qPrintable("page 2 alone: " + texts.join(u' ')));
    // The kept page still bears its own number: the word after "Page" is 2.
    QCOMPARE(texts.value(texts.indexOf("Page") + 1), QString("2"));

    // Help pages 2 and 3 hold the text they hold in a full print-out.
    const auto text = helpText(120);
    const PrintOut printHelp = [&](PrintSurface &s) {
        // With this page size the full help print-out must take three pages.
        printHelpDocument(s, *text, QSize(595, 842), Stamp);
    };
    const PdfText full = printToPdf("range-help-full.pdf", printHelp);
    const PdfText help = printToPdf("range-help.pdf", printHelp, 1200,
                                    [](QPrinter &printer) { printer.setFromTo(2, 3); });
    QCOMPARE(help.pageSizes.size(), 2);
    QCOMPARE(full.pageSizes.size(), 3);
    // Page p of the full print-out must match page p − 1 of the ranged one word for word.
    for (int page = 2; page <= 3; ++page) {
        QStringList printed;
        QStringList expected;
        for (const PdfWord &w : help.wordsOnPage(page - 1))
            printed.append(w.text);
        for (const PdfWord &w : full.wordsOnPage(page))
            expected.append(w.text);
        QCOMPARE(printed, expected);
    }
}

QTEST_MAIN(tst_PrintPdf)
#include "tst_printpdf.moc"
