#include "widgets/Quit.h"

#include "widgets/FileErrors.h"
#include "widgets/TavixWindow.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace tavix {

void quitApplication(int exitCode)
{
    // A window closed here may ask to quit again from its close handler.
    static bool quitting = false;
    if (quitting)
        return;
    quitting = true;
    closeEveryWindow();
    quitting = false;
    QCoreApplication::exit(exitCode);
}

void closeEveryWindow()
{
    static bool closing = false;
    if (closing)
        return;
    closing = true;
    // The windows' close handlers save the preferences one after another.
    const OneReportPerFile oneReportPerFile;
    // closeAllWindows() passes over hidden windows, so every window of the
    // program is closed here, hidden ones included; each saves in its close handler.
    QList<QPointer<TavixWindow>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TavixWindow *>(widget))
            windows.append(window);
    }
    // A window that closes last does so after the others, whose close
    // handlers read its geometry. topLevelWidgets() has no order of its own.
    std::stable_partition(windows.begin(), windows.end(),
                          [](const QPointer<TavixWindow> &w) { return !w->closesLast(); });
    for (const QPointer<TavixWindow> &window : std::as_const(windows)) {
        if (window && !window->isClosed())
            window->close();
    }
    closing = false;
}

} // namespace tavix
