/*
 * Translates between the content size the layouts use and the QMainWindow geometry, which also
 * holds the menu bar. Heights add or subtract the bar's hinted height, and the stored content
 * limits clamp the widths and heights set through the setters.
 */
#include "app/TavixWindow.h"

#include <QMenuBar>

namespace tavix {

TavixWindow::TavixWindow(QWidget *parent) : QMainWindow(parent), m_content(new QWidget(this))
{
    setCentralWidget(m_content);
}

int TavixWindow::menuBarHeight() const
{
    const QWidget *bar = menuWidget();
    // A missing or hidden bar counts as 0; the bar's size hint is used, not its present height.
    if (!bar || bar->isHidden())
        return 0;
    return bar->sizeHint().height();
}

int TavixWindow::Top() const
{
    return geometry().top();
}
int TavixWindow::Left() const
{
    return geometry().left();
}
int TavixWindow::Width() const
{
    return geometry().width();
}
int TavixWindow::Height() const
{
    return geometry().height() - menuBarHeight();
}

void TavixWindow::setTop(int top)
{
    QRect g = geometry();
    g.moveTop(top);
    setGeometry(g);
}

void TavixWindow::setLeft(int left)
{
    QRect g = geometry();
    g.moveLeft(left);
    setGeometry(g);
}

void TavixWindow::setWidth(int width)
{
    QRect g = geometry();
    g.setWidth(std::clamp(width, m_minimum.width(), m_maximum.width()));
    setGeometry(g);
}

void TavixWindow::setHeight(int height)
{
    QRect g = geometry();
    // The clamp applies to the content height before the bar is added. With limits 280 to 10000, a
    // bar of 24 and a request of 200, the window height becomes 304.
    g.setHeight(std::clamp(height, m_minimum.height(), m_maximum.height()) + menuBarHeight());
    setGeometry(g);
}

// The bar height is read once, here, so the window's own limits count only a bar attached before
// this call.
void TavixWindow::setContentSizeLimits(QSize minimum, QSize maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    const int bar = menuBarHeight();
    setMinimumSize(minimum.width(), minimum.height() + bar);
    // The min keeps the maximum from passing QWIDGETSIZE_MAX when the content maximum already
    // equals it.
    setMaximumSize(maximum.width(), std::min(maximum.height() + bar, QWIDGETSIZE_MAX));
}

void TavixWindow::setContentSize(QSize size)
{
    resize(size.width(), size.height() + menuBarHeight());
}

} // namespace tavix
