#include "app/Quit.h"

#include "app/TavixWindow.h"
#include "app/WindowFlow.h"
#include "catalogue/Window1.h"
#include "records/Window2.h"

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
    // The Specific Topic window closes last: the other windows' saves of the
    // preferences read its size, and once it is closed they would write the
    // size it opened with. topLevelWidgets() has no order of its own.
    std::stable_partition(windows.begin(), windows.end(), [](const QPointer<TavixWindow> &w) {
        return !qobject_cast<Window2 *>(w.data());
    });
    // A window closed already may linger until Qt deletes it: it has saved.
    for (const QPointer<TavixWindow> &window : std::as_const(windows)) {
        if (window && !window->isClosed())
            window->close();
    }
    closing = false;
}

void saveEverything()
{
    const OneReportPerFile oneReportPerFile;
    Window1 *topics = Window1::existing();
    Window2 *topic = Window2::existing();
    if (topics)
        topics->SaveTavixTopics();
    if (topic)
        topic->SaveTavix();
    // Before either window has opened, the stored geometry has not been read.
    if (topics || topic)
        savePrefs();
}

} // namespace tavix
