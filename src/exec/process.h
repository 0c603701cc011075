// The operating system's side of the command runner: starting one hidden child,
// waiting for it in slices, reading its end and killing it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "exec/run_result.h"

// A started child; what it holds belongs to the platform's implementation.
struct child_process;

// Releases what the start took (handles, descriptors); the child itself is not touched.
struct child_release {
    void operator()(child_process* child) const;
};

// The one owner of a started child: what the start took is released with it.
using child_handle = std::unique_ptr<child_process, child_release>;

// Two files of the system's temporary folder that take a child's standard output and
// error output: no other program can open them by name, and they are gone when released
// (or when this process ends).
struct child_capture;

struct capture_release {
    void operator()(child_capture* capture) const;
};

using capture_handle = std::unique_ptr<child_capture, capture_release>;

// Nothing when the files cannot be made.
capture_handle open_child_capture();

enum class captured_stream { output, errors };

// At most max_bytes of what the child has written into the stream's file, from byte from
// on (fewer when it has written fewer); false when the file cannot be read.
bool read_captured(child_capture* capture, captured_stream stream, std::size_t from,
                   std::size_t max_bytes, std::string& out);

// The last bytes, at most max_bytes, of what the child has written into the stream's
// file so far; false when the file cannot be read.
bool read_captured_end(child_capture* capture, captured_stream stream, std::size_t max_bytes,
                       std::string& out);

// Hands the room the stream's file takes back to the system, all but its last keep_bytes
// (about: in whole blocks), where the system can do so in place: the file keeps its
// size, every offset stays valid, and what was dropped reads as zero bytes. Elsewhere
// the file keeps everything. For a child whose output only matters at its end.
void drop_captured_start(child_capture* capture, captured_stream stream, std::size_t keep_bytes);

// Starts the program with the parameter text as its command tail (split into arguments
// where the system takes an argument vector) in the working directory, with no window
// or input, inheriting this process's environment. A bare name present in the directory
// is that file, executable or not; only a name absent there is looked for on the search
// path. Its standard output goes nowhere and its error output to ours, unless a capture
// is given, which then takes both. Nothing when it cannot be started.
child_handle start_child(const std::string& program,
                         const std::optional<std::string>& parameters,
                         const std::string& directory, child_capture* capture = nullptr);

// True when start_child would find the program as it finds it (see there) and the file
// found can be started (on POSIX systems: a plain file that may be executed). Starts
// nothing.
bool program_can_start(const std::string& program, const std::string& directory);

enum class child_wait { ended, timed_out, failed };

// Waits at most timeout_ms for the child to end; returns the moment it does. A signal
// caught meanwhile may end the wait early (as timed out).
child_wait wait_for_child(child_process* child, int timeout_ms);

// How the ended child ended: exited_with its status (on Windows all 32 bits), or
// killed_by_signal with the signal's number; run_exit_unreadable when it cannot be read.
run_result read_exit_code(child_process* child);

// Kills the child together with the processes it started.
void kill_child(child_process* child);
