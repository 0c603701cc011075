// rsync's itemized lines, as the modes ask rsync to print them (rsync_item_format): what
// rsync does or would do to one item, its size and its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The per-item output the modes ask of rsync: the 11-letter change summary, the size and
// the name. No link target, so that a name holding " -> " cannot be misread.
constexpr const char* rsync_item_format = "%i %l %n";

struct rsync_item {
    char update = '.';       // '<' sent, '>' received, 'c' made here, 'h' hard link, '.' none
    char type = 'f';         // 'f' file, 'd' folder, 'L' link, 'D' device, 'S' special file
    std::string changes;     // the nine letters after the type ("cstpoguax" positions)
    bool deleting = false;   // "*deleting": only on the receiving side
    std::uint64_t size = 0;
    std::string path;        // with rsync's \#ooo escapes undone, a folder's final "/" removed
};

// The item a line of that output describes; none for every other line (rsync's messages,
// its statistics, an empty line). The line has no line end.
std::optional<rsync_item> parse_rsync_item(std::string_view line);

// The text with rsync's escapes ("\#" and three octal digits, one escaped byte) undone.
std::string without_rsync_escapes(std::string_view text);

// True for an item that is new on the receiving side (every letter "+").
bool item_is_new(const rsync_item& item);

// The path of an item rsync could not put in place because something else stands there
// (its error line "could not make way for new regular file: a.txt", escapes undone);
// none for every other line. Such an item is never itemized.
std::optional<std::string> unmade_item_path(std::string_view error_line);

// The count rsync's --stats gives for regular files ("Number of files: 1,234 (reg: 1,200,
// dir: 34)" gives 1200); none for every other line.
std::optional<std::uint64_t> regular_file_count(std::string_view stats_line);
