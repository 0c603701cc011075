// Splitting command-line text: a command line into its program word and parameter
// text, and a parameter text into the arguments a program would see on Windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The longest program word a command line may hold.
constexpr std::size_t max_program_word_bytes = 260;

// The longest command line that is run; a longer one is refused, never cut.
constexpr std::size_t max_command_line_bytes = 4095;

struct command_words {
    std::string program;
    std::optional<std::string> parameters;  // absent when nothing follows the program
    bool unclosed_quote = false;            // the program's opening quote is never closed
};

// Why a command line is refused before anything starts: never cut, since a cut line
// could run something other than what was configured.
enum class command_refusal {
    none,
    line_too_long,     // longer than max_command_line_bytes
    program_too_long,  // a program word longer than max_program_word_bytes
    unclosed_quote,    // the program's opening quote is never closed
};

// The refusal of a line and its words (as split_command_line gave them), or none.
command_refusal refusal_of(const std::string& line, const command_words& words);

// Skips leading blanks and takes the first word up to the next blank. Only the blank
// (0x20) separates: tabs belong to the word. The parameters are everything after that
// one blank, verbatim (further blanks included), absent when nothing follows it.
// A word that starts with a double quote runs to the closing quote instead, and the
// program is what stands between the two quotes (a program path may hold blanks); the
// parameters are the rest of the line after the closing quote, less one blank that
// follows it. Without a closing quote, unclosed_quote is set and the program holds the
// rest of the line as written. No value when the line holds no word.
std::optional<command_words> split_command_line(const std::string& line);

// Splits a parameter text into arguments by the rules of the Microsoft C runtime, so
// that one configured command behaves alike on every system:
// - blanks and tabs outside double quotes separate arguments;
// - a double quote starts or ends a quoted run and is dropped; "" inside a quoted run
//   is one literal quote and the run goes on;
// - 2n backslashes before a double quote give n backslashes, and the quote acts as
//   above; 2n+1 backslashes before a double quote give n backslashes and a literal quote;
// - backslashes not followed by a double quote are literal.
// An unclosed quoted run ends with the text. "" on its own is one empty argument.
std::vector<std::string> split_parameters(const std::string& parameters);
