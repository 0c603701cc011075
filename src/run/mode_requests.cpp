// Reading the words of --restore and --verify.
#include "run/mode_requests.h"

#include "platform/text.h"
#include "run/as_of.h"
#include "run/outcome_report.h"

namespace {

// The option's name without its "--" or "/" in small letters ("to" for "--TO" and "/to");
// none when the word is no option of that spelling.
std::optional<std::string> option_name(const std::string& word)
{
    // A "--" prefix counts only with a name after it, so "--" alone returns none and is left to
    // the end-of-options test. One-dash spellings such as "-to" never name an option here.
    if (word.size() > 2 && word.compare(0, 2, "--") == 0)
        return ascii_lowercase(word.substr(2));
    // A slash word is read as a name whatever the syntax, so on POSIX too "/to" is taken as --to.
    // A "/" alone returns none.
    if (word.size() > 1 && word[0] == '/')
        return ascii_lowercase(word.substr(1));
    return std::nullopt;
}

// True for a word that reads as an option: "-x", "--word" (and "/word" where slashes
// begin options); "-", "/" alone and "--" do not.
bool looks_like_option(const std::string& word, bool slash_words_are_options)
{
    // Callers test for "--" before this, and a lone "-" or "/" stays an operand.
    return word.size() > 1 && word != "--" &&
           (word[0] == '-' || (word[0] == '/' && slash_words_are_options));
}

struct option_value {
    std::string name;
    std::optional<std::string> value;  // the text after "=", when written so
};

// A word naming one of the known options, with a value written after "=".
std::optional<option_value> known_option(const std::string& word,
                                         const std::vector<std::string>& known)
{
    std::optional<std::string> name = option_name(word);
    if (!name)
        return std::nullopt;
    // The name is split at its first "=". "--TO=Rel/Path" folds to "to=rel/path" with bare name
    // "to", and the value is then cut from the unfolded word, giving "Rel/Path". "--to=" gives an
    // empty value rather than none.
    std::size_t equals = name->find('=');
    std::string bare = name->substr(0, equals);
    for (const std::string& option : known) {
        if (bare != option)
            continue;
        if (equals == std::string::npos)
            return option_value{bare, std::nullopt};
        // The value keeps its letter case: only the name was folded.
        std::size_t value_at = word.find('=') + 1;
        return option_value{bare, word.substr(value_at)};
    }
    return std::nullopt;
}

}  // namespace

// Reads the words once, left to right. A known option sets its field, the first "--" turns option
// reading off for good, and any other option-looking word stops with a problem. The first
// remaining word is the label and later ones are paths. The first problem met is returned at once.
restore_request_reading read_restore_request(const std::vector<std::string>& words,
                                             bool slash_words_are_options)
{
    restore_request request;
    bool have_label = false;
    bool options_ended = false;
    const std::vector<std::string> known = {"to", "as-of", "dry-run"};
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::optional<option_value> option =
            options_ended ? std::nullopt : known_option(word, known);
        if (option && option->name == "dry-run") {
            if (option->value)
                return {std::nullopt, "--dry-run takes no value"};
            request.dry_run = true;
            continue;
        }
        if (option) {
            std::optional<std::string> value = option->value;
            if (!value) {
                // A value not joined by "=" is always the next word, so "--to --dry-run" takes
                // "--dry-run" as the folder. At the last word there is nothing to take.
                if (i + 1 == words.size())
                    return {std::nullopt, "--" + option->name + " needs a value"};
                value = words[++i];
            }
            if (option->name == "to") {
                if (request.to)
                    return {std::nullopt, "--to is given twice"};
                if (value->empty())
                    return {std::nullopt, "--to needs a folder"};
                request.to = *value;
            } else {
                if (request.as_of_stamp)
                    return {std::nullopt, "--as-of is given twice"};
                // The time becomes a dated copy's name: "2026-12-13" gives "2026-12-13_000000",
                // and an impossible date such as "2026-02-30" gives none.
                request.as_of_stamp = as_of_stamp(*value);
                if (!request.as_of_stamp)
                    return {std::nullopt, "--as-of " + one_line_text(*value, false) +
                                              ": not a time; write YYYY-MM-DD or "
                                              "YYYY-MM-DD_hhmmss (UTC), as --list names the "
                                              "dated copies"};
            }
            continue;
        }
        // Only the first "--" ends the options; a later one falls through and becomes the label or
        // a path.
        if (!options_ended && word == "--") {
            options_ended = true;
            continue;
        }
        if (!options_ended && looks_like_option(word, slash_words_are_options))
            return {std::nullopt, "unknown option " + one_line_text(word, false) +
                                      " (a path that begins with \"-\" goes after \"--\")"};
        if (!have_label) {
            request.label = word;
            have_label = true;
        } else {
            request.paths.push_back(word);
        }
    }
    // An empty first operand also counts as no label.
    if (!have_label || request.label.empty())
        return {std::nullopt, "--restore needs the label of a directory"};
    return {request, {}};
}

// Knows no options, so any option-looking word before "--" is refused. Every other word, "-" alone
// included, is a label, kept in order.
verify_request_reading read_verify_request(const std::vector<std::string>& words,
                                           bool slash_words_are_options)
{
    verify_request request;
    bool options_ended = false;
    for (const std::string& word : words) {
        if (!options_ended && word == "--") {
            options_ended = true;
            continue;
        }
        if (!options_ended && looks_like_option(word, slash_words_are_options))
            return {std::nullopt, "unknown option " + one_line_text(word, false)};
        request.labels.push_back(word);
    }
    return {request, {}};
}
