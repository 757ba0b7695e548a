#include "printing/DocumentTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace tavix {

namespace {
// Layout positions are fractions: points this close count as equal.
constexpr qreal SlackPoints = 0.01;
} // namespace

DocumentTextPrinter::DocumentTextPrinter(const QTextDocument &text, int width, QPaintDevice *device,
                                         QPainter *painter)
    : m_document(text.clone()), m_painter(painter), m_unitsPerPointX(device->logicalDpiX() / 72.0),
      m_unitsPerPointY(device->logicalDpiY() / 72.0), m_slack(SlackPoints * m_unitsPerPointY)
{
    // The text starts right at the block's corner: the margins are the page's.
    m_document->setDocumentMargin(0);
    m_document->documentLayout()->setPaintDevice(device);
    m_document->setTextWidth(width * m_unitsPerPointX);

    if (m_document->isEmpty())
        return;
    const QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        const qreal blockTop = layout->blockBoundingRect(block).top();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = blockTop + line.y();
            m_lines.push_back(
                {top, top + line.height(), block.text().mid(line.textStart(), line.textLength())});
            m_contentBottom = std::max(m_contentBottom, top + line.height());
        }
    }
    // Lines of table cells side by side come out of block order.
    std::stable_sort(m_lines.begin(), m_lines.end(),
                     [](const Line &a, const Line &b) { return a.top < b.top; });
}

DocumentTextPrinter::~DocumentTextPrinter() = default;

bool DocumentTextPrinter::atEnd() const
{
    return m_printedTo >= m_contentBottom - m_slack;
}

void DocumentTextPrinter::drawBlock(int x, int y, int height)
{
    m_lastBlockText.clear();
    if (atEnd())
        return;

    const qreal top = m_printedTo;
    const qreal limit = top + height * m_unitsPerPointY;
    qreal end = m_contentBottom;
    for (const Line &line : m_lines) {
        if (line.top >= top - m_slack && line.bottom > limit + m_slack) {
            end = line.top;
            break;
        }
    }
    if (end <= top + m_slack) {
        // A line taller than the whole block: cut it rather than stall.
        end = limit;
    }
    for (const Line &line : m_lines) {
        if (line.top >= top - m_slack && line.top < end - m_slack)
            m_lastBlockText += line.text + u'\n';
    }

    if (m_painter) {
        const qreal textWidth = m_document->textWidth();
        const QRectF clip(-textWidth, top, 3 * textWidth, end - top);
        m_painter->save();
        m_painter->translate(x * m_unitsPerPointX, y * m_unitsPerPointY - top);
        m_painter->setClipRect(clip);
        // Lines that only touch the block belong to the neighbouring one:
        // left out rather than clipped, they do not turn up twice when the
        // text is searched or copied.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip.adjusted(0, m_slack, 0, -m_slack);
        context.palette.setColor(QPalette::Text, Qt::black);
        m_document->documentLayout()->draw(m_painter, context);
        m_painter->restore();
    }
    m_printedTo = end;
}

} // namespace tavix
