// What a user asks of --restore and --verify, read from the words after the mode's flag.
// Options follow the program's rule (any letter case, "--" or "/"); "--to=<folder>" and
// "--as-of=<time>" are taken too, and "--" ends the options, so that a path beginning
// with "-" can be named.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct restore_request {
    std::string label;
    std::vector<std::string> paths;  // as written; none: the whole directory
    std::optional<std::string> to;   // --to <folder>
    std::optional<std::string> as_of_stamp;  // --as-of <time>, as a dated folder's name
    bool dry_run = false;
};

struct verify_request {
    std::vector<std::string> labels;  // none: every directory a run would back up
};

// The request, or the words saying what is wrong with the arguments.
struct restore_request_reading {
    std::optional<restore_request> request;
    std::string problem;
};
struct verify_request_reading {
    std::optional<verify_request> request;
    std::string problem;
};

// Reads "<label> [<path> ...] [--to <folder>] [--as-of <time>] [--dry-run]" in any order
// of options and words; the first word that is no option is the label. With
// slash_words_are_options (Windows) every "/word" is an option, else only a known one is.
restore_request_reading read_restore_request(const std::vector<std::string>& words,
                                             bool slash_words_are_options = false);

// Reads "[<label> ...]".
verify_request_reading read_verify_request(const std::vector<std::string>& words,
                                           bool slash_words_are_options = false);
