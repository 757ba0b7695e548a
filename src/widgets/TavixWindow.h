#pragma once

#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPushButton;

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
    // The height of the whole window: the menu bar, where it sits inside the
    // window, and the content under it. Placement keeps this above the bottom
    // of the screen.
    int wholeHeight() const;
    void setTop(int top);
    void setLeft(int left);
    void setWidth(int width);
    void setHeight(int height);

    // Content size limits; the window's own limits add the menu bar.
    void setContentSizeLimits(QSize minimum, QSize maximum);
    void setContentSize(QSize size);

    // True once the window has accepted a close: it is on its way out even if
    // Qt deletes it only later.
    bool isClosed() const { return m_closed; }

    // A window whose present geometry the other windows' close handlers read
    // closes after them when the program quits.
    bool closesLast() const { return m_closesLast; }
    void setClosesLast(bool last) { m_closesLast = last; }

    // The widget the controls are placed in.
    QWidget *content() const { return m_content; }

    // Bottom-locked controls keep their distance to the content's bottom edge;
    // top-and-bottom-locked ones grow and shrink with it. A control's geometry
    // when it is locked, in the content size first given to setContentSize(),
    // is the design it keeps to.
    void lockToBottom(QWidget *control);
    void lockToTopAndBottom(QWidget *control);

    // Escape closes the window, as it closes a dialog.
    void closeOnEscape();

protected:
    // Controls placed at fixed points of the content area, named after their
    // role so that they can be found by name.
    // Labels show their text as plain text, whatever it holds.
    QLabel *addLabel(const char *name, const QString &text, QRect geometry, const QFont &font,
                     Qt::Alignment alignment);
    // A field with a maxLength holds typing to it (TypingLimit); a value set
    // through TypingLimit::setText() is shown whole.
    QLineEdit *addField(const char *name, QRect geometry, int maxLength = 0);
    QPushButton *addButton(const char *name, const QString &text, QRect geometry,
                           const QFont &font);
    // The order in which the TAB key visits the controls.
    void setTabOrderChain(const QList<QWidget *> &chain);

    int menuBarHeight() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Lock
    {
        QWidget *control;
        QRect design;
        bool stretches;
    };
    void applyLocks();

    QWidget *m_content;
    QList<Lock> m_locks;
    int m_designHeight = -1;
    bool m_closed = false;
    bool m_closesLast = false;
    QSize m_minimum{0, 0};
    QSize m_maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// Names the control, for screen readers, after the label that captions it, or
// with the fallback while that label is empty. Call it again whenever the
// label's text changes: Qt does not follow it.
void nameAfterLabel(QWidget *control, const QLabel *label, const QString &fallback = {});

// For a control that takes the keyboard focus where nothing should be seen:
// assistive technology is told it is invisible and off screen, so it is passed
// over and never announced.
void hideFromScreenReaders(QWidget *control);

} // namespace tavix
