// What a start that runs nothing answers: the usage, the version line, or what was wrong
// with its arguments.
#pragma once

#include <string>

#include "run/exit_codes.h"
#include "run/mode.h"

// The short usage: how to start the program and what each option does.
std::string usage_text();

// "Quorvel <release version>" and a line break.
std::string version_line();

enum class answer_stream { standard_output, standard_error };

struct mode_answer {
    std::string text;
    answer_stream stream = answer_stream::standard_output;
    exit_code code = exit_code::normal;
};

// The answer to a help, version or wrong-usage request: the usage on standard output and
// 0; the version line on standard output and 0; "quorvel: <mistake>", the usage on
// standard error and 1.
mode_answer answer_for(const start_request& request);

// Writes the answer where it goes (on Windows into the console the program was started
// from, when it has no stream of its own there) and returns the process's exit status:
// the answer's code, or 1 when standard output did not take the answer meant for it.
int give_answer(const mode_answer& answer);
