#include "printing/PrinterDialog.h"

#include "printing/PrinterSurface.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace tavix {

namespace {

class QtPrinterDialog final : public PrinterDialog
{
public:
    std::unique_ptr<PrintSurface> open(const QString &documentName) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(documentName);
        // The dialog offers the printer's file name for "Print to File (PDF)".
        // Naming a PDF file makes the printer a PDF writer, which the dialog
        // would preselect: the system's printer is made the choice again
        // (where there is none, the PDF file remains the only choice).
        printer->setOutputFileName(proposedPdfPath(documentName));
        printer->setOutputFormat(QPrinter::NativeFormat);
        QPrintDialog dialog(printer.get());
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        auto surface = std::make_unique<PrinterSurface>(std::move(printer));
        if (!surface->isActive()) {
            seams::messageBoxes().message(QStringLiteral("The printer could not be started."));
            return nullptr;
        }
        return surface;
    }
};

QtPrinterDialog s_qtPrinterDialog;
PrinterDialog *s_printerDialog = &s_qtPrinterDialog;

} // namespace

namespace seams {
PrinterDialog &printerDialog()
{
    return *s_printerDialog;
}

void setPrinterDialog(PrinterDialog *fake)
{
    s_printerDialog = fake ? fake : &s_qtPrinterDialog;
}
} // namespace seams

std::unique_ptr<PrintSurface> OpenPrinterDialog(const QString &documentName)
{
    return seams::printerDialog().open(documentName);
}

QString proposedPdfPath(const QString &documentName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(documentName + QStringLiteral(".pdf"));
}

QSize defaultPageSetupSize()
{
    QPrinter printer;
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    layout.setMode(QPageLayout::StandardMode);
    return layout.paintRectPoints().size();
}

} // namespace tavix
