// Recognising the numbered names of config.txt.
#include "run/config_keys.h"

#include <algorithm>
#include <string>

// For example, "dir17" with prefix "dir" gives 17. "dir", "dir017", "dir12345" and "dir1024" give
// no value. Allowing at most four digits keeps std::stoi from overflowing before the result is
// compared with numbered_entries.
std::optional<int> entry_number(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int number = std::stoi(std::string(digits));
    return number < numbered_entries ? std::optional<int>(number) : std::nullopt;
}
