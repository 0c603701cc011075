// The operating system's side of the command runner: starting one hidden child,
// waiting for it in slices, reading its end and killing it.
#pragma once

#include <optional>
#include <string>

// A started child; what it holds belongs to the platform's implementation.
struct child_process;

// Starts the program with the parameter text as its command tail (split into arguments
// where the system takes an argument vector) in the working directory, with no window
// or input, inheriting this process's environment. A bare name present in the directory
// is that file, executable or not; only a name absent there is looked for on the search
// path. Nothing when it cannot be started.
child_process* start_child(const std::string& program,
                           const std::optional<std::string>& parameters,
                           const std::string& directory);

enum class child_wait { ended, timed_out, failed };

// Waits at most timeout_ms for the child to end; returns the moment it does. A signal
// caught meanwhile may end the wait early (as timed out).
child_wait wait_for_child(child_process* child, int timeout_ms);

// The ended child's exit code; false when it cannot be read. A child ended by a signal
// gives a negative code that is none of the runner's own results.
bool read_exit_code(child_process* child, int& code);

// Kills the child together with the processes it started.
void kill_child(child_process* child);

// Releases what the start took; the child is not touched.
void release_child(child_process* child);
