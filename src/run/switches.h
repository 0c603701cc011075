// Yes/no settings: the words that switch a setting on or off, and the settings whose
// value is neither, which the run logs and the configuration check reports.
#pragma once

#include <optional>
#include <string>
#include <vector>

// true, yes, on and 1 switch a setting on; false, no, off, 0 and an empty value switch
// it off; in any letter case, with blanks around the word. Nothing for any other value.
std::optional<bool> read_switch(const std::string& value);

// read_switch, with any other value read as off.
bool switched_on(const std::string& value);

// The yes/no keys of a directory section. backup counts in the section only; the others
// also in [default], for every section that gives none.
inline constexpr const char* directory_switch_keys[] = {
    "backup", "allowempty", "crossmounts", "hardlinks", "acls", "xattrs", "sparse"};

// True when [default] may give the key to the directory sections.
bool default_gives_switch(const std::string& key);

// A yes/no setting whose value is neither on nor off.
struct unclear_switch {
    std::string section;  // as the caller named it
    std::string key;
    std::string value;
};

// The yes/no keys that the section holds itself with a value that is neither on nor
// off, in the order of directory_switch_keys; for "default", those it gives to the
// directory sections.
std::vector<unclear_switch> unclear_switches(const std::string& section);

// The log line of one: [dir3] backup = "maybe" is neither true nor false: read as false
std::string unclear_switch_text(const unclear_switch& unclear);
