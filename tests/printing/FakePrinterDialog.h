#pragma once

#include "printing/PrinterDialog.h"

#include "RecordingSurface.h"

#include <QStringList>

#include <functional>

// A print dialog that answers as scripted and hands out recording surfaces.
// Installed for the object's lifetime.
class FakePrinterDialog final : public tavix::PrinterDialog
{
public:
    FakePrinterDialog() { tavix::seams::setPrinterDialog(this); }
    ~FakePrinterDialog() override { tavix::seams::setPrinterDialog(nullptr); }

    std::unique_ptr<tavix::PrintSurface> open(const QString &documentName) override
    {
        ++opened;
        documentNames.append(documentName);
        if (whileOpen)
            whileOpen();
        if (!accept)
            return nullptr;
        return std::make_unique<RecordingSurface>(record);
    }

    bool accept = true;
    int opened = 0;
    QStringList documentNames;       // of every job asked for, in order
    std::function<void()> whileOpen; // runs while the dialog would be up
    PrintRecord record;
};
