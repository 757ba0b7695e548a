/*
 * Only when the probe variable is set, a callback after the first paint writes a marker line to
 * standard output and ends the process at once.
 */
#include "app/StartupProbe.h"

#include "app/FirstPaint.h"

#include <QtGlobal>

#include <unistd.h>

namespace tavix {

void installStartupProbe()
{
    if (!qEnvironmentVariableIsSet("TAVIX_STARTUP_PROBE"))
        return;
    afterFirstPaint([] {
        constexpr char Shown[] = "shown\n";
        // The raw write is used because _exit flushes no stdio buffers and runs no exit handlers
        // or Qt shutdown.
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, Shown, sizeof Shown - 1);
        ::_exit(0);
    });
}

} // namespace tavix
