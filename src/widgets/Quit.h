#pragma once

namespace tavix {

// Ends the program the way the Quit command does: every existing window,
// hidden or visible, is closed once (so each saves through its close handler),
// then the event loop ends with exitCode.
void quitApplication(int exitCode = 0);

// Closes every window still open, hidden ones included, each once and saving
// through its close handler, the Specific Topic window last. For an end that
// came another way than quitApplication().
void closeEveryWindow();

} // namespace tavix
