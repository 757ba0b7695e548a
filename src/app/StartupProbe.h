#pragma once

namespace tavix {

// Lets scripts/bench time start-up from outside. Only when the environment
// variable TAVIX_STARTUP_PROBE is set: once the first window has been
// painted, the process writes "shown" and a line end to its standard output
// and ends at once with exit code 0, before the user could change anything,
// so nothing is saved. Without the variable it does nothing.
void installStartupProbe();

} // namespace tavix
