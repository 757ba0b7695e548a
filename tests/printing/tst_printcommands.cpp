/*
 * Drives the print commands PrintTopicInformation, PrintSpecificTopicInformation and PrintHelpText
 * through a FakePrinterDialog, with the print clock reading m_now. init sets m_now to Asked and
 * cleanup clears the clock. Several tests move m_now to Answered while the dialog is open, to show
 * which of the two times the stamp takes. What reaches the page is read from the dialog's
 * PrintRecord, and FakeSeams collects messages and beeps.
 */
#include "core/RowTable.h"
#include "printing/PrintTimeStamp.h"
#include "printing/PrinterDialog.h"
#include "printing/Printing.h"

#include "FakePrinterDialog.h"
#include "FakeSeams.h"
#include "TestDataFolder.h"

#include <QTextDocument>
#include <QtTest>

using namespace tavix;

// The commands the windows call, with the dialog scripted: what reaches the
// page, when the stamp is taken, and that cancelling leaves no trace.
class tst_PrintCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cancelLeavesNoTrace_data();
    void cancelLeavesNoTrace();
    void catalogueStampedBeforeTheDialog();
    void recordsUseCaptionsAndTopic();
    void helpTakesTextAfterTheDialog();
    void defaultPageIsPrintableArea();

private:
    // Read each time the clock is called, so a change made while the dialog is open shows in any
    // later reading.
    QDateTime m_now;
};

namespace {

// Two different times, one before the dialog and one after it, so a stamp shows which moment it
// was taken at.
const QDateTime Asked(QDate(2024, 6, 1), QTime(9, 30));
const QDateTime Answered(QDate(2024, 6, 2), QTime(18, 45));

RowTable topicsTable(int count)
{
    // Five columns with the Topic's name first, the shape the catalogue prints.
    RowTable table(5);
    for (int i = 1; i <= count; ++i)
        table.appendRow(QStringList{"Topic " + QString::number(i), "a", "b", "c", "d"});
    return table;
}

} // namespace

void tst_PrintCommands::init()
{
    m_now = Asked;
    // The clock captures this, so cleanup must clear it before the test object could go.
    setPrintClock([this] { return m_now; });
}

void tst_PrintCommands::cleanup()
{
    setPrintClock({});
}

void tst_PrintCommands::cancelLeavesNoTrace_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("documentName"); // the job's, as a printer queue shows it
    // The number picks the command in the switch of the test; the name is what the dialog's open
    // must receive.
    QTest::newRow("catalogue") << 0 << "Tavix Topics";
    QTest::newRow("records") << 1 << "Doctors";
    QTest::newRow("help") << 2 << "Tavix Help";
}

void tst_PrintCommands::cancelLeavesNoTrace()
{
    QFETCH(int, command);
    QFETCH(QString, documentName);
    TestDataFolder folder;
    FakeSeams seams;
    FakePrinterDialog dialog;
    // With accept false, open returns no surface, as when the user cancels.
    dialog.accept = false;
    int helpAsked = 0;
    QTextDocument help("Some help");

    RowTable rows(4);
    rows.appendRow(QStringList{"Ann", "555", "Here", "Mon"});
    switch (command) {
    case 0:
        PrintTopicInformation(topicsTable(3));
        break;
    case 1:
        PrintSpecificTopicInformation(rows, "Doctors", {"A", "B", "C", "D"}, "C");
        break;
    default:
        // The callback counts calls, so the test can show the help text is never fetched after a
        // cancel.
        PrintHelpText([&] {
            ++helpAsked;
            return &help;
        });
    }

    QCOMPARE(dialog.opened, 1);
    QCOMPARE(dialog.documentNames, QStringList{documentName});
    QVERIFY2(dialog.record.draws.isEmpty() && dialog.record.blocks.isEmpty(),
             "nothing is drawn after a cancel");
    QCOMPARE(helpAsked, 0);
    // A cancel raises no message and no beep.
    QCOMPARE(seams.messages, QStringList());
    QCOMPARE(seams.beeps, 0);
    // Cancelling does not even make the data folder.
    QVERIFY2(!QFileInfo::exists(folder.dataPath()), "the data folder is not made");
}

void tst_PrintCommands::catalogueStampedBeforeTheDialog()
{
    TestDataFolder folder;
    FakePrinterDialog dialog;
    // whileOpen runs inside open, so anything read after the dialog sees Answered.
    dialog.whileOpen = [this] { m_now = Answered; };

    PrintTopicInformation(topicsTable(40));

    // RecordingSurface's destructor sets finished, so this shows the command let go of its
    // surface.
    QVERIFY2(dialog.record.finished, "the surface is released when the command ends");
    // With 31 rows to a page, 40 rows make page 1 full and 9 rows on page 2.
    QCOMPARE(dialog.record.pages, 2);
    const QString stamp = printTimeStamp(Asked);
    for (int page = 1; page <= 2; ++page) {
        const QList<DrawCall> calls = dialog.record.drawsOnPage(page);
        QVERIFY(calls.size() >= 2);
        // Every page ends with the stamp at (40, 720), and it shows Asked, the time from before
        // the dialog.
        QCOMPARE(calls.last(), (DrawCall{page, stamp, 40, 720, 500, 12, false}));
        QCOMPARE(calls[calls.size() - 2].text, "Page " + QString::number(page));
    }
    // Calls 0 to 5 are the page head, so call 6 is the first cell of the first row.
    QCOMPARE(dialog.record.draws[6].text, QString("Topic 1"));
    // Page 2 repeats the six-call head, and its first row is Topic 32.
    QCOMPARE(dialog.record.drawsOnPage(2)[6].text, QString("Topic 32"));
}

void tst_PrintCommands::recordsUseCaptionsAndTopic()
{
    TestDataFolder folder;
    FakePrinterDialog dialog;
    RowTable rows(4);
    // The 30-character third cell is the one printed apart, as the expected calls show.
    rows.appendRow(QStringList{"Dr Who", "555 0100", QString(30, u'x'), "Tue"});

    PrintSpecificTopicInformation(rows, "Doctors", {"Name", "Phone", "Address", "Hours"}, "Where");

    const QString stamp = printTimeStamp(Asked);
    // Only the title is size 16 and bold, and it carries the Topic's name; all else is size 8, in
    // columns 140 points apart from x 20. The third cell reads "See next line", and its text
    // follows at y 90 after the last argument as a caption, with a wrap width of 550.
    const QList<DrawCall> expected{{1, "Tavix - Doctors", 20, 30, 500, 16, true},
                                   {1, "Name", 20, 50, 500, 8, false},
                                   {1, "Phone", 160, 50, 500, 8, false},
                                   {1, "Address", 300, 50, 500, 8, false},
                                   {1, "Hours", 440, 50, 500, 8, false},
                                   {1, "Dr Who", 20, 70, 500, 8, false},
                                   {1, "555 0100", 160, 70, 500, 8, false},
                                   {1, "See next line", 300, 70, 500, 8, false},
                                   {1, "Tue", 440, 70, 500, 8, false},
                                   {1, "  Where:  " + QString(30, u'x'), 20, 90, 550, 8, false},
                                   {1, "Page 1", 40, 700, 500, 8, false},
                                   {1, stamp, 40, 720, 500, 8, false}};
    QCOMPARE(dialog.record.draws, expected);
}

void tst_PrintCommands::helpTakesTextAfterTheDialog()
{
    TestDataFolder folder;
    FakePrinterDialog dialog;
    dialog.whileOpen = [this] { m_now = Answered; };
    // Starting at -1 tells a callback never called from one called before any dialog.
    int dialogsBefore = -1;
    QTextDocument help("Tavix keeps tables.");

    PrintHelpText([&] {
        dialogsBefore = dialog.opened;
        return &help;
    });

    // The help text was fetched once, after the one dialog had opened.
    QCOMPARE(dialogsBefore, 1);
    const QSize page = defaultPageSetupSize();
    // The footer line h is 24 above the foot of the printable area, and the block ends 60 above h.
    const int h = page.height() - 24;
    QCOMPARE(dialog.record.styledTextWidth, page.width() - 72);
    QCOMPARE(dialog.record.blocks.size(), 1);
    QCOMPARE(dialog.record.blocks.first().text, QString("Tavix keeps tables.\n"));
    QCOMPARE(dialog.record.blocks.first().height, h - 60);
    const QString stamp = printTimeStamp(Asked);
    // The stamp still shows Asked, though m_now had moved to Answered while the dialog was up.
    QCOMPARE(dialog.record.draws, (QList<DrawCall>{{1, "page 1", 40, h, 0, 12, false},
                                                   {1, stamp, 100, h, 0, 12, false}}));
}

void tst_PrintCommands::defaultPageIsPrintableArea()
{
    // The size depends on the printer system's default paper, so either of two sizes is accepted.
    const QSize page = defaultPageSetupSize();
    // A4 or Letter, whichever the printer system defaults to, standing up,
    // less Qt's default margins of 10 points on each side.
    QVERIFY2(page == QSize(575, 822) || page == QSize(592, 772),
             qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
}

QTEST_MAIN(tst_PrintCommands)
#include "tst_printcommands.moc"
