#pragma once

#include "printing/PrintSurface.h"

#include <QSize>
#include <QString>

#include <memory>

namespace tavix {

// The print dialog, the one modal edge of printing. The application uses
// Qt's; a test installs a scripted one.
class PrinterDialog
{
public:
    virtual ~PrinterDialog() = default;
    // Asks the user for a printer for the document of that name; a surface
    // that prints there, or nullptr when the user cancelled (or the printer
    // would not start).
    virtual std::unique_ptr<PrintSurface> open(const QString &documentName) = 0;
};

namespace seams {
PrinterDialog &printerDialog();
// Replaces the dialog (the caller keeps ownership); nullptr goes back to Qt's.
void setPrinterDialog(PrinterDialog *fake);
} // namespace seams

// The platform's print dialog with its default settings and no parent window.
// The job carries the document name, which a printer queue shows and which
// names the PDF file the dialog proposes and the PDF's title.
std::unique_ptr<PrintSurface> OpenPrinterDialog(const QString &documentName);

// The file "Print to File (PDF)" proposes for a document: its name with
// ".pdf" in the user's documents folder, or in the home folder while there
// is no documents folder.
QString proposedPdfPath(const QString &documentName);

// Width and height in points of the printable area of the default page,
// portrait, whatever paper the user later picks in the dialog.
QSize defaultPageSetupSize();

} // namespace tavix
