// Text for people that the modes print: columns aligned on whole characters, numbers
// with their thousands marked, counts with their noun.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class column_side { left, right };

// The rows as lines, each cell padded with blanks to its column's widest cell (counted
// in characters, so non-ASCII text lines up), cells two blanks apart, no blanks at a
// line's end. A row may have fewer cells than others; sides names each column's
// alignment (left when not given).
std::string aligned_columns(const std::vector<std::vector<std::string>>& rows,
                            const std::vector<column_side>& sides = {});

// The same lines without their line ends, one per row.
std::vector<std::string> aligned_lines(const std::vector<std::vector<std::string>>& rows,
                                       const std::vector<column_side>& sides = {});

// "1,234,567".
std::string grouped_number(std::uint64_t n);

// "1 directory", "3 directories": the count and the noun in the form that fits it.
std::string counted(std::uint64_t n, const std::string& one, const std::string& many);

// The text as one safe line: line breaks, other control characters and invalid UTF-8
// bytes written as \xHH, so that a name can neither break a line nor move the terminal's
// cursor.
std::string shown_on_one_line(const std::string& text);
