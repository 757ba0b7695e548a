#pragma once

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;

namespace tavix {

class TavixWindow;

// Small windows of fixed size whose controls sit at fixed points.

// A window of this content size that the user cannot resize, with a close box
// and, when asked, a minimise button; never a maximise button.
void makeFixedSizeWindow(TavixWindow *window, QSize size, bool minimisable = false);

// "Arial" at a size in the layouts' points (logical pixels on screen).
QFont arialFont(int pointSize, bool bold = false);
QFont boldSystemFont();

// Makes the keys press the button anywhere in its window. A main window has no
// dialog's default and cancel buttons, so Return and Escape are bound here.
void pressOnKeys(QPushButton *button, const QList<QKeySequence> &keys);

} // namespace tavix
