// Asking the operating system to switch the machine off.
#pragma once

#include <string>

// Requests that the local machine be powered off (never restarted) once the notice
// period has passed, with the message shown to its users meanwhile; applications are
// closed without being asked. Returns at once: true when the system accepted the
// request, false when it refused it or no way to ask is installed.
bool initiate_shutdown(const std::string& message, int seconds);
