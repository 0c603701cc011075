// What the fuzz targets share: stopping on a broken property, a scratch directory for
// the targets that read files, and the library set-up some of the code needs.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "platform/clock.h"

// Ends the fuzz run with the property's name when it does not hold; libFuzzer then
// keeps the input that broke it.
void require(bool holds, const char* property);

// A directory of this process's own below $TMPDIR (or /tmp), made on the first call.
const std::string& scratch_directory();

// Writes the bytes to the file, replacing it.
void write_file(const std::string& path, const std::string& bytes);

// UTF-8 text format and the library's file and text services without any window, as the
// program has them after its start-up.
void set_up_library();

// The text as the program receives it from the configuration reader or the system: a C
// string, so everything from the first zero byte on is gone.
std::string as_c_string(const std::string& bytes);

// True for the second to last bytes of a UTF-8 sequence.
bool continuation_byte(char c);

// The length of the well-formed UTF-8 character at text[at] (the byte ranges of the
// Unicode standard: no overlong form, no surrogate, nothing past U+10FFFF); 0 when the
// bytes there are malformed or the text ends inside the character.
std::size_t well_formed_length(const std::string& text, std::size_t at);

// Where a cut of the text at max_bytes falls when it must not split a well-formed
// character: max_bytes, or the start of the character the limit falls inside. Malformed
// bytes are no character and may be cut anywhere.
std::size_t whole_character_cut(const std::string& text, std::size_t max_bytes);

// The text as the program reads it: each malformed part one U+FFFD (via UTF-16).
std::string as_read(const std::string& text);

// A time as the system clock gives it: every field within its range.
utc_time consume_utc_time(FuzzedDataProvider& input);

// The text with ASCII letters in the other case; other bytes as they are.
std::string swap_ascii_case(std::string text);

// The non-empty pieces of text between any of the separator characters.
std::vector<std::string> nonempty_pieces(const std::string& text, const std::string& separators);
