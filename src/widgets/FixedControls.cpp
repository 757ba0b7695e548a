/*
 * Helpers for fixed-size windows: window flags with equal minimum and maximum content size, fonts,
 * and keys bound to buttons.
 */
#include "widgets/FixedControls.h"

#include "widgets/TavixWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace tavix {

void makeFixedSizeWindow(TavixWindow *window, QSize size, bool minimisable)
{
    Qt::WindowFlags flags =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (minimisable)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    window->setContentSizeLimits(size, size);
    window->setContentSize(size);
}

QFont arialFont(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    // setPixelSize, not setPointSize: the size is taken as logical pixels, as the layouts measure.
    font.setPixelSize(pointSize);
    font.setBold(bold);
    return font;
}

QFont boldSystemFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

void pressOnKeys(QPushButton *button, const QList<QKeySequence> &keys)
{
    for (const QKeySequence &key : keys) {
        // Each shortcut is a child of the button's window, so it lives as long as that window and
        // fires anywhere in it.
        auto *shortcut = new QShortcut(key, button->window());
        QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::animateClick);
    }
}

} // namespace tavix
