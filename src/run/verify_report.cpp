// The lines --verify prints.
#include "run/verify_report.h"

#include <algorithm>

#include "platform/text.h"
#include "run/outcome_report.h"

namespace {

// Wide enough for the longest kind's words and two blanks.
constexpr std::size_t kind_width = 23;

std::string shown(const std::string& text)
{
    return one_line_text(text, false);
}

// Characters, not bytes, decide how wide a label stands.
std::size_t characters(const std::string& text)
{
    // Each call to decode_utf8 moves i past one character, so the loop counts characters rather
    // than bytes.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        decode_utf8(text, i);
        ++count;
    }
    return count;
}

std::string padded(const std::string& text, std::size_t width)
{
    std::size_t shown_width = characters(text);
    // At least one blank always follows. A quoted "long label" of 12 characters in a 4-wide column
    // still gets one.
    return text + std::string(shown_width < width ? width - shown_width : 1, ' ');
}

}  // namespace

comparison read_comparison(std::string_view output)
{
    comparison found;
    // Lines that are neither items nor a file count are skipped. If several lines give a count,
    // the last one wins.
    for (std::string_view line : text_lines(output)) {
        if (std::optional<rsync_item> item = parse_rsync_item(line)) {
            // Items that show no difference, such as a folder whose time alone differs, are
            // dropped.
            if (std::optional<difference> d = classify_compared_item(*item))
                found.differences.push_back(std::move(*d));
        } else if (std::optional<std::uint64_t> files = regular_file_count(line)) {
            found.files = *files;
        }
    }
    return found;
}

std::string comparison_lines(const std::string& label, std::size_t label_width,
                             const comparison& found)
{
    std::string text = padded(shown(label), label_width);
    const std::size_t n = found.differences.size();
    // With no differences the line gives the file count instead, singular for exactly one file.
    if (n == 0)
        return text + "identical (" + with_thousands(found.files) +
               (found.files == 1 ? " file)\n" : " files)\n");
    text += with_thousands(n) + (n == 1 ? " difference\n" : " differences\n");
    for (const difference& d : found.differences) {
        // The kind words are padded to 23 characters: "damaged on the server" is 21, plus two
        // blanks.
        text += "  " + padded(difference_words(d.kind), kind_width) + shown(d.path);
        if (!d.detail.empty())
            text += " (" + d.detail + ")";
        text += "\n";
    }
    return text;
}

std::string not_compared_line(const std::string& label, std::size_t label_width,
                              const std::string& reason)
{
    return padded(shown(label), label_width) + "could not be compared: " + reason + "\n";
}

std::size_t label_column_width(const std::vector<std::string>& labels)
{
    std::size_t widest = 0;
    // The width is measured on the label as shown, so quoting adds its marks.
    for (const std::string& label : labels)
        widest = std::max(widest, characters(shown(label)));
    // Two blanks separate the column from the text, so a list with no labels gives 2.
    return widest + 2;
}
