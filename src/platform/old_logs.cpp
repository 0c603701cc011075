// The name of a dated rsync log.
#include "platform/old_logs.h"

bool is_dated_log_name(const std::string& name)
{
    // "-YYYY-MM-DD.log" at the end, after a label of at least one character.
    constexpr const char shape[] = "-dddd-dd-dd.log";
    constexpr std::size_t tail = sizeof shape - 1;
    if (name.size() <= tail)
        return false;
    const std::size_t start = name.size() - tail;
    for (std::size_t i = 0; i < tail; ++i) {
        char c = name[start + i];
        if (shape[i] == 'd' ? !(c >= '0' && c <= '9') : c != shape[i])
            return false;
    }
    return true;
}
