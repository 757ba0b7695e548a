#pragma once

#include "printing/PrintSurface.h"

#include <QFont>
#include <QPageRanges>
#include <QPainter>

#include <memory>

class QPrinter;

namespace tavix {

// Paints on a printer in points from the paper's top-left corner, whatever the
// printer's resolution. Pages outside the range chosen in the print dialog are
// laid out but left out. The job is finished when the surface goes away.
class PrinterSurface final : public PrintSurface
{
public:
    explicit PrinterSurface(std::unique_ptr<QPrinter> printer);
    ~PrinterSurface() override;

    // False when the printer refused to start the job (nothing gets printed).
    bool isActive() const { return m_painter.isActive(); }

    void DrawString(const QString &text, int x, int y, int wrapWidth) override;
    void NextPage() override;
    std::unique_ptr<StyledTextPrinter> styledTextPrinter(const QTextDocument &text,
                                                         int width) override;

private:
    bool pageWanted() const { return m_ranges.isEmpty() || m_ranges.contains(m_page); }

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QFont m_face;
    // Device units per point. The painter keeps device coordinates: a font's
    // point size already scales with the device, so scaling the painter too
    // would enlarge the text twice.
    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    QPageRanges m_ranges; // empty for every page
    int m_page = 1;
    bool m_paperUsed = false; // whether the printer's current sheet holds a page
};

} // namespace tavix
