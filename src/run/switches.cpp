// Reading yes/no settings.
#include "run/switches.h"

#include "platform/text.h"
#include "run/config.h"

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Strips only spaces and tabs from both ends, then lowercases ASCII letters, so " YES\t" becomes
// "yes". Any other character left at either end, such as a carriage return, keeps the word from
// matching.
std::string trimmed(const std::string& value)
{
    std::size_t begin = 0, end = value.size();
    while (begin < end && blank(value[begin]))
        ++begin;
    while (end > begin && blank(value[end - 1]))
        --end;
    return ascii_lowercase(value.substr(begin, end - begin));
}

}  // namespace

std::optional<bool> read_switch(const std::string& value)
{
    const std::string word = trimmed(value);
    if (word == "true" || word == "yes" || word == "on" || word == "1")
        return true;
    // Blanks alone trim to the empty word, so an empty or blank value counts as off rather than as
    // unclear.
    if (word.empty() || word == "false" || word == "no" || word == "off" || word == "0")
        return false;
    return std::nullopt;
}

bool switched_on(const std::string& value)
{
    return read_switch(value).value_or(false);
}

// backup is the only key of directory_switch_keys for which this is false.
bool default_gives_switch(const std::string& key)
{
    return key != "backup";
}

std::vector<unclear_switch> unclear_switches(const std::string& section)
{
    // The section name is compared without regard to ASCII letter case, so [DEFAULT] also skips
    // backup.
    const bool is_default = equals_ignoring_ascii_case(section, "default");
    std::vector<unclear_switch> unclear;
    for (const char* key : directory_switch_keys) {
        if (is_default && !default_gives_switch(key))
            continue;
        // The empty default reads as off, so a key the section does not give is never reported.
        const std::string value = config_value(section, key, "");
        if (!read_switch(value))
            unclear.push_back({section, key, value});
    }
    return unclear;
}

std::string unclear_switch_text(const unclear_switch& unclear)
{
    return "[" + unclear.section + "] " + unclear.key + " = \"" + unclear.value +
           "\" is neither true nor false: read as false";
}
