// Stop requests on Windows: there are no signals; a console the program was given may
// send Ctrl-C, Ctrl-Break or its close, which are routed like the close button.
#include "platform/stop_requests.h"

#include <windows.h>

namespace {

void (*volatile stop_handler)() = nullptr;

BOOL WINAPI on_console_event(DWORD event)
{
    if (stop_handler == nullptr)
        return FALSE;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        stop_handler();
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void route_stop_requests_to(void (*handler)())
{
    stop_handler = handler;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}
