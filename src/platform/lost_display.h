// A desktop that goes away under the running program (its display server ends, the
// session is logged out): turned into a request to stop, so that the run ends through
// its own exit path instead of being ended by the window library.
#pragma once

// From now on the loss of the display calls the handler, on whichever thread noticed it,
// and the process goes on; the window library's later calls on the lost display do
// nothing. The handler may only store into lock-free atomics. Call after the window
// library has set up its display; where there is no display, nothing changes.
void route_lost_display_to(void (*handler)());
