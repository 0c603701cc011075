// Parsing of configuration text and constant-time lookups, as the library's reader finds
// values in well-formed text, down to its 256-byte section-name buffer; bytes that are
// not UTF-8 stand for themselves.
#include "run/config_reader.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/text.h"

namespace {

// A byte that is not part of well-formed UTF-8 reads as this plus its value: beyond every
// character, so it is no blank, "=", "#" or bracket, folds to itself and never equals a
// character.
constexpr std::int32_t raw_byte_base = 0x40000000;

// The library builds the bracketed section name of a lookup in a 256-byte buffer:
// at most 254 bytes before the closing bracket.
constexpr std::size_t section_name_room = 254;

struct decoded {
    std::int32_t code;
    std::size_t width;  // bytes it takes in the text
};

// The character at pos: a well-formed UTF-8 sequence as its character, any other byte
// alone as raw_byte_base + its value.
decoded decode_at(std::string_view text, std::size_t pos)
{
    auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t end = pos;
    char32_t c = decode_utf8(text, end);
    if (c == 0xFFFD && text.compare(pos, end - pos, "\xEF\xBF\xBD") != 0)
        return {raw_byte_base + lead, 1};
    return {static_cast<std::int32_t>(c), end - pos};
}

// Bytes a character takes in the text.
std::size_t encoded_width(std::int32_t code)
{
    if (code < 0x80 || code >= raw_byte_base)
        return 1;
    return code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// The characters of a text up to its end or its first NUL, which ends a text as it
// ends a C string.
void decode_text(std::string_view text, std::vector<std::int32_t>& codes)
{
    codes.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        decoded d = decode_at(text, pos);
        if (d.code == 0)
            break;
        codes.push_back(d.code);
        pos += d.width;
    }
}

// Appends the folded form of codes to a table key: each folded character as a
// variable-length number, a prefix-free code, so that distinct names give distinct keys
// and a 0 byte can separate section and key.
void append_folded(std::string& key, const std::vector<std::int32_t>& codes)
{
    for (std::int32_t code : codes) {
        auto bits = static_cast<std::uint32_t>(fold_letter_case(code));
        while (bits >= 0x80) {
            key += static_cast<char>(0x80 | (bits & 0x7F));
            bits >>= 7;
        }
        key += static_cast<char>(bits);
    }
}

// The section name a lookup searches for, bracketed and cut as the library does.
void bracket_section(const std::vector<std::int32_t>& section, std::vector<std::int32_t>& out)
{
    out.clear();
    if (section.empty())
        return;
    std::size_t bytes = 0;
    if (section.front() != '[') {
        out.push_back('[');
        bytes = 1;
    }
    for (std::int32_t code : section) {
        std::size_t width = encoded_width(code);
        if (bytes + width > section_name_room)
            break;
        out.push_back(code);
        bytes += width;
    }
    if (out.back() != ']')
        out.push_back(']');
}

bool is_section_line(const std::vector<std::int32_t>& name)
{
    return !name.empty() && name.front() == '[' && name.back() == ']';
}

// The table being built and storage reused from line to line.
struct parse_state {
    config_table table;
    std::string section_key;  // folded current section + '\0'
    std::vector<std::int32_t> name_codes;
    std::string key;
    std::vector<config_line>* lines = nullptr;  // where named lines go, when asked for
    int line_number = 1;
    std::string section_written;
};

// Where the name and the value of a line stand in it.
struct line_parts {
    std::size_t name_begin = 0, name_end = 0, value_begin = 0, value_end = 0;
};

// The name runs from the first character that is not a blank up to a blank, "=" or "#";
// after it, blanks and "=" signs are skipped, and the value is the rest without its
// trailing blanks. Found character by character, so no byte can hide them.
line_parts split_line(std::string_view line)
{
    line_parts parts;
    std::size_t pos = 0;
    auto at = [&] { return decode_at(line, pos); };
    for (decoded d; pos < line.size() && is_config_blank((d = at()).code);)
        pos += d.width;
    parts.name_begin = pos;
    for (decoded d; pos < line.size() && !is_config_blank((d = at()).code) && d.code != '=' &&
                    d.code != '#';)
        pos += d.width;
    parts.name_end = pos;
    for (decoded d; pos < line.size() && (is_config_blank((d = at()).code) || d.code == '=');)
        pos += d.width;
    parts.value_begin = parts.value_end = pos;
    while (pos < line.size()) {
        decoded d = at();
        pos += d.width;
        if (!is_config_blank(d.code))
            parts.value_end = pos;
    }
    return parts;
}

void note_line(parse_state& state, bool opens_section, std::string_view name,
               const std::string& value, std::string_view line, const line_parts& parts)
{
    if (state.lines == nullptr)
        return;
    config_line noted;
    noted.number = state.line_number;
    noted.opens_section = opens_section;
    noted.section = state.section_written;
    noted.name = name;
    noted.value = value;
    noted.text = line.substr(parts.name_begin, parts.value_end - parts.name_begin);
    if (opens_section)
        state.section_written = noted.name;
    state.lines->push_back(std::move(noted));
}

void read_line(parse_state& state, std::string_view line)
{
    // A NUL ends the line's text, as it ends a C string.
    line = line.substr(0, line.find('\0'));
    const line_parts parts = split_line(line);
    if (parts.name_end == parts.name_begin)
        return;  // blank line or comment
    std::string_view name = line.substr(parts.name_begin, parts.name_end - parts.name_begin);
    std::string value(line.substr(parts.value_begin, parts.value_end - parts.value_begin));

    decode_text(name, state.name_codes);
    state.key.clear();
    append_folded(state.key, state.name_codes);
    if (state.name_codes.front() == '[')
        state.table.bracket_names.try_emplace(state.key, value);
    const bool opens_section = is_section_line(state.name_codes);
    note_line(state, opens_section, name, value, line, parts);
    if (opens_section) {
        state.section_key = state.key;
        state.section_key += '\0';
        return;
    }
    state.table.values.try_emplace(state.section_key + state.key, std::move(value));
}

}  // namespace

config_table parse_config_text(std::string_view text, std::vector<config_line>* lines)
{
    parse_state state;
    state.lines = lines;
    state.section_key.assign(1, '\0');
    // Roughly one entry a line: growing the table step by step would cost more.
    state.table.values.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    // A line ends at every LF or CR byte, whatever stands before it. The LF of a CR LF
    // pair ends an empty line of its own, which adds nothing.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        read_line(state, text.substr(pos, end - pos));
        // Editors count LF, CR LF and a lone CR as one line break each.
        if (end < text.size() && (text[end] == '\n' || end + 1 >= text.size() || text[end + 1] != '\n'))
            ++state.line_number;
        pos = end + 1;
    }
    return std::move(state.table);
}

const std::string* find_config_entry(const config_table& table, std::string_view section,
                                     std::string_view key)
{
    // Reused between lookups, so that a lookup costs no allocations.
    thread_local std::vector<std::int32_t> key_codes;
    thread_local std::vector<std::int32_t> section_codes;
    thread_local std::vector<std::int32_t> bracketed;
    thread_local std::string lookup;

    decode_text(key, key_codes);
    decode_text(section, section_codes);
    bracket_section(section_codes, bracketed);
    // A key or a section beginning with "#" is looked up by the library in its own
    // in-memory settings, never in the file.
    if ((!key_codes.empty() && key_codes.front() == '#') ||
        (bracketed.size() > 1 && bracketed[1] == '#'))
        return nullptr;
    lookup.clear();
    if (!key_codes.empty() && key_codes.front() == '[') {
        append_folded(lookup, key_codes);
        auto found = table.bracket_names.find(lookup);
        return found == table.bracket_names.end() ? nullptr : &found->second;
    }
    append_folded(lookup, bracketed);
    lookup += '\0';
    append_folded(lookup, key_codes);
    auto found = table.values.find(lookup);
    return found == table.values.end() ? nullptr : &found->second;
}

namespace {

// The library's lower-case table, as ranges: every stride-th character from first to
// last moves by delta.
struct case_range {
    std::int32_t first;
    std::int32_t last;
    std::int32_t stride;
    std::int32_t delta;
};

constexpr case_range lower_case_ranges[] = {
    {0x0041, 0x005A, 1, 32},   {0x00C0, 0x00D6, 1, 32},   {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1},    {0x0130, 0x0130, 1, -199}, {0x0132, 0x0136, 2, 1},
    {0x0139, 0x0147, 2, 1},    {0x014A, 0x0176, 2, 1},    {0x0178, 0x0178, 1, -121},
    {0x0179, 0x017D, 2, 1},    {0x0181, 0x0181, 1, 210},  {0x0182, 0x0184, 2, 1},
    {0x0186, 0x0186, 1, 206},  {0x0187, 0x0187, 1, 1},    {0x0189, 0x018A, 1, 205},
    {0x018B, 0x018B, 1, 1},    {0x018E, 0x018E, 1, 79},   {0x018F, 0x018F, 1, 202},
    {0x0190, 0x0190, 1, 203},  {0x0191, 0x0191, 1, 1},    {0x0193, 0x0193, 1, 205},
    {0x0194, 0x0194, 1, 207},  {0x0196, 0x0196, 1, 211},  {0x0197, 0x0197, 1, 209},
    {0x0198, 0x0198, 1, 1},    {0x019C, 0x019C, 1, 211},  {0x019D, 0x019D, 1, 213},
    {0x019F, 0x019F, 1, 214},  {0x01A0, 0x01A4, 2, 1},    {0x01A6, 0x01A6, 1, 218},
    {0x01A7, 0x01A7, 1, 1},    {0x01A9, 0x01A9, 1, 218},  {0x01AC, 0x01AC, 1, 1},
    {0x01AE, 0x01AE, 1, 218},  {0x01AF, 0x01AF, 1, 1},    {0x01B1, 0x01B2, 1, 217},
    {0x01B3, 0x01B5, 2, 1},    {0x01B7, 0x01B7, 1, 219},  {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1},    {0x01C4, 0x01C4, 1, 2},    {0x01C5, 0x01C5, 1, 1},
    {0x01C7, 0x01C7, 1, 2},    {0x01C8, 0x01C8, 1, 1},    {0x01CA, 0x01CA, 1, 2},
    {0x01CB, 0x01DB, 2, 1},    {0x01DE, 0x01EE, 2, 1},    {0x01F1, 0x01F1, 1, 2},
    {0x01F2, 0x01F4, 2, 1},    {0x01FA, 0x0216, 2, 1},    {0x0386, 0x0386, 1, 38},
    {0x0388, 0x038A, 1, 37},   {0x038C, 0x038C, 1, 64},   {0x038E, 0x038F, 1, 63},
    {0x0391, 0x03A1, 1, 32},   {0x03A3, 0x03AB, 1, 32},   {0x03E2, 0x03EE, 2, 1},
    {0x0401, 0x040C, 1, 80},   {0x040E, 0x040F, 1, 80},   {0x0410, 0x042F, 1, 32},
    {0x0460, 0x0480, 2, 1},    {0x0490, 0x04BE, 2, 1},    {0x04C1, 0x04C3, 2, 1},
    {0x04C7, 0x04C7, 1, 1},    {0x04CB, 0x04CB, 1, 1},    {0x04D0, 0x04EA, 2, 1},
    {0x04EE, 0x04F4, 2, 1},    {0x04F8, 0x04F8, 1, 1},    {0x0531, 0x0556, 1, 48},
    {0x10A0, 0x10C5, 1, 48},   {0x1E00, 0x1E94, 2, 1},    {0x1EA0, 0x1EF8, 2, 1},
    {0x1F08, 0x1F0F, 1, -8},   {0x1F18, 0x1F1D, 1, -8},   {0x1F28, 0x1F2F, 1, -8},
    {0x1F38, 0x1F3F, 1, -8},   {0x1F48, 0x1F4D, 1, -8},   {0x1F59, 0x1F5F, 2, -8},
    {0x1F68, 0x1F6F, 1, -8},   {0x1F88, 0x1F8F, 1, -8},   {0x1F98, 0x1F9F, 1, -8},
    {0x1FA8, 0x1FAF, 1, -8},   {0x1FB8, 0x1FB9, 1, -8},   {0x1FBA, 0x1FBB, 1, -74},
    {0x1FBC, 0x1FBC, 1, -9},   {0x1FC8, 0x1FCB, 1, -86},  {0x1FCC, 0x1FCC, 1, -9},
    {0x1FD8, 0x1FD9, 1, -8},   {0x1FDA, 0x1FDB, 1, -100}, {0x1FE8, 0x1FE9, 1, -8},
    {0x1FEA, 0x1FEB, 1, -112}, {0x1FEC, 0x1FEC, 1, -7},   {0x1FF8, 0x1FF9, 1, -128},
    {0x1FFA, 0x1FFB, 1, -126}, {0x1FFC, 0x1FFC, 1, -9},   {0x2160, 0x216F, 1, 16},
    {0x24B6, 0x24CF, 1, 26},
};

}  // namespace

std::int32_t fold_letter_case(std::int32_t code)
{
    if (code < 0x80)
        return code >= 'A' && code <= 'Z' ? code + 32 : code;
    auto after = std::upper_bound(std::begin(lower_case_ranges), std::end(lower_case_ranges), code,
                                  [](std::int32_t c, const case_range& r) { return c < r.first; });
    if (after == std::begin(lower_case_ranges))
        return code;
    const case_range& range = *std::prev(after);
    if (code > range.last || (code - range.first) % range.stride != 0)
        return code;
    return code + range.delta;
}

bool is_config_blank(std::int32_t code)
{
    return code == ' ' || (code >= '\t' && code <= '\r') || code == 0x1680 ||
           (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x202F ||
           code == 0x3000;
}
