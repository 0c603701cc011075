// Process rights as Linux capabilities, through libcap.
#include "platform/capabilities.h"

#include <sys/capability.h>
#include <unistd.h>

namespace {

cap_value_t capability_of(process_right right)
{
    switch (right) {
    case process_right::read_any_file:
        return CAP_DAC_READ_SEARCH;
    case process_right::write_any_file:
        return CAP_DAC_OVERRIDE;
    case process_right::shut_down:
        return CAP_SYS_BOOT;
    }
    return CAP_SYS_BOOT;
}

}  // namespace

process_handle current_process()
{
    return {static_cast<long long>(getpid())};
}

bool enable_process_rights(process_handle process, const std::vector<process_right>& rights)
{
    // Capabilities can only be changed by the process that holds them.
    if (process.id != static_cast<long long>(getpid()))
        return false;
    if (rights.empty())
        return true;

    cap_t state = cap_get_proc();
    if (state == nullptr)
        return false;
    std::vector<cap_value_t> values;
    for (process_right right : rights) {
        cap_value_t value = capability_of(right);
        cap_flag_value_t permitted = CAP_CLEAR;
        // A capability outside the permitted set can never be raised: the process does
        // not hold that right.
        if (cap_get_flag(state, value, CAP_PERMITTED, &permitted) != 0 || permitted != CAP_SET) {
            cap_free(state);
            return false;
        }
        values.push_back(value);
    }
    int count = static_cast<int>(values.size());
    // Effective for this process; inheritable because the ambient set below may only hold
    // what is both permitted and inheritable.
    bool raised = cap_set_flag(state, CAP_EFFECTIVE, count, values.data(), CAP_SET) == 0 &&
                  cap_set_flag(state, CAP_INHERITABLE, count, values.data(), CAP_SET) == 0 &&
                  cap_set_proc(state) == 0;
    cap_free(state);
    if (!raised)
        return false;
    // Ambient capabilities pass to children that carry no file capabilities of their own
    // (rsync, the configured commands), as a Windows child inherits its parent's token.
    for (cap_value_t value : values)
        if (cap_set_ambient(value, CAP_SET) != 0)
            return false;
    return true;
}
