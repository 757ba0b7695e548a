#pragma once

#include "printing/StyledTextPrinter.h"

#include <QString>

#include <memory>

class QTextDocument;

namespace tavix {

// A page to print on, in points (1/72 inch) from its top-left corner, with the
// style of the text drawn next. The face is always the surface's default one.
class PrintSurface
{
public:
    // The size text has until a print-out sets one.
    static constexpr int DefaultTextSize = 12;

    virtual ~PrintSurface() = default;

    void setBold(bool bold) { m_bold = bold; }
    bool bold() const { return m_bold; }
    void setTextSize(int points) { m_textSize = points; }
    int textSize() const { return m_textSize; }

    // Draws text with its first baseline at y. Text wider than wrapWidth goes
    // on over further lines below, each starting again at x; a wrapWidth of 0
    // keeps it on one line.
    virtual void DrawString(const QString &text, int x, int y, int wrapWidth) = 0;
    // Ends the page; later drawing goes to a new blank page.
    virtual void NextPage() = 0;
    // Lays the document out in lines of the given width for this surface. The
    // document is copied: it may change or go away afterwards.
    virtual std::unique_ptr<StyledTextPrinter> styledTextPrinter(const QTextDocument &text,
                                                                 int width) = 0;

private:
    bool m_bold = false;
    int m_textSize = DefaultTextSize;
};

} // namespace tavix
