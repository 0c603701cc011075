// The X display lost: Xlib reports it to an I/O error handler, whose return ends the
// process unless the display has an exit handler that returns as well.
#include "platform/lost_display.h"

#include <allegro.h>
#include <xalleg.h>

namespace {

void (*volatile lost_handler)() = nullptr;

// Takes the place of the library's reading of window events, which its background
// thread would otherwise go on doing on the lost display many times a second until
// Xlib gives up on the process.
void read_no_events()
{
}

int on_io_error(Display*)
{
    _xwin_input_handler = read_no_events;
    if (lost_handler != nullptr)
        lost_handler();
    return 0;
}

// Returning from here leaves the display marked as failed: every later call on it
// returns at once, and the run goes on to its own end. Xlib took the display's lock for
// an exit that no longer comes; the thread that noticed the loss still holds it, and
// would block every other thread's call on the display for good.
void on_io_error_exit(Display* display, void*)
{
    XUnlockDisplay(display);
}

}  // namespace

void route_lost_display_to(void (*handler)())
{
    lost_handler = handler;
    if (_xwin.display == nullptr)
        return;
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(_xwin.display, on_io_error_exit, nullptr);
}
