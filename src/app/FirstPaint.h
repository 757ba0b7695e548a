#pragma once

#include <functional>

namespace tavix {

// Runs work once the program's first window has been painted and put on
// screen, for what the window does not need in order to appear. Works given
// earlier run earlier; work given after that first paint runs at the next
// turn of the event loop.
void afterFirstPaint(std::function<void()> work);

} // namespace tavix
