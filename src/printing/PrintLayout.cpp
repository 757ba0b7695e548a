/*
 * Lays out the three print-outs on a PrintSurface, in points. The two table print-outs share
 * PagedRows, which calls a head-drawing callback when it is made and after each page break, moves
 * the baseline down 20 per line, and breaks pages only at the end of a row. The help print-out
 * instead has a StyledTextPrinter cut the document into page-sized blocks. drawTitle leaves bold
 * and size 16 set, so each head callback resets the body size and weight after calling it.
 */
#include "printing/PrintLayout.h"

#include "core/RowTable.h"
#include "printing/PrintSurface.h"

#include <QTextDocument>

#include <array>
#include <functional>

namespace tavix {

namespace {

constexpr int LineStep = 20;
constexpr int FirstRowY = 70;
// A row line below this baseline does not fit: 31 rows to a page.
constexpr int LastRowY = 680;
constexpr int WrapWidth = 500;

// Rows under a page head, with a footer and a new head whenever a row pushes
// the next baseline past the last row line.
class PagedRows
{
public:
    // Draws the first page's head at once, so the surface must be ready for drawing when the
    // object is made.
    PagedRows(PrintSurface &surface, const QString &stamp,
              std::function<void(bool firstPage)> drawHead)
        : m_surface(surface), m_stamp(stamp), m_drawHead(std::move(drawHead))
    {
        m_drawHead(true);
    }

    int y() const { return m_y; }

    // Moves down one line within a row (a continuation line).
    void nextLine() { m_y += LineStep; }

    // Ends a row; the break test runs here only, never inside a row.
    void endRow()
    {
        m_y += LineStep;
        // When a row fills the page, the new page and its head are made here at once, so finish()
        // puts its footer on that page even if no row follows.
        if (m_y > LastRowY) {
            drawFooter();
            ++m_page;
            m_surface.NextPage();
            m_drawHead(false);
            m_y = FirstRowY;
        }
    }

    void finish() { drawFooter(); }

private:
    void drawFooter()
    {
        m_surface.DrawString(QStringLiteral("Page ") + QString::number(m_page), 40, 700, WrapWidth);
        m_surface.DrawString(m_stamp, 40, 720, WrapWidth);
    }

    PrintSurface &m_surface;
    const QString m_stamp;
    const std::function<void(bool)> m_drawHead;
    int m_page = 1;
    int m_y = FirstRowY;
};

void drawTitle(PrintSurface &surface, const QString &title)
{
    surface.setBold(true);
    surface.setTextSize(16);
    surface.DrawString(title, 20, 30, WrapWidth);
}

QString cellOf(const RowTable &table, int row, int column)
{
    return column < table.columnCount() ? table.cellText(row, column) : QString();
}

} // namespace

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one completes a pair that is already counted.
        // Example: "a" followed by one character outside the Basic Multilingual Plane is 3 UTF-16
        // units but 2 characters. A lone surrogate counts as one.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

void printTopicCatalogue(PrintSurface &surface, const RowTable &topics, const QString &stamp)
{
    constexpr std::array<int, 5> columnX{20, 130, 240, 350, 460};
    const std::array<QString, 5> titles{
        QStringLiteral("Topic"), QStringLiteral("Col 1 Header"), QStringLiteral("Col 2 Header"),
        QStringLiteral("Col 3 Header"), QStringLiteral("Col 4 Header")};

    PagedRows page(surface, stamp, [&](bool) {
        drawTitle(surface, QStringLiteral("Tavix Topics"));
        surface.setTextSize(12);
        surface.setBold(false);
        for (size_t c = 0; c < titles.size(); ++c)
            surface.DrawString(titles[c], columnX[c], 50, WrapWidth);
    });

    for (int r = 0; r < topics.rowCount(); ++r) {
        for (size_t c = 0; c < columnX.size(); ++c)
            surface.DrawString(cellOf(topics, r, int(c)), columnX[c], page.y(), WrapWidth);
        page.endRow();
    }
    page.finish();
}

void printTopicRecords(PrintSurface &surface, const RowTable &rows, const QString &topic,
                       const QStringList &columnTitles, const QString &thirdColumnName,
                       const QString &stamp)
{
    constexpr std::array<int, 4> columnX{20, 160, 300, 440};
    constexpr int LongThirdField = 25;

    // Only the first page's title carries the "Tavix - " prefix. Missing column titles print empty
    // through value().
    PagedRows page(surface, stamp, [&](bool firstPage) {
        drawTitle(surface, firstPage ? QStringLiteral("Tavix - ") + topic : topic);
        surface.setTextSize(8);
        surface.setBold(false);
        for (size_t c = 0; c < columnX.size(); ++c)
            surface.DrawString(columnTitles.value(qsizetype(c)), columnX[c], 50, WrapWidth);
    });

    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString third = cellOf(rows, r, 2);
        // Example: a third field of 30 characters prints "See next line" in its column and, 20
        // points lower, the whole field across 550 points. The switch begins at 26 characters.
        const bool longThird = characterCount(third) > LongThirdField;
        const int y = page.y();
        surface.DrawString(cellOf(rows, r, 0), columnX[0], y, WrapWidth);
        surface.DrawString(cellOf(rows, r, 1), columnX[1], y, WrapWidth);
        surface.DrawString(longThird ? QStringLiteral("See next line") : third, columnX[2], y,
                           WrapWidth);
        surface.DrawString(cellOf(rows, r, 3), columnX[3], y, WrapWidth);
        if (longThird) {
            // The second line belongs to the row, so it is never split from it: a row started at
            // 670 puts its second line at 690, above the footer at 700.
            page.nextLine();
            const QString line =
                QStringLiteral("  ") + thirdColumnName + QStringLiteral(":  ") + third;
            surface.DrawString(line, 20, page.y(), 550);
        }
        page.endRow();
    }
    page.finish();
}

void printHelpDocument(PrintSurface &surface, const QTextDocument &text, QSize pageSetup,
                       const QString &stamp)
{
    // Example: a 612 by 792 page gives w 576 and h 768, a text width of 540, and blocks 708 high
    // from y 36. Footers fall at 752 between pages and at 768 on the last page.
    const int w = pageSetup.width() - 36;
    const int h = pageSetup.height() - 24;
    const auto drawFooter = [&](int page, int y) {
        surface.DrawString(QStringLiteral("page ") + QString::number(page), 40, y, 0);
        surface.DrawString(stamp, 100, y, 0);
    };

    const std::unique_ptr<StyledTextPrinter> blocks = surface.styledTextPrinter(text, w - 36);
    int page = 1;
    while (!blocks->atEnd()) {
        blocks->drawBlock(36, 36, h - 60);
        // A footer and a new page come only when text remains, so no blank page follows the text.
        // When atEnd() holds from the start, only the page 1 footer is printed.
        if (!blocks->atEnd()) {
            drawFooter(page, h - 16);
            ++page;
            surface.NextPage();
        }
    }
    drawFooter(page, h);
}

} // namespace tavix
