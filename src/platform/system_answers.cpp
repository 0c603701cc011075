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

std::string owner_only_access_rule(const std::string& account_sid)
{
    // Only a well-formed identifier goes into the rule: any other character could end an
    // entry early and grant something else.
    if (account_sid.size() < 3 || account_sid.compare(0, 2, "S-") != 0)
        return std::string();
    for (char c : account_sid.substr(2))
        if (!(c == '-' || (c >= '0' && c <= '9')))
            return std::string();
    // P: the parent's entries do not apply; OICI: files and folders inside inherit; FA:
    // full access; BA: Administrators; SY: SYSTEM.
    return "D:P(A;OICI;FA;;;" + account_sid + ")(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
}
