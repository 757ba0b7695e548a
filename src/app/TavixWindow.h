#pragma once

#include <QMainWindow>

namespace tavix {

// A window whose controls sit at fixed points in its content area. Top and
// Left are the window's position on the screen (its client area, where a menu
// bar begins); Width and Height are those of the content area under the menu
// bar, which is what the layouts and the stored sizes speak of.
class TavixWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit TavixWindow(QWidget *parent = nullptr);

    int Top() const;
    int Left() const;
    int Width() const;
    int Height() const;
    void setTop(int top);
    void setLeft(int left);
    void setWidth(int width);
    void setHeight(int height);

    // Content size limits; the window's own limits add the menu bar.
    void setContentSizeLimits(QSize minimum, QSize maximum);
    void setContentSize(QSize size);

    // The widget the controls are placed in.
    QWidget *content() const { return m_content; }

protected:
    int menuBarHeight() const;

private:
    QWidget *m_content;
    QSize m_minimum{0, 0};
    QSize m_maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

} // namespace tavix
