// What --verify tells for each directory: identical (with its file count), the number of
// differences and a line for each, or why it could not be compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/verify_differences.h"

// What the comparison of one directory found.
struct comparison {
    std::vector<difference> differences;
    std::uint64_t files = 0;  // the regular files compared (rsync's --stats count)
};

// The differences and the file count in rsync's output of a comparison (itemized lines
// and --stats), in rsync's order.
comparison read_comparison(std::string_view output);

// The lines of one directory, its label in a column of label_width characters:
// "docs      identical (1,204 files)", or "photos    2 differences" followed by one line
// per difference ("  damaged on the server  2024/beach.jpg"). Labels and paths are shown
// on one line each, quoted when they hold what a terminal would not show as it is.
std::string comparison_lines(const std::string& label, std::size_t label_width,
                             const comparison& found);

// "music     could not be compared: <reason>".
std::string not_compared_line(const std::string& label, std::size_t label_width,
                              const std::string& reason);

// The width of the label column: the longest label as shown, and two blanks.
std::size_t label_column_width(const std::vector<std::string>& labels);
