// The one place that reads the command line: which mode a start is, and the flags and
// operands that mode takes. A pure decision; main acts on it, calling the mode's driver.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/mode_requests.h"

// What one start of the program does.
enum class mode {
    backup,       // no mode option: one backup run
    help,         // the usage on standard output
    version,      // the version line on standard output
    check,        // every problem of the configuration; nothing is backed up
    list,         // what the server holds of the directories (the operands: a label, a path)
    restore,      // files brought back from the server (restore_request says which)
    verify,       // the server's mirrors compared with the sources by contents
    wrong_usage,  // what is wrong and the usage on standard error; nothing starts
};

// The flags of a backup run.
struct run_flags {
    bool shutdown_when_finished = false;
    bool silent_mode = false;
    // A directory that failed makes the exit code 4, so that a scheduler sees it.
    bool strict = false;
};

// What the arguments ask for.
struct start_request {
    mode chosen = mode::backup;
    run_flags flags;
    // The arguments that are not options, in order; a backup run ignores them.
    std::vector<std::string> operands;
    // With wrong_usage: what is wrong, one line for the user, naming the argument.
    std::string mistake;
    // What --restore and --verify were asked, read from the words after their flag.
    std::optional<restore_request> restore;
    std::optional<verify_request> verify;
};

// How options are told from other arguments on the system the program runs on.
struct option_syntax {
    // Windows: every "/word" is an option. POSIX: a "/word" the program does not know as
    // an option is a path.
    bool slash_words_are_options = false;
};

// Decides what the arguments after the program name ask for:
// - an option is "--word" or "/word" in any letter case, or a spelling of its own ("-h",
//   "/?"); repeated options change nothing;
// - "--" alone ends the options: every later argument is an operand; "-" and "/" alone
//   are operands;
// - any other argument starting with "-", or with "/" where the syntax says so, is an
//   option, and one the program does not know is wrong usage (the first one is named);
// - help wins over version, and either ignores every other argument.
start_request decide_mode(const std::vector<std::string>& arguments, option_syntax syntax);

// Every option the program knows, each as "--word", in the order of its table.
std::vector<std::string> known_option_words();
