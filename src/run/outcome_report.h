// What a run tells about its directories once their jobs are done: lines on standard
// error for whoever started it (a terminal, cron, the journal), and variables that the
// post-run commands can act on.
#pragma once

#include <string>
#include <vector>

#include "run/run_state.h"

// The text as one line. As it stands when always_quoted is false and the text is not
// empty and holds no blank, double quote, control character, Unicode line or paragraph
// separator or malformed UTF-8; otherwise in double quotes, with \" and \\, \n, \r and
// \t, \xHH for other control bytes and for each byte of a malformed sequence, and
// \uHHHH for the C1 controls and the two separators.
std::string one_line_text(const std::string& text, bool always_quoted);

// "quorvel: <succeeded> succeeded, <failed> failed.\n", then one line per failure in
// run order: "quorvel: <section> <label, quoted> <local path>: <outcome text> (<errorcode>)\n",
// the outcome text being the one the directory's box shows.
std::string outcome_report_text(int succeeded, int failed,
                                const std::vector<directory_failure>& failures);

// The failed directories' labels in run order, separated by blanks, each quoted as the
// command-line splitter reads it back.
std::string failed_labels_text(const std::vector<directory_failure>& failures);

// Writes the report of the_run to standard error (never holding the run up) and sets
// QUORVEL_SUCCEEDED, QUORVEL_FAILED and QUORVEL_FAILED_LABELS for every command started
// after it.
void report_directory_outcomes();
