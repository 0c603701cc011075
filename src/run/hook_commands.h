// The pre-run and post-run commands of a run.
#pragma once

#include <string>

// The most characters of a failed command that its question shows: a dialog box wraps
// no long word, so a longer command would make the box wider than any screen.
constexpr std::size_t max_question_command_characters = 120;

// The continue-or-abort question after the command failed, quoting the command
// shortened to max_question_command_characters (on whole characters, "..." where cut),
// so that the whole question always fits the 4095-byte message and a screen.
std::string failed_command_question(const std::string& command);

// Runs cmd0 to cmd1023 of the section ("prerun" or "postrun") one after another. Every
// command that does not end with 0 is reported (report_command_failure). One that ran to
// its own end with another code is logged as "Command exit code: %d" and the run goes
// on. Any other end (it could not start, was stopped, killed or crashed) is logged as
// "Errorcode: %d" and ends the run with "User abort." (code 2) when the run was asked to
// stop, or when the user does not confirm going on (the answer is logged as "Answer:
// Yes" or "Answer: No").
// Once the run is asked to stop, no further command starts and the run ends the same way.
void run_hook_commands(const std::string& section);
