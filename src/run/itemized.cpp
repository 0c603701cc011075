// Reading rsync's itemized lines and statistics.
#include "run/itemized.h"

#include <charconv>

namespace {

// Update letter, type letter and nine change letters; the space after them sits at index 11.
constexpr std::size_t summary_length = 11;  // "YXcstpoguax"

bool is_octal(char c)
{
    return c >= '0' && c <= '7';
}

bool all_of(std::string_view text, char c)
{
    // Also true for empty text, so callers that need letters check for emptiness first.
    return text.find_first_not_of(c) == std::string_view::npos;
}

// The number at the start of the text, digits with rsync's thousands separators between
// them; the text is moved past it.
std::optional<std::uint64_t> take_number(std::string_view& text)
{
    // A ',' or '.' counts as a separator only between two digits: "20,000, dir" reads 20000 and
    // stops at the comma before the space.
    std::uint64_t value = 0;
    std::size_t i = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            any = true;
        } else if (!(any && (c == ',' || c == '.') && i + 1 < text.size() && text[i + 1] >= '0' &&
                     text[i + 1] <= '9')) {
            break;
        }
    }
    // With no leading digit the text is left as it was.
    if (!any)
        return std::nullopt;
    text.remove_prefix(i);
    return value;
}

}  // namespace

// Only a full "\#ooo" undoes an escape: "\#012" is 0*64 + 1*8 + 2 = 10, a newline; "\#1" or
// "\#9999" stay as written. Three octal digits reach 511, and the mask keeps the low byte.
std::string without_rsync_escapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 4 < text.size() && text[i + 1] == '#' &&
            is_octal(text[i + 2]) && is_octal(text[i + 3]) && is_octal(text[i + 4])) {
            int value = (text[i + 2] - '0') * 64 + (text[i + 3] - '0') * 8 + (text[i + 4] - '0');
            out += static_cast<char>(value & 0xFF);
            // With the loop's own step, this skips all five characters of the escape.
            i += 4;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::optional<rsync_item> parse_rsync_item(std::string_view line)
{
    // At least the summary, its space and one more character, so index 11 can be read.
    if (line.size() < summary_length + 2 || line[summary_length] != ' ')
        return std::nullopt;
    std::string_view summary = line.substr(0, summary_length);
    rsync_item item;
    // "*deleting" fills nine places and two spaces pad it to eleven; such a line has no change
    // letters, and its type is settled from the path below.
    if (summary.substr(0, 9) == "*deleting") {
        if (summary.substr(9) != "  ")
            return std::nullopt;
        item.deleting = true;
        item.update = '*';
        item.type = '?';
    } else {
        item.update = summary[0];
        item.type = summary[1];
        if (std::string_view("<>ch.").find(item.update) == std::string_view::npos ||
            std::string_view("fdLDS").find(item.type) == std::string_view::npos)
            return std::nullopt;
        item.changes = std::string(summary.substr(2));
    }
    // The size, one space, then the name; every later character, a leading space included, belongs
    // to the name.
    std::string_view rest = line.substr(summary_length + 1);
    std::optional<std::uint64_t> size = take_number(rest);
    if (!size || rest.size() < 2 || rest[0] != ' ')
        return std::nullopt;
    item.size = *size;
    item.path = without_rsync_escapes(rest.substr(1));
    // A trailing "/" is dropped only from names longer than one character, so "./" becomes ".";
    // for a deletion that slash is the only sign of a folder.
    if (item.path.size() > 1 && item.path.back() == '/') {
        item.path.pop_back();
        if (item.deleting)
            item.type = 'd';
    }
    if (item.deleting && item.type == '?')
        item.type = 'f';
    return item;
}

bool item_is_new(const rsync_item& item)
{
    // ">f.st......" fails, as does any deletion, whose changes are empty.
    return !item.deleting && !item.changes.empty() && all_of(item.changes, '+');
}

std::optional<std::uint64_t> regular_file_count(std::string_view stats_line)
{
    if (!stats_line.starts_with("Number of files: "))
        return std::nullopt;
    // rsync leaves out a kind it has none of: "Number of files: 1 (dir: 1)".
    std::size_t reg = stats_line.find("reg: ");
    if (reg == std::string_view::npos)
        return 0;
    std::string_view rest = stats_line.substr(reg + 5);
    return take_number(rest);
}

std::optional<std::string> unmade_item_path(std::string_view error_line)
{
    if (!error_line.starts_with("could not make way for "))
        return std::nullopt;
    // The prefix holds no ": ", so the first one ends the kind of item, and any ": " inside the
    // path is kept.
    std::size_t colon = error_line.find(": ");
    if (colon == std::string_view::npos)
        return std::nullopt;
    return without_rsync_escapes(error_line.substr(colon + 2));
}
