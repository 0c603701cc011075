// Whether the operating system is one the program runs on.
#pragma once

// False only on a Windows of the old, non-NT family; every other system is supported.
bool operating_system_supported();
