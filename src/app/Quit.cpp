#include "app/Quit.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tavix {

void quitApplication(int exitCode)
{
    // closeAllWindows() passes over hidden windows, so close each top-level
    // window here, hidden ones included.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> open(windows.cbegin(), windows.cend());
    for (const QPointer<QWidget> &window : open) {
        if (window && window->isWindow() && !window->isModal() && !window->parentWidget())
            window->close();
    }
    QCoreApplication::exit(exitCode);
}

} // namespace tavix
