// Sections and keys of config.txt that a run never reads.
#include "run/config_check.h"

#include <algorithm>
#include <map>

#include "platform/text.h"
#include "run/config_keys.h"

namespace {

// Edits between two texts: added, dropped or changed characters, and two neighbours
// swapped (the typing slips "lable" and "hots" are one each).
std::size_t edit_distance(const std::u32string& a, const std::u32string& b)
{
    // d[i][j] holds the edits between the first i characters of a and the first j of b, filled row
    // by row; the answer is the bottom-right cell. "hots" against "host" costs 1 through the swap
    // step, where adding, dropping and changing alone would cost 2.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty prefix the distance is the other prefix's length, so d[3][0] is 3.
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            // Drop a character of a, add one of b, or match or change the last pair.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Swap of two neighbours: for "lable" and "label", at i = j = 5 the pair "le" is "el"
            // reversed, so d[5][5] becomes d[3][3] + 1 = 0 + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Edits count characters, not bytes; decode_utf8 moves i past each character it reads.
std::u32string characters(std::string_view text)
{
    std::u32string out;
    std::string bytes(text);
    for (std::size_t i = 0; i < bytes.size();)
        out += decode_utf8(bytes, i);
    return out;
}

// Copies the string_view tables into the strings that one_of and nearest_name take.
std::vector<std::string> names_of(const std::string_view* first, const std::string_view* last)
{
    return std::vector<std::string>(first, last);
}

bool one_of(const std::string& name, const std::vector<std::string>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The digits after prefix as a number (at most 9 of them are read); no value when name
// is not prefix followed by digits only.
std::optional<long> digits_after(const std::string& name, std::string_view prefix)
{
    // A name no longer than the prefix, such as "cmd" alone, has no digits and gives no value.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Leading zeros go before the length test, so "cmd01" gives 1 and "cmd000" gives 0.
    std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    // More than nine significant digits give 1000000000, which is at least numbered_entries and
    // keeps std::stol from overflowing a long.
    return digits.size() > 9 ? 1000000000L : std::stol(digits);
}

std::string with_suggestion(const std::string& what, const std::optional<std::string>& name)
{
    return name ? what + "; did you mean " + *name + "?" : what;
}

// What is wrong with a numbered name that a run does not read ("dir01", "cmd1024"), or
// nothing when the name is not of that form.
std::optional<std::string> numbered_name_problem(const std::string& name, std::string_view prefix,
                                                 const std::string& what, bool bracketed)
{
    // Only section_problem calls this, for names the run rejects, so a number below
    // numbered_entries means the digits had leading zeros: "dir01" gets "did you mean [dir1]?",
    // while "dir1024" gets the range "[dir0] to [dir1023] only".
    std::optional<long> number = digits_after(name, prefix);
    if (!number)
        return std::nullopt;
    std::string open = bracketed ? "[" : "";
    std::string close = bracketed ? "]" : "";
    std::string family = open + std::string(prefix);
    if (*number < numbered_entries)
        return with_suggestion(what, family + std::to_string(*number) + close);
    return what + " (" + family + "0" + close + " to " + family +
           std::to_string(numbered_entries - 1) + close + " only)";
}

// none is the place above the first section, where a key's section text is empty.
enum class section_kind { none, defaults, commands, directory, unknown };

// Takes a folded section line with its brackets, or an empty text for no section; the first and
// last characters are cut off, so a non-empty argument must be at least two characters long.
section_kind kind_of(const std::string& folded_section_line)
{
    if (folded_section_line.empty())
        return section_kind::none;
    std::string inner = folded_section_line.substr(1, folded_section_line.size() - 2);
    if (inner == default_section)
        return section_kind::defaults;
    if (std::find(std::begin(command_sections), std::end(command_sections), inner) !=
        std::end(command_sections))
        return section_kind::commands;
    // entry_number accepts dir0 to dir1023 only, with no leading zeros, signs or blanks, as the
    // tests show.
    if (entry_number(inner, "dir"))
        return section_kind::directory;
    return section_kind::unknown;
}

// Tries the explanations in order: a dir number ("[dir01]", "[dir1024]"), a near miss of
// [default], [prerun] or [postrun] ("[defualt]"), then any other name starting with dir
// ("[dirs]"), which gets the range.
std::string section_problem(const std::string& folded_line)
{
    const std::string what = "a section a run never reads";
    std::string inner = folded_line.substr(1, folded_line.size() - 2);
    if (std::optional<std::string> numbered = numbered_name_problem(inner, "dir", what, true))
        return *numbered;
    std::vector<std::string> known = {std::string(default_section)};
    for (std::string_view name : command_sections)
        known.emplace_back(name);
    if (std::optional<std::string> near = nearest_name(inner, known))
        return with_suggestion(what, "[" + *near + "]");
    if (inner.rfind("dir", 0) == 0)
        return what + " ([dir0] to [dir" + std::to_string(numbered_entries - 1) + "] only)";
    return what;
}

// Only keys key_is_read rejects reach here, and key is the folded name, so messages show it as
// folded.
std::string key_problem(section_kind kind, const std::string& key)
{
    const std::vector<std::string> defaults =
        names_of(std::begin(default_keys), std::end(default_keys));
    const std::vector<std::string> directory =
        names_of(std::begin(directory_keys), std::end(directory_keys));
    switch (kind) {
    case section_kind::commands: {
        const std::string what = "a key this section does not read (commands are cmd0 to cmd" +
                                 std::to_string(numbered_entries - 1) + ")";
        // A cmd number with leading zeros ("cmd01") gets its plain form; one of numbered_entries
        // or more gets the range alone.
        if (std::optional<long> number = digits_after(key, "cmd"))
            return *number < numbered_entries
                       ? with_suggestion(what, "cmd" + std::to_string(*number))
                       : what;
        // Otherwise the key's text from its first digit goes after "cmd" and is offered only when
        // that is a command name near the written key: "cdm5" becomes "cmd5" at one swap, while
        // "x5" is three edits from "cmd5" and gets no suggestion.
        std::size_t digits = key.find_first_of("0123456789");
        std::string near = "cmd" + (digits == std::string::npos ? "" : key.substr(digits));
        if (digits != std::string::npos && entry_number(near, "cmd") &&
            nearest_name(key, {near}))
            return with_suggestion(what, near);
        return what;
    }
    case section_kind::defaults:
        // Keys only a directory section reads, such as path, get their own words; keys both
        // sections read are accepted by key_is_read and never come here.
        if (one_of(key, directory))
            return "only [dirN] sections read " + key;
        if (digits_after(key, "cmd"))
            return "only [prerun] and [postrun] read commands";
        return with_suggestion("a key [default] does not read", nearest_name(key, defaults));
    case section_kind::directory:
        if (digits_after(key, "cmd"))
            return "only [prerun] and [postrun] read commands";
        return with_suggestion("a key a directory section does not read",
                               nearest_name(key, directory));
    default:
        return "a key a run never reads";
    }
}

// [default] and [dirN] read their fixed key tables, [prerun] and [postrun] read the cmd names
// entry_number accepts, and a line above the first section or in an unknown section reads nothing.
bool key_is_read(section_kind kind, const std::string& key)
{
    switch (kind) {
    case section_kind::defaults:
        return one_of(key, names_of(std::begin(default_keys), std::end(default_keys)));
    case section_kind::directory:
        return one_of(key, names_of(std::begin(directory_keys), std::end(directory_keys)));
    case section_kind::commands:
        return entry_number(key, "cmd").has_value();
    default:
        return false;
    }
}

// A line whose name begins with "[" but that opens no section, such as "[ dir1 ]": what
// it would be without its blanks, when that is a section a run reads.
std::optional<std::string> intended_section(const std::string& text)
{
    // Only spaces and tabs are removed; "[ dir1 ]" becomes "[dir1]", which is offered with its
    // letter case as written.
    std::string joined;
    for (char c : text)
        if (c != ' ' && c != '\t')
            joined += c;
    std::string folded = folded_name(joined);
    // The size test keeps texts shorter than three characters, such as "[]", away from kind_of,
    // which cuts two characters off its argument.
    if (folded.size() > 2 && folded.front() == '[' && folded.back() == ']' &&
        kind_of(folded) != section_kind::unknown)
        return joined;
    return std::nullopt;
}

}  // namespace

std::string format_problem(const config_problem& problem)
{
    std::string text = problem.file;
    if (problem.line > 0)
        text += ":" + std::to_string(problem.line);
    std::string place = problem.section;
    if (!problem.key.empty())
        place += (place.empty() ? "" : " ") + problem.key;
    if (!place.empty())
        text += ": " + place;
    return text + ": " + problem.what;
}

std::string folded_name(std::string_view name)
{
    std::string out;
    std::string bytes(name);
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t start = i;
        char32_t code = decode_utf8(bytes, i);
        // A U+FFFD result is copied as its source bytes rather than re-encoded.
        if (code == U'\uFFFD') {
            out.append(bytes, start, i - start);
            continue;
        }
        auto folded = static_cast<char32_t>(fold_letter_case(static_cast<std::int32_t>(code)));
        // Characters the fold leaves alone keep their original bytes.
        if (folded == code) {
            out.append(bytes, start, i - start);
            continue;
        }
        // The folded character in UTF-8.
        if (folded < 0x80) {
            out += static_cast<char>(folded);
        } else if (folded < 0x800) {
            // Two bytes: the high five bits after 110 and the low six after 10, so 0xE9 gives 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | (folded >> 6));
            out += static_cast<char>(0x80 | (folded & 0x3F));
        } else {
            // Three bytes: four bits after 1110, then two groups of six after 10.
            out += static_cast<char>(0xE0 | (folded >> 12));
            out += static_cast<char>(0x80 | ((folded >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (folded & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> nearest_name(std::string_view written,
                                        const std::vector<std::string>& known)
{
    // The written name is folded; the known names are compared as given.
    std::u32string typed = characters(folded_name(written));
    std::optional<std::string> best;
    // Starting at 3 admits distances 0 to 2 only, and the strict < keeps the first of equally near
    // names in known's order.
    std::size_t best_distance = 3;
    for (const std::string& name : known) {
        std::u32string candidate = characters(name);
        std::size_t distance = edit_distance(typed, candidate);
        // A name must be longer than twice the distance: "pth" against "path" (1 edit, 4
        // characters) passes, but 2 edits against a 4-character name fail, as 4 is not below 4.
        if (distance < best_distance && 2 * distance < candidate.size()) {
            best = name;
            best_distance = distance;
        }
    }
    return best;
}

std::vector<config_problem> check_config_names(const std::vector<config_line>& lines)
{
    std::vector<config_problem> problems;
    // Folded names make "path" and "PATH" one entry, and every block of one section shares the
    // same entries.
    std::map<std::string, int> first_lines;  // folded section + '\0' + folded key
    for (const config_line& line : lines) {
        if (line.opens_section) {
            std::string folded = folded_name(line.name);
            if (kind_of(folded) == section_kind::unknown)
                problems.push_back({line.number, line.name, "", section_problem(folded)});
            continue;
        }
        // A name starting with "[" on a line that opens no section, such as "[ dir1 ]" or "[k =
        // 1"; the whole line text is shown in place of a section.
        if (line.name.front() == '[') {
            problems.push_back({line.number, line.text, "",
                                with_suggestion("not a section line (a section is one word in "
                                                "square brackets)",
                                                intended_section(line.text))});
            continue;
        }
        std::string section = folded_name(line.section);
        std::string key = folded_name(line.name);
        section_kind kind = kind_of(section);
        if (kind == section_kind::unknown)
            continue;  // its section is reported already
        if (kind == section_kind::none) {
            // The section stays empty, so format_problem prints "config.txt:1: host: ...".
            problems.push_back({line.number, "", line.name,
                                "a key above the first section, which a run never reads"});
            continue;
        }
        // Unread keys are reported here and never enter first_lines, so repeats are looked for
        // among keys a run reads.
        if (!key_is_read(kind, key)) {
            problems.push_back({line.number, line.section, line.name, key_problem(kind, key)});
            continue;
        }
        // try_emplace keeps the first line: path then PATH in one [dir2] reports the second
        // against the first, while a second [dir0] block giving host for the first time is no
        // repeat.
        auto [first, inserted] = first_lines.try_emplace(section + '\0' + key, line.number);
        if (!inserted)
            problems.push_back({line.number, line.section, line.name,
                                "given again in this section; a run reads only line " +
                                    std::to_string(first->second)});
    }
    return problems;
}

config_line_index index_config_lines(const std::vector<config_line>& lines)
{
    config_line_index index;
    // try_emplace keeps the first line of each name, the one a run reads; the index holds pointers
    // into lines.
    for (const config_line& line : lines) {
        if (line.opens_section)
            index.sections.try_emplace(folded_name(line.name), &line);
        else
            index.keys.try_emplace(folded_name(line.section) + '\0' + folded_name(line.name),
                                   &line);
    }
    return index;
}

const config_line* find_config_line(const config_line_index& index, std::string_view section,
                                    std::string_view key)
{
    // The caller's bare section gets brackets so it matches the stored folded "[name]" lines,
    // whose section text keeps its brackets.
    auto found = index.keys.find("[" + folded_name(section) + "]" + '\0' + folded_name(key));
    return found == index.keys.end() ? nullptr : found->second;
}

const config_line* find_section_line(const config_line_index& index, std::string_view section)
{
    auto found = index.sections.find("[" + folded_name(section) + "]");
    return found == index.sections.end() ? nullptr : found->second;
}
