// The mode decision: the program's options, and the rules that read them.
#include "run/mode.h"

#include <array>

#include "platform/text.h"
#include "run/outcome_report.h"

namespace {

// An option the program knows: "--word" or "/word", or one of its other spellings.
struct known_option {
    const char* word;
    std::array<const char*, 2> other_spellings{};  // null: none
    mode chooses = mode::backup;                   // backup: it chooses no mode
    bool run_flags::*flag = nullptr;               // the flag it sets, or null
    bool takes_the_rest = false;                   // every later argument is the mode's own
};

// A new mode is one row here (and its driver called from main); a flag of a mode, one row
// and its member of run_flags.
constexpr known_option known_options[] = {
    {"help", {"-h", "/?"}, mode::help},
    {"version", {}, mode::version},
    {"check", {}, mode::check},
    {"list", {}, mode::list},
    {"restore", {}, mode::restore, nullptr, true},
    {"verify", {}, mode::verify, nullptr, true},
    {"shutdown", {}, mode::backup, &run_flags::shutdown_when_finished},
    {"silent", {}, mode::backup, &run_flags::silent_mode},
    {"strict", {}, mode::backup, &run_flags::strict},
};

// True when the argument is the word after "--" or "/", in any letter case.
bool names_word(const std::string& argument, const char* word)
{
    for (const std::string prefix : {"--", "/"})
        if (argument.size() > prefix.size() && argument.compare(0, prefix.size(), prefix) == 0 &&
            equals_ignoring_ascii_case(argument.substr(prefix.size()), word))
            return true;
    return false;
}

const known_option* find_option(const std::string& argument)
{
    for (const known_option& option : known_options) {
        if (names_word(argument, option.word))
            return &option;
        for (const char* spelling : option.other_spellings)
            if (spelling != nullptr && equals_ignoring_ascii_case(argument, spelling))
                return &option;
    }
    return nullptr;
}

bool looks_like_option(const std::string& argument, option_syntax syntax)
{
    if (argument.size() < 2)
        return false;
    return argument[0] == '-' || (argument[0] == '/' && syntax.slash_words_are_options);
}

// The word of the given option that chose the mode.
const char* given_mode_word(const std::vector<const known_option*>& given, mode chosen)
{
    for (const known_option* option : given)
        if (option->chooses == chosen)
            return option->word;
    return "";
}

start_request wrong_usage(std::string mistake)
{
    start_request request;
    request.chosen = mode::wrong_usage;
    request.mistake = std::move(mistake);
    return request;
}

// The request of a mode that reads the words after its flag; wrong usage when they do not
// read, or when words stand before the flag.
start_request read_mode_words(start_request request, const std::vector<std::string>& words,
                              option_syntax syntax)
{
    if (request.chosen != mode::restore && request.chosen != mode::verify)
        return request;
    const char* flag = request.chosen == mode::restore ? "--restore" : "--verify";
    if (!request.operands.empty())
        return wrong_usage(one_line_text(request.operands.front(), false) + " before " + flag +
                           ": its words go after it");
    std::string problem;
    if (request.chosen == mode::restore) {
        restore_request_reading read = read_restore_request(words, syntax.slash_words_are_options);
        request.restore = read.request;
        problem = read.problem;
    } else {
        verify_request_reading read = read_verify_request(words, syntax.slash_words_are_options);
        request.verify = read.request;
        problem = read.problem;
    }
    if (!problem.empty())
        return wrong_usage(problem);
    return request;
}

}  // namespace

start_request decide_mode(const std::vector<std::string>& arguments, option_syntax syntax)
{
    std::vector<const known_option*> given;
    std::vector<std::string> operands;
    std::vector<std::string> mode_words;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!options_ended && argument == "--") {
            options_ended = true;
            continue;
        }
        const known_option* option = options_ended ? nullptr : find_option(argument);
        if (option != nullptr && option->takes_the_rest) {
            given.push_back(option);
            mode_words.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            // The mode reads its own words; only a request for help or the version wins.
            for (const std::string& word : mode_words) {
                if (word == "--")
                    break;
                const known_option* answer = find_option(word);
                if (answer != nullptr && (answer->chooses == mode::help || answer->chooses == mode::version))
                    given.push_back(answer);
            }
            break;
        }
        if (option != nullptr)
            given.push_back(option);
        else if (!options_ended && looks_like_option(argument, syntax))
            // Named as one line, quoted when it holds blanks or control characters.
            return wrong_usage("unknown option " + one_line_text(argument, false));
        else
            operands.push_back(argument);
    }

    start_request request;
    for (mode answer : {mode::help, mode::version})
        for (const known_option* option : given)
            if (option->chooses == answer) {
                request.chosen = answer;
                return request;
            }
    // One start does one thing: two modes are never mixed.
    for (const known_option* option : given) {
        if (option->chooses == mode::backup || option->chooses == request.chosen)
            continue;
        if (request.chosen != mode::backup)
            return wrong_usage(std::string("--") + given_mode_word(given, request.chosen) +
                               " and --" + option->word + " cannot be given together");
        request.chosen = option->chooses;
    }
    for (const known_option* option : given)
        if (option->flag != nullptr)
            request.flags.*(option->flag) = true;
    request.operands = std::move(operands);
    return read_mode_words(std::move(request), mode_words, syntax);
}

std::vector<std::string> known_option_words()
{
    std::vector<std::string> words;
    for (const known_option& option : known_options)
        words.push_back(std::string("--") + option.word);
    return words;
}
