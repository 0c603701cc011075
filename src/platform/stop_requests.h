// Requests from outside to stop the process (a terminal's Ctrl-C, a service manager's
// stop, a closed terminal), turned into the run's own stop request.
#pragma once

// From now on a stop request calls the handler instead of ending the process at once,
// so that the run ends through its own exit path. The handler may be called at any
// moment on any thread (on POSIX systems from a signal handler): it may only store into
// a lock-free atomic. Call again after anything that installs handlers of its own.
void route_stop_requests_to(void (*handler)());
