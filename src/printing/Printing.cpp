/*
 * Runs the three print commands: each takes a time stamp, opens the print dialog under a document
 * name and, unless it was cancelled, lays the content onto the returned surface. The surface ends
 * the print job when it goes out of scope at the end of each function.
 */
#include "printing/Printing.h"

#include "printing/PrintLayout.h"
#include "printing/PrintTimeStamp.h"
#include "printing/PrinterDialog.h"

#include <QTextDocument>

namespace tavix {

// The stamp is taken before the dialog: it tells when the command was given,
// however long the dialog stayed open.

void PrintTopicInformation(const RowTable &topics)
{
    const QString stamp = printTimeStampNow();
    if (const auto surface = OpenPrinterDialog(QStringLiteral("Tavix Topics")))
        printTopicCatalogue(*surface, topics, stamp);
}

void PrintSpecificTopicInformation(const RowTable &rows, const QString &topic,
                                   const QStringList &columnTitles, const QString &thirdColumnName)
{
    const QString stamp = printTimeStampNow();
    if (const auto surface = OpenPrinterDialog(topic))
        printTopicRecords(*surface, rows, topic, columnTitles, thirdColumnName, stamp);
}

void PrintHelpText(const std::function<QTextDocument *()> &helpDocument)
{
    // Read before the dialog, so the layout width does not follow the paper picked there.
    const QSize pageSetup = defaultPageSetupSize();
    const QString stamp = printTimeStampNow();
    const auto surface = OpenPrinterDialog(QStringLiteral("Tavix Help"));
    if (!surface)
        return;
    // helpDocument runs only after the dialog was accepted; an empty function or a null result
    // prints the empty noText document.
    const QTextDocument *text = helpDocument ? helpDocument() : nullptr;
    const QTextDocument noText;
    printHelpDocument(*surface, text ? *text : noText, pageSetup, stamp);
}

} // namespace tavix
