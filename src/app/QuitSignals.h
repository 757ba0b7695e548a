#pragma once

#include <QString>

#include <functional>

namespace tavix {

// Ends the program the way Quit does, saving everything, when the system asks
// it to: SIGTERM, SIGINT, SIGHUP, or the end of the desktop's session. The
// signal handler only writes a byte to a pipe; the quit itself runs on the GUI
// thread once the event loop reads that byte. From then on message boxes do
// not wait for a click (seams::setUnattended), so no box holds up the saves.
// At logout the desktop first asks for everything to be saved: that saves
// without ending anything, as the logout may yet be cancelled.
class QuitSignals final
{
public:
    // Call once the application object exists. onQuit runs on the GUI thread
    // for the first request only (later ones come while it is quitting);
    // empty means quitApplication(). Calling again replaces onQuit, lets the
    // next request through and makes boxes wait for clicks again. Returns an
    // error text, empty on success.
    [[nodiscard]] static QString install(std::function<void()> onQuit = {});
};

} // namespace tavix
