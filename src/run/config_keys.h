// The sections and keys of config.txt that a run reads, in one place: the configuration
// check reports every other name. A new key a run reads gets its line here.
#pragma once

#include <optional>
#include <string_view>

// Directories are the sections dir0 to dir1023, commands the keys cmd0 to cmd1023.
constexpr int numbered_entries = 1024;

// The keys of [default]: the settings every directory falls back to when its section
// gives none (backup, path and label count only in a directory's own section).
inline constexpr std::string_view default_keys[] = {
    "host", "share", "hostpath", "login", "password",
    "allowempty", "exclude", "excludefrom", "crossmounts", "hardlinks", "acls", "xattrs",
    "sparse", "keepdays",
};

// The keys of a [dirN] section.
inline constexpr std::string_view directory_keys[] = {
    "path", "label", "host", "share", "hostpath", "login", "password", "backup",
    "allowempty", "exclude", "excludefrom", "crossmounts", "hardlinks", "acls", "xattrs",
    "sparse", "keepdays",
};

// The sections a run reads besides [dirN]; [prerun] and [postrun] hold cmdN keys.
inline constexpr std::string_view default_section = "default";
inline constexpr std::string_view command_sections[] = {"prerun", "postrun"};

// N when name is prefix followed by N written as a run writes it (plain decimal, no
// sign, no leading zero) and N is below numbered_entries; no value otherwise. The
// comparison is exact: fold the name first.
std::optional<int> entry_number(std::string_view name, std::string_view prefix);
