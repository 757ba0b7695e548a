#pragma once

#include "printing/StyledTextPrinter.h"

#include <QString>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;

namespace tavix {

// A styled-text printer over a copy of a document, laid out for a paint device
// in lines of a given width. Blocks end between lines, so no line is cut in
// two unless it is taller than a whole block.
class DocumentTextPrinter final : public StyledTextPrinter
{
public:
    // device decides the fonts' metrics and the units (its dots per inch);
    // painter, when given, paints on that device in its plain device
    // coordinates. Without a painter the blocks are only measured.
    DocumentTextPrinter(const QTextDocument &text, int width, QPaintDevice *device,
                        QPainter *painter);
    ~DocumentTextPrinter() override;

    void drawBlock(int x, int y, int height) override;
    // Where the next blocks are painted; nullptr only measures them.
    void setPainter(QPainter *painter) { m_painter = painter; }
    bool atEnd() const override;

    // The lines that begin in the last block, each followed by a line break.
    QString lastBlockText() const { return m_lastBlockText; }

private:
    struct Line
    {
        qreal top;
        qreal bottom;
        QString text;
    };

    std::unique_ptr<QTextDocument> m_document;
    QPainter *m_painter;
    qreal m_unitsPerPointX;
    qreal m_unitsPerPointY;
    qreal m_slack;             // device units taken as equal
    std::vector<Line> m_lines; // in document order, top to bottom
    qreal m_contentBottom = 0;
    qreal m_printedTo = 0; // device units down the document
    QString m_lastBlockText;
};

} // namespace tavix
