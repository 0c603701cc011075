// What the operating system's answers mean for the run, decided apart from the calls
// that give them, so that every decision is tested on every platform.
#pragma once

#include <cstdint>

// The version word's top bit marks the old family of Windows that the run refuses.
bool version_word_supported(std::uint32_t version_word);

// After a privilege adjustment: every privilege is enabled only when the call succeeded
// and the last error is zero (ERROR_NOT_ALL_ASSIGNED, or anything else, means not all).
bool privileges_all_assigned(bool adjustment_succeeded, std::uint32_t last_error);
