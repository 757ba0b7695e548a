/*
 * Runs pdftotext -bbox on a PDF and turns its XML output into page sizes and word boxes, so tests
 * can check what a printed file shows and where. readPdfText walks the elements in document order.
 * Each page element adds a size, and each word after it is tagged with that page's number.
 * wordsOnPage then filters by that number. A failed or timed-out run gives an empty result after a
 * warning.
 */
#pragma once

#include <QList>
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QXmlStreamReader>
#include <QtTest>

// The words of a PDF as pdftotext -bbox finds them: boxes in points from the
// page's top-left corner.
struct PdfWord
{
    int page;
    QString text;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

struct PdfText
{
    QList<QSizeF> pageSizes;
    QList<PdfWord> words;

    QList<PdfWord> wordsOnPage(int page) const
    {
        QList<PdfWord> onPage;
        for (const PdfWord &word : words) {
            if (word.page == page)
                onPage.append(word);
        }
        return onPage;
    }
};

inline PdfText readPdfText(const QString &pdfPath)
{
    PdfText pdf;
    QProcess process;
    process.start("pdftotext", {"-bbox", pdfPath, "-"});
    // The output goes to standard output ("-"); a run still going after 60 seconds counts as
    // failed.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("pdftotext failed: %s", process.readAllStandardError().constData());
        return pdf;
    }
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"page") {
            pdf.pageSizes.append(QSizeF(a.value("width").toDouble(), a.value("height").toDouble()));
        } else if (xml.name() == u"word") {
            // The page number is the count of page elements seen so far, so words of the first
            // page get 1, matching wordsOnPage(1).
            PdfWord word{int(pdf.pageSizes.size()),  {},
                         a.value("xMin").toDouble(), a.value("yMin").toDouble(),
                         a.value("xMax").toDouble(), a.value("yMax").toDouble()};
            // Ligatures come back as one character each: spell them out.
            word.text = xml.readElementText().normalized(QString::NormalizationForm_KC);
            pdf.words.append(word);
        }
    }
    // A parse error only warns: whatever pages and words came before it are still returned.
    if (xml.hasError())
        qWarning("pdftotext output unreadable: %s", qPrintable(xml.errorString()));
    return pdf;
}
