#include "printing/PrinterDialog.h"

#include "printing/PrinterSurface.h"
#include "widgets/Seams.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace tavix {

namespace {

class QtPrinterDialog final : public PrinterDialog
{
public:
    std::unique_ptr<PrintSurface> open() override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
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

std::unique_ptr<PrintSurface> OpenPrinterDialog()
{
    return seams::printerDialog().open();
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
