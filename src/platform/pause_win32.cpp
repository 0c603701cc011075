// Pauses on Windows.
#include "platform/pause.h"

#include <windows.h>

void pause_milliseconds(int milliseconds)
{
    // A negative count is clamped to zero before the unsigned cast.
    Sleep(static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds));
}
