// The shutdown request on Windows: InitiateSystemShutdownA on the local machine.
#include "platform/power.h"

#include <windows.h>

bool initiate_shutdown(const std::string& message, int seconds)
{
    // Applications are closed without being asked (the flag with all bits set); the
    // machine is switched off, not restarted.
    const BOOL force_close = static_cast<BOOL>(-1);
    const BOOL restart = FALSE;
    return InitiateSystemShutdownA(nullptr, const_cast<char*>(message.c_str()),
                                   static_cast<DWORD>(seconds < 0 ? 0 : seconds), force_close,
                                   restart) != 0;
}
