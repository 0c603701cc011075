// Starting child programs hidden, one at a time, waiting for them while watching the
// abort flag, and returning how they ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "exec/run_result.h"

// With the abort flag already set, nothing is started or logged and run_aborted is
// returned at once. Otherwise logs "Command: %s; Vars: %s; Dir: %s" (absent parameters
// print as "(null)"), starts the program with the parameter text split into arguments
// and the directory as its working directory, and waits for it. A bare program name
// present in the directory is that program, executable or not (one that cannot be
// executed is run_failed_to_start); only a name absent there is looked for on PATH. No
// shell is ever involved. After every 750 ms that the child is still running the abort
// flag is read; when set, the child and its process group are killed and run_aborted is
// returned. A child that ends gives exited_with its status, or killed_by_signal with the
// signal's number. The parameter text is split into arguments by the Microsoft C
// runtime's rules (see split_parameters), so one configured command behaves alike
// everywhere.
//
// while_running, when given, is called on this thread after every wait slice that ends
// with the child still running and the abort flag clear: at most 750 ms apart (plus its
// own time), so at least once a second, and never after the child has ended. It must
// return quickly, since the abort flag is read only between slices. The wait itself is
// the platform's (process.h), so every system's runner calls it alike.
run_result run_program(const std::string& program, const std::optional<std::string>& parameters,
                       const std::string& directory, const std::atomic<bool>& abort_flag,
                       const std::function<void()>& while_running = {});

// What a child wrote to its standard output and error output.
struct captured_output {
    std::string output;
    std::string errors;
    bool cut = false;  // more was written than max_captured_bytes: only the first bytes are kept
};

// The most of each stream that run_program_capturing keeps.
constexpr std::size_t max_captured_bytes = 256u << 20;

// run_program with the child's standard output and error output kept (in files of the
// temporary folder, not in a pipe, so that no amount of output holds the child up) and
// returned in captured once it has ended. When the files cannot be made, nothing starts
// and the result is run_failed_to_start.
//
// on_output, when given, is handed the standard output written since its last call
// after every wait slice (as while_running is called) and once more after the end, so
// that a caller can show progress while the child works; the pieces end anywhere, not
// at line ends, and together are the whole output (up to max_captured_bytes).
run_result run_program_capturing(const std::string& program,
                                 const std::optional<std::string>& parameters,
                                 const std::string& directory,
                                 const std::atomic<bool>& abort_flag, captured_output& captured,
                                 const std::function<void(const std::string&)>& on_output = {});

// The most of a watched child's output that run_program_watching_output hands on after a
// slice: several of rsync's progress reports.
constexpr std::size_t watched_output_bytes = 512;

// run_program for a child whose standard output tells how far it has got (rsync's
// --progress): its output goes to a capture (process.h) in place of nowhere, and
// while_running, called as run_program calls it, is handed the last watched_output_bytes
// the child has written there. Only about the last megabyte of the output keeps its room
// where the system allows (drop_captured_start). What the child writes to its error
// output is passed on to ours after each slice and at its end, as run_program lets it
// write there itself. When no capture can be made, the child runs as run_program runs it
// and while_running is handed nothing.
run_result run_program_watching_output(
    const std::string& program, const std::optional<std::string>& parameters,
    const std::string& directory, const std::atomic<bool>& abort_flag,
    const std::function<void(const std::string& output_end)>& while_running);

// run_program with the current directory as working directory.
run_result run_program_in_current_dir(const std::string& program,
                                      const std::optional<std::string>& parameters,
                                      const std::atomic<bool>& abort_flag);

// Splits the line into program and parameters (see split_command_line: the first word,
// or a double-quoted program path) and runs it. A line with no word gives
// run_no_program and logs nothing. A line longer than 4095 bytes, a program word longer
// than 260 bytes, or a program whose quote is not closed is logged and refused with
// run_failed_to_start: never cut, since a cut line could run something other than what
// was configured.
run_result run_command_line(const std::string& command_line, const std::atomic<bool>& abort_flag);
