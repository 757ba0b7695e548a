#include "core/RowTable.h"
#include "printing/PrinterDialog.h"
#include "printing/Printing.h"

#include "FakeSeams.h"
#include "PdfWords.h"
#include "TestDataFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace tavix;

// The platform's own print dialog, answered the way a user would: printing to
// a PDF file, or cancelling.
class tst_PrintDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cancelPrintsNothing_data();
    void cancelPrintsNothing();
    void printToPdfFile();
    void helpToPdfFile();
    void proposesTheDocumentsPdf_data();
    void proposesTheDocumentsPdf();
    void proposalWithoutDocumentsFolder();

private:
    // Once the print dialog is up, points it at a PDF file and lets answer
    // close it. Returns a flag that says whether the dialog was seen.
    std::shared_ptr<bool> whenDialogOpens(const QString &pdfPath,
                                          std::function<void(QPrintDialog *)> answer);
};

namespace {

// Points the user's documents folder at the folder, as the desktop's
// user-dirs.dirs in the preferences folder does.
void setDocumentsFolder(const TestDataFolder &folder, const QString &documents)
{
    QFile dirs(folder.configPath() + "/user-dirs.dirs");
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n");
}

// The Title entry of a PDF's document information, as pdfinfo reads it.
QString pdfTitle(const QString &path)
{
    QProcess process;
    process.start("pdfinfo", {path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "(pdfinfo failed)";
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Title:"))
            return line.mid(6).trimmed();
    }
    return "(no title)";
}

} // namespace

std::shared_ptr<bool> tst_PrintDialog::whenDialogOpens(const QString &pdfPath,
                                                       std::function<void(QPrintDialog *)> answer)
{
    auto seen = std::make_shared<bool>(false);
    auto *timer = new QTimer(this);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [=] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        auto *printers = dialog->findChild<QComboBox *>("printers");
        auto *fileName = dialog->findChild<QLineEdit *>("filename");
        if (printers && fileName) {
            const int pdf = printers->findText("PDF", Qt::MatchContains);
            if (pdf >= 0)
                printers->setCurrentIndex(pdf);
            fileName->setText(pdfPath);
        }
        answer(dialog);
    });
    timer->start();
    return seen;
}

void tst_PrintDialog::initTestCase()
{
    QApplication::setFont(QFont("DejaVu Sans"));
}

void tst_PrintDialog::cancelPrintsNothing_data()
{
    QTest::addColumn<bool>("help");
    QTest::newRow("catalogue") << false;
    QTest::newRow("help") << true;
}

void tst_PrintDialog::cancelPrintsNothing()
{
    QFETCH(bool, help);
    TestDataFolder folder;
    FakeSeams seams;
    tavix::seams::setPrinterDialog(nullptr); // this test drives the real dialog
    const QString pdfPath = folder.configPath() + "/cancelled.pdf";
    const auto seen = whenDialogOpens(pdfPath, [](QPrintDialog *dialog) { dialog->reject(); });

    int helpAsked = 0;
    if (help) {
        PrintHelpText([&]() -> QTextDocument * {
            ++helpAsked;
            return nullptr;
        });
    } else {
        RowTable topics(5);
        topics.appendRow(QStringList{"Doctors", "Name", "Phone", "", ""});
        PrintTopicInformation(topics);
    }

    QVERIFY2(*seen, "the print dialog was shown");
    QVERIFY2(!QFile::exists(pdfPath), "a cancelled print writes no file");
    QCOMPARE(helpAsked, 0);
    QCOMPARE(seams.messages, QStringList());
}

void tst_PrintDialog::printToPdfFile()
{
    TestDataFolder folder;
    FakeSeams seams;
    tavix::seams::setPrinterDialog(nullptr); // this test drives the real dialog
    const QString pdfPath = folder.configPath() + "/doctors.pdf";
    const auto seen = whenDialogOpens(pdfPath, [](QPrintDialog *dialog) {
        // The user asks for page 2 alone.
        auto *range = dialog->findChild<QRadioButton *>("printRange");
        auto *from = dialog->findChild<QSpinBox *>("from");
        auto *to = dialog->findChild<QSpinBox *>("to");
        if (range && from && to) {
            range->setChecked(true);
            to->setValue(2);
            from->setValue(2);
        }
        dialog->accept();
    });

    RowTable rows(4);
    for (int i = 1; i <= 40; ++i)
        rows.appendRow(QStringList{"Doctor " + QString::number(i), "555 0100", "Main St", "Mon"});
    PrintSpecificTopicInformation(rows, "Doctors", {"Name", "Phone", "Address", "Hours"},
                                  "Address");

    QVERIFY2(*seen, "the print dialog was shown");
    QCOMPARE(seams.messages, QStringList());
    const PdfText pdf = readPdfText(pdfPath);
    QCOMPARE(pdf.pageSizes.size(), 1);
    const QList<PdfWord> &words = pdf.words;
    QVERIFY(words.size() > 10);
    // A later page's title: the Topic alone, at (20, 30).
    QCOMPARE(words[0].text, QString("Doctors"));
    QVERIFY2(qAbs(words[0].xMin - 20) <= 1 && words[0].yMin < 30 && 30 < words[0].yMax,
             "the title stands at (20, 30)");
    QCOMPARE(words[5].text + ' ' + words[6].text, QString("Doctor 32"));
    const auto footer =
        std::find_if(words.begin(), words.end(), [](const PdfWord &w) { return w.text == "Page"; });
    QVERIFY2(footer != words.end() && footer + 1 != words.end() && footer[1].text == "2",
             "the footer numbers the page as in the whole print-out");
}

void tst_PrintDialog::helpToPdfFile()
{
    TestDataFolder folder;
    FakeSeams seams;
    tavix::seams::setPrinterDialog(nullptr); // this test drives the real dialog
    const QString pdfPath = folder.configPath() + "/help.pdf";
    const auto seen = whenDialogOpens(pdfPath, [](QPrintDialog *dialog) { dialog->accept(); });

    QTextDocument help;
    help.setHtml("<h2 style='color:blue'>Tavix</h2><p>Keeps <span style='color:red'>simple</span>"
                 " tables.</p>");
    bool dialogGoneFirst = false;
    PrintHelpText([&] {
        dialogGoneFirst = QApplication::activeModalWidget() == nullptr;
        return &help;
    });

    QVERIFY2(*seen, "the print dialog was shown");
    QVERIFY2(dialogGoneFirst, "the help text is asked for once the dialog is closed");
    const PdfText pdf = readPdfText(pdfPath);
    QCOMPARE(pdf.pageSizes.size(), 1);
    QStringList texts;
    for (const PdfWord &w : pdf.words)
        texts.append(w.text);
    QCOMPARE(texts.mid(0, 4), QStringList({"Tavix", "Keeps", "simple", "tables."}));
    QCOMPARE(texts[4], QString("page"));
    // A one-page text has its footer at H, 24 points above the foot of the
    // printable area (the sheet less Qt's default margins of 10 points).
    const double footerBaseline = pdf.pageSizes[0].height() - 20 - 24;
    QVERIFY2(qAbs(pdf.words[4].xMin - 40) <= 1 && pdf.words[4].yMin < footerBaseline &&
                 footerBaseline < pdf.words[4].yMax,
             "footer at (40, H)");
}

void tst_PrintDialog::proposesTheDocumentsPdf_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("catalogue") << 0 << "Tavix Topics";
    QTest::newRow("a Topic's rows") << 1 << "Doctors";
    // Qt would take what follows a full stop for an extension and drop it.
    QTest::newRow("a Topic with a full stop") << 1 << "St. Mary's";
    QTest::newRow("help") << 2 << "Tavix Help";
}

// The user accepts the dialog as it comes, with "Print to File (PDF)" chosen:
// the file is the one proposed, named after the document, in the documents
// folder, and the PDF's title is the document's name.
void tst_PrintDialog::proposesTheDocumentsPdf()
{
    QFETCH(int, command);
    QFETCH(QString, name);
    TestDataFolder folder;
    FakeSeams seams;
    tavix::seams::setPrinterDialog(nullptr); // this test drives the real dialog
    const QString documents = folder.configPath() + "/My Documents";
    QVERIFY(QDir().mkpath(documents));
    setDocumentsFolder(folder, documents);
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);

    QString proposed = "(no file name field)";
    auto *timer = new QTimer(this);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [&proposed, timer] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        if (auto *fileName = dialog->findChild<QLineEdit *>("filename"))
            proposed = fileName->text();
        // Where the system has printers of its own, the user picks the file.
        if (auto *printers = dialog->findChild<QComboBox *>("printers"))
            printers->setCurrentIndex(printers->count() - 1);
        dialog->accept();
    });
    timer->start();

    QTextDocument help("Tavix keeps tables.");
    RowTable rows(5);
    rows.appendRow(QStringList{"Doctors", "Name", "Phone", "", ""});
    if (command == 0)
        PrintTopicInformation(rows);
    else if (command == 1)
        PrintSpecificTopicInformation(RowTable(4), name, {"A", "B", "C", "D"}, "C");
    else
        PrintHelpText([&] { return &help; });

    const QString expected = documents + '/' + name + ".pdf";
    QCOMPARE(proposed, expected);
    QCOMPARE(seams.messages, QStringList());
    QVERIFY2(QFile::exists(expected), "the PDF was not written where it was proposed");
    QCOMPARE(pdfTitle(expected), name);
}

void tst_PrintDialog::proposalWithoutDocumentsFolder()
{
    TestDataFolder folder;
    setDocumentsFolder(folder, folder.configPath() + "/missing");
    QCOMPARE(proposedPdfPath("Tavix Topics"), QDir::homePath() + "/Tavix Topics.pdf");
    QVERIFY(QDir().mkpath(folder.configPath() + "/missing"));
    QCOMPARE(proposedPdfPath("Doctors"), folder.configPath() + "/missing/Doctors.pdf");
}

QTEST_MAIN(tst_PrintDialog)
#include "tst_printdialog.moc"
