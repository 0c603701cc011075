// What the operating system's answers mean for the run, decided apart from the calls
// that give them, so that every decision is tested on every platform.
#pragma once

#include <cstdint>
#include <string>

// The version word's top bit marks the old family of Windows that the run refuses.
bool version_word_supported(std::uint32_t version_word);

// After a privilege adjustment: every privilege is enabled only when the call succeeded
// and the last error is zero (ERROR_NOT_ALL_ASSIGNED, or anything else, means not all).
bool privileges_all_assigned(bool adjustment_succeeded, std::uint32_t last_error);

// The access rule, in the security descriptor language, of a folder that only its owner
// may use (what mode 0700 is on POSIX systems): full control for the account with the
// given security identifier, for Administrators and for SYSTEM, handed down to every
// file and folder inside, and nothing taken over from the parent. Empty for an empty
// identifier or one that is not a plain "S-..." text.
std::string owner_only_access_rule(const std::string& account_sid);
