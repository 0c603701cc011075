// The two splits of command-line text: program word and Windows-style arguments.
#include "exec/command_line.h"

std::optional<command_words> split_command_line(const std::string& line)
{
    // Only 0x20 is skipped; an empty line or one of blanks alone has no word.
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    command_words words;
    if (line[start] == '"') {
        std::size_t close = line.find('"', start + 1);
        if (close == std::string::npos) {
            // The program keeps the opening quote and everything after it, blanks included.
            words.program = line.substr(start);
            words.unclosed_quote = true;
            return words;
        }
        // For "/a b" -x, start is 0 and close is 5, so the program is the 4 bytes /a b.
        words.program = line.substr(start + 1, close - start - 1);
        std::size_t rest = close + 1;
        if (rest < line.size() && line[rest] == ' ')
            ++rest;
        if (rest < line.size())
            words.parameters = line.substr(rest);
        return words;
    }
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) {
        words.program = line.substr(start);
        return words;
    }
    words.program = line.substr(start, end - start);
    if (end + 1 < line.size())
        words.parameters = line.substr(end + 1);
    return words;
}

std::vector<std::string> split_parameters(const std::string& parameters)
{
    std::vector<std::string> arguments;
    const std::size_t size = parameters.size();
    std::size_t i = 0;
    // Stays false at the start of each argument, since a quoted run ends only with the text.
    bool quoted = false;
    for (;;) {
        while (i < size && (parameters[i] == ' ' || parameters[i] == '\t'))
            ++i;
        if (i == size)
            break;

        std::string argument;
        for (;;) {
            std::size_t backslashes = 0;
            while (i < size && parameters[i] == '\\') {
                ++i;
                ++backslashes;
            }
            bool copy = true;
            if (i < size && parameters[i] == '"') {
                // An even count makes the quote a delimiter; an odd count leaves copy set, so the
                // escaped quote is copied.
                if (backslashes % 2 == 0) {
                    if (quoted && i + 1 < size && parameters[i + 1] == '"')
                        ++i;  // the first of "" goes, the second is copied below
                    else {
                        copy = false;
                        quoted = !quoted;
                    }
                }
                // Halving serves both parities: three backslashes give one plus a literal quote,
                // four give two and the quote toggles the run.
                backslashes /= 2;
            }
            argument.append(backslashes, '\\');
            if (i == size || (!quoted && (parameters[i] == ' ' || parameters[i] == '\t')))
                break;
            if (copy)
                argument.push_back(parameters[i]);
            ++i;
        }
        // Two quotes with nothing between them toggle the run twice and push an empty argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

command_refusal refusal_of(const std::string& line, const command_words& words)
{
    // The length is checked first, so a line both too long and unclosed reports line_too_long.
    if (line.size() > max_command_line_bytes)
        return command_refusal::line_too_long;
    if (words.program.size() > max_program_word_bytes)
        return command_refusal::program_too_long;
    if (words.unclosed_quote)
        return command_refusal::unclosed_quote;
    return command_refusal::none;
}
