#pragma once

namespace tavix {

// Ends the program the way the Quit command does: every existing window,
// hidden or visible, is closed once (so each saves through its close handler),
// then the event loop ends with exitCode.
void quitApplication(int exitCode = 0);

} // namespace tavix
