// Aligned columns, numbers and names on one line.
#include "run/mode_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace {

// Counts UTF-8 code points by skipping continuation bytes, so a two-byte "é" counts as one; this
// counts characters, not screen columns.
std::size_t characters_in(const std::string& text)
{
    std::size_t count = 0;
    for (char c : text)
        if (!utf8_continuation_byte(c))
            ++count;
    return count;
}

}  // namespace

std::vector<std::string> aligned_lines(const std::vector<std::vector<std::string>>& rows,
                                       const std::vector<column_side>& sides)
{
    // A column's width is its longest cell over all rows; rows may have fewer cells than others.
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (widths.size() <= column)
                widths.push_back(0);
            widths[column] = std::max(widths[column], characters_in(row[column]));
        }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            std::string padding(widths[column] - characters_in(row[column]), ' ');
            // A column given no side is left aligned.
            bool right = column < sides.size() && sides[column] == column_side::right;
            if (column > 0)
                line += "  ";
            line += right ? padding + row[column] : row[column] + padding;
        }
        // Trailing blanks are cut, whether they are padding of a left-aligned last cell or the
        // cell's own, so no line ends in a blank.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string aligned_columns(const std::vector<std::vector<std::string>>& rows,
                            const std::vector<column_side>& sides)
{
    std::string text;
    for (const std::string& line : aligned_lines(rows, sides))
        text += line + "\n";
    return text;
}

std::string grouped_number(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three. 1234567 has 7
        // digits, so commas go before the second and fifth, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string counted(std::uint64_t n, const std::string& one, const std::string& many)
{
    // Only exactly 1 takes the singular; 0 and 2 take the plural.
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string shown_on_one_line(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        char32_t code = decode_utf8(text, i);
        bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
        // U+FFFD is treated as a bad sequence unless the bytes at start really are its own
        // encoding, EF BF BD, which are kept.
        bool invalid = code == U'\uFFFD' && text.compare(start, 3, "\xEF\xBF\xBD") != 0;
        if (!control && !invalid) {
            out.append(text, start, i - start);
            continue;
        }
        // Each byte of an escaped sequence is written as \xHH in capitals, so ESC becomes "\x1B".
        for (std::size_t b = start; b < i; ++b) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[b]));
            out += hex;
        }
    }
    return out;
}
