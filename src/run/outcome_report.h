// What a run tells about its directories once their jobs are done, and about the
// commands that failed: lines on standard error for whoever started it (a terminal,
// cron, the journal), lines in the log, and variables that the post-run commands can act
// on.
#pragma once

#include <string>
#include <vector>

#include "run/run_state.h"

// The text as one line. As it stands when always_quoted is false and the text is not
// empty and holds no blank, double quote, control character, Unicode line or paragraph
// separator or malformed UTF-8; otherwise in double quotes, with \" and \\, \n, \r and
// \t, \xHH for other control bytes and for each byte of a malformed sequence, and
// \uHHHH for the C1 controls and the two separators. In a Windows path ("C:..." or
// "\\\\server...") a backslash stays single: it is the separator there.
std::string one_line_text(const std::string& text, bool always_quoted);

// One failed directory: "<section> <label, quoted> <local path>: <outcome text>
// (<errorcode>)", the outcome text being the one the directory's box shows, followed by
// ": <reason>" when rsync gave one.
std::string directory_failure_text(const directory_failure& failure);

// One failed command: "<section> cmd<index> <program, quoted>: <how it ended>", which is
// "exit code <n>", "killed by signal <n>", "could not be started", "stopped", "exit code
// unreadable", "no program", or "ended with status 0x<hex>" for a Windows error status
// (a crash).
std::string command_failure_text(const command_failure& failure);

// "quorvel: <succeeded> succeeded, <failed> failed.\n", then "quorvel: " and the text of
// each failed directory, then of each failed command given, one line each, in run order.
std::string outcome_report_text(int succeeded, int failed,
                                const std::vector<directory_failure>& failures,
                                const std::vector<command_failure>& commands = {});

// The failed directories' labels in run order, separated by blanks, each quoted as the
// command-line splitter reads it back.
std::string failed_labels_text(const std::vector<directory_failure>& failures);

// The number of failed commands of the section.
int failed_commands_of(const std::vector<command_failure>& commands, const std::string& section);

// Writes the report of the_run (the pre-run commands that failed included) to standard
// error (never holding the run up); logs "Finished. <n> succeeded, <m> failed." and the
// text of each failed directory; sets QUORVEL_SUCCEEDED, QUORVEL_FAILED,
// QUORVEL_FAILED_LABELS and QUORVEL_PRERUN_FAILED for every command started after it.
void report_directory_outcomes();

// Records a pre-run or post-run command that did not end with 0. Once the directories'
// outcome has been reported, its line goes to standard error at once.
void report_command_failure(const command_failure& failure);
