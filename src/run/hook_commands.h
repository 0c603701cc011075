// The pre-run and post-run commands of a run.
#pragma once

#include <string>

// Runs cmd0 to cmd1023 of the section ("prerun" or "postrun") one after another. A
// positive exit code is no failure. A negative result ends the run with "User abort."
// (code 2) when the window was closed, or when the user does not confirm going on.
void run_hook_commands(const std::string& section);
