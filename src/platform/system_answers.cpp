// Decisions on the operating system's answers.
#include "platform/system_answers.h"

bool version_word_supported(std::uint32_t version_word)
{
    return (version_word & 0x80000000u) == 0;
}

bool privileges_all_assigned(bool adjustment_succeeded, std::uint32_t last_error)
{
    return adjustment_succeeded && last_error == 0;
}
