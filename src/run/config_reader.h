// The configuration reader: a file in the library's configuration syntax parsed once into
// hash tables, so that a lookup costs the same however large the file is. In well-formed
// UTF-8 it finds exactly what the library's own reader (set_config_file +
// get_config_string, UTF-8 text format) finds; bytes that are not UTF-8 it keeps as they
// stand instead of letting them swallow line ends and names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A parsed configuration file. Tables are keyed by names folded as the library compares
// them; where a name occurs more than once only its first occurrence is kept, because the
// library searches front to back and stops at the first match, even at an empty value.
struct config_table {
    // Folded section line + '\0' + folded key -> value. Keys above the first section
    // line have an empty section.
    std::unordered_map<std::string, std::string> values;
    // Folded name -> value for every name beginning with "[" (section lines included):
    // the library finds those from any section.
    std::unordered_map<std::string, std::string> bracket_names;
};

// One line of a configuration file that holds a name, as written, for reports that
// point at the line. The table above is what a run reads; these are what the file says.
struct config_line {
    int number = 0;           // counted from 1 as editors count lines (CR LF is one break)
    bool opens_section = false;
    std::string section;      // the section line above it as written; empty above the first
    std::string name;         // the name as written (a section line's with its brackets)
    std::string value;
    std::string text;         // the line from its name on, without trailing blanks
};

// Parses the bytes of a configuration file; every input gives a table. When lines is
// given, every line with a name is appended to it in file order.
//
// The syntax, as the library reads it: lines end at LF or CR (CR LF counts once); blanks
// before the name are skipped; the name runs up to a blank, "=" or "#"; a line without a
// name (blank, or "#" first) is a comment; after the name, blanks and "=" signs are
// skipped and the rest of the line, without trailing blanks, is the value. A name written
// in square brackets opens a section ("[dir3] anything" does too). Lines have no length
// limit; a NUL ends a line's text. A byte that is not part of well-formed UTF-8 (a file
// saved as Latin-1, say) is neither a blank nor a line end and stays in the name or
// value as it stands, so it changes nothing else in its line or any other: where the
// library's reader would lose a line end or a name to such a byte, this one does not.
config_table parse_config_text(std::string_view text, std::vector<config_line>* lines = nullptr);

// The stored value of key in section, or nullptr when the file gives none (an empty
// value is a value). An empty section means the part above the first section line; a
// section may be given with or without its square brackets and is cut to the library's
// 253 bytes. Names match without regard to letter case in the library's sense
// (fold_letter_case). A key beginning with "[" is found in any section; a key or section
// beginning with "#" is never found (the library keeps those in memory, not in files).
const std::string* find_config_entry(const config_table& table, std::string_view section,
                                     std::string_view key);

// The library's letter-case folding of one character (its utolower): ASCII, Latin-1,
// Latin Extended-A/B in part, Greek, Cyrillic, Armenian, Georgian, Latin Extended
// Additional, Greek Extended, Roman numerals and circled letters. Other characters,
// fullwidth letters among them, stay as they are.
std::int32_t fold_letter_case(std::int32_t code);

// The library's blank characters (its uisspace): TAB to CR, space, U+1680, U+2000 to
// U+200A, U+2028, U+202F and U+3000. U+00A0 is not one.
bool is_config_blank(std::int32_t code);
