// Text helpers: printf-style formatting with the program's 4095-byte cut, and the
// UTF-8 <-> UTF-16 conversions that wide-character system interfaces need.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format_check.h"

// Longest formatted message the program keeps, in bytes; a longer one is cut.
constexpr std::size_t max_message_bytes = 4095;

// printf-style formatting, cut at max_bytes bytes on a whole UTF-8 character, so that a
// cut text is still valid wherever it goes (a dialog program refuses a broken one).
std::string format_cut(std::size_t max_bytes, const char* format, ...)
    QUORVEL_PRINTF_FORMAT(2, 3);
std::string vformat_cut(std::size_t max_bytes, const char* format, va_list args);

// The number with "," between each group of three digits: 1234567 gives "1,234,567".
std::string with_thousands(std::uint64_t number);

// True for the bytes that continue a UTF-8 sequence (10xxxxxx).
bool utf8_continuation_byte(char c);

// The longest start of the text of at most max_bytes bytes that does not end inside a
// well-formed UTF-8 character. Malformed bytes are no character: they are cut where the
// limit falls, so a cut never backs over more than three bytes.
std::string cut_on_character(const std::string& text, std::size_t max_bytes);

// The text whole when it has at most max_characters UTF-8 characters; otherwise its first
// max_characters - 3 characters followed by "...".
std::string shorten_with_dots(const std::string& text, std::size_t max_characters);

// The pieces of text between runs of the separator characters, in order; empty pieces
// (from leading, trailing or repeated separators) are dropped.
std::vector<std::string> split_nonempty(const std::string& text, const std::string& separators);

// The lines of a program's output, without their line ends (a line feed, and a carriage
// return before it, as Windows programs write); the last line needs none. Empty lines
// are kept. The views point into text.
std::vector<std::string_view> text_lines(std::string_view text);

// True when the texts are equal once ASCII letters are folded to one case; other bytes
// must match exactly.
bool equals_ignoring_ascii_case(const std::string& a, const std::string& b);

// The text with its ASCII capital letters made small; other bytes stay as they are.
std::string ascii_lowercase(std::string text);

// Decodes the UTF-8 character at text[i] and moves i past it. A malformed sequence
// gives U+FFFD, and i moves past its longest well-begun part (at least one byte).
char32_t decode_utf8(std::string_view text, std::size_t& i);

// The text with each malformed part read by decode_utf8 replaced by U+FFFD, so that any
// UTF-8 reader takes it as the same characters.
std::string well_formed_utf8(const std::string& text);

// UTF-16 form of a UTF-8 text. An empty input gives no value, never an empty string;
// malformed sequences become U+FFFD.
std::optional<std::u16string> utf8_to_wide(const std::string& text);

// UTF-8 form of a UTF-16 text. An empty input gives no value; unpaired surrogates
// become U+FFFD.
std::optional<std::string> wide_to_utf8(const std::u16string& text);
