/*
 * Prints on a QPrinter in point coordinates and skips pages outside the ranges chosen in the
 * dialog. The constructor turns the printer's logical DPI into device units per point and starts
 * the painter once; DrawString and the block printer multiply points by those scales. m_page
 * counts pages as NextPage is called and pageWanted() decides for each page whether anything
 * reaches the painter. m_paperUsed makes sure a sheet is ejected only after a wanted page, so
 * unwanted pages never leave blank paper.
 */
#include "printing/PrinterSurface.h"

#include "printing/DocumentTextPrinter.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QTextLayout>

#include <functional>

namespace tavix {

PrinterSurface::PrinterSurface(std::unique_ptr<QPrinter> printer)
    : m_printer(std::move(printer)), m_face(QGuiApplication::font())
{
    // Full-page mode puts the origin at the paper's corner rather than the printable margin,
    // matching the surface's coordinates.
    m_printer->setFullPage(true);
    // At 1200 dpi this gives 1200 / 72 ≈ 16.67 device units per point.
    m_scaleX = m_printer->logicalDpiX() / 72.0;
    m_scaleY = m_printer->logicalDpiY() / 72.0;
    m_ranges = m_printer->pageRanges();
    // When page 1 is not wanted, the first wanted page draws on the printer's first sheet without
    // calling newPage.
    m_paperUsed = pageWanted();
    if (m_painter.begin(m_printer.get()))
        m_painter.setPen(Qt::black);
}

PrinterSurface::~PrinterSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PrinterSurface::DrawString(const QString &text, int x, int y, int wrapWidth)
{
    if (!m_painter.isActive() || !pageWanted() || text.isEmpty())
        return;
    QFont font(m_face);
    // A size of 0 or below falls back to 12 points.
    font.setPointSize(textSize() > 0 ? textSize() : DefaultTextSize);
    font.setBold(bold());

    QTextLayout layout(text, font, m_printer.get());
    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                     : QTextOption::NoWrap);
    layout.setTextOption(option);
    // With no wrapping, a width of 1e6 device units keeps every line from being broken.
    const qreal lineWidth = wrapWidth > 0 ? wrapWidth * m_scaleX : 1e6;
    qreal lineTop = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, lineTop));
        lineTop += line.height();
    }
    layout.endLayout();
    if (layout.lineCount() == 0)
        return;
    const qreal firstAscent = layout.lineAt(0).ascent();
    // Shifted up by the first line's ascent so its baseline falls at y; at 1200 dpi, (72, 144)
    // becomes (1200, 2400 − ascent).
    layout.draw(&m_painter, QPointF(x * m_scaleX, y * m_scaleY - firstAscent));
}

void PrinterSurface::NextPage()
{
    // Counted even when the painter is inactive or the page is skipped, so page numbers stay in
    // step with the ranges.
    ++m_page;
    if (!m_painter.isActive() || !pageWanted())
        return;
    if (m_paperUsed)
        m_printer->newPage();
    m_paperUsed = true;
}

namespace {
// Paints the blocks of wanted pages only, but measures them all so that the
// pages printed hold the same text as in a full print-out.
class PageFilteredText final : public StyledTextPrinter
{
public:
    PageFilteredText(std::unique_ptr<DocumentTextPrinter> text, QPainter *painter,
                     std::function<bool()> pageWanted)
        : m_text(std::move(text)), m_painter(painter), m_pageWanted(std::move(pageWanted))
    {
    }
    void drawBlock(int x, int y, int height) override
    {
        // Asked per block, so the choice follows m_page as NextPage moves it between blocks.
        m_text->setPainter(m_pageWanted() ? m_painter : nullptr);
        m_text->drawBlock(x, y, height);
    }
    bool atEnd() const override { return m_text->atEnd(); }

private:
    std::unique_ptr<DocumentTextPrinter> m_text;
    QPainter *m_painter;
    std::function<bool()> m_pageWanted;
};
} // namespace

std::unique_ptr<StyledTextPrinter> PrinterSurface::styledTextPrinter(const QTextDocument &text,
                                                                     int width)
{
    // Null when the job did not start; nothing is then painted on any page.
    QPainter *painter = m_painter.isActive() ? &m_painter : nullptr;
    return std::make_unique<PageFilteredText>(
        std::make_unique<DocumentTextPrinter>(text, width, m_printer.get(), painter), painter,
        [this] { return pageWanted(); });
}

} // namespace tavix
