#include "widgets/Quit.h"

#include "records/Window2.h"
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
    // closeAllWindows() passes over hidden windows, so every window of the
    // program is closed here, hidden ones included; each saves in its close handler.
    QList<QPointer<TavixWindow>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TavixWindow *>(widget))
            windows.append(window);
    }
    // The Specific Topic window closes last: the other windows' saves of the
    // preferences read its size, and once it is closed they would write the
    // size it opened with. topLevelWidgets() has no order of its own.
    std::stable_partition(windows.begin(), windows.end(), [](const QPointer<TavixWindow> &w) {
        return !qobject_cast<Window2 *>(w.data());
    });
    for (const QPointer<TavixWindow> &window : std::as_const(windows)) {
        if (window)
            window->close();
    }
    quitting = false;
    QCoreApplication::exit(exitCode);
}

} // namespace tavix
