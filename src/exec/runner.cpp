// The command runner: the log line, the start and the wait with its abort check.
#include "exec/runner.h"

#include "exec/command_line.h"
#include "exec/process.h"
#include "platform/app_log.h"
#include "platform/environment.h"
#include "platform/standard_error.h"

namespace {

// The longest time an abort request goes unanswered while a child runs.
constexpr int abort_check_ms = 750;

// A watched child's output keeps the room of about this much of its end.
constexpr std::size_t kept_output_bytes = 1u << 20;

// The most of a watched child's error output passed on to ours after one slice, so that
// the slice ends soon; the rest follows after the next ones and at the end.
constexpr std::size_t passed_on_errors_per_slice = 1u << 20;

void log_command(const std::string& program, const std::optional<std::string>& parameters,
                 const std::string& directory)
{
    log_line("Command: %s; Vars: %s; Dir: %s", program.c_str(),
             parameters ? parameters->c_str() : "(null)", directory.c_str());
}

// The system's current directory is already in its own separators (and a POSIX name
// may hold a backslash), so it is used as it is. Unreadable, it is empty, and the start
// then fails.
std::string current_directory()
{
    return get_current_dir_utf8().value_or(std::string());
}

// run_program, with the child's output going to the capture when one is given.
run_result run_child(const std::string& program, const std::optional<std::string>& parameters,
                     const std::string& directory, const std::atomic<bool>& abort_flag,
                     const std::function<void()>& while_running, child_capture* capture)
{
    // Once the run is asked to stop, nothing new starts: the caller ends the run as it
    // does for a stopped child, without waiting for one more child to run.
    if (abort_flag.load(std::memory_order_relaxed))
        return run_aborted;
    // Logged before the attempt, so that a program that cannot start is on record too.
    log_command(program, parameters, directory);
    child_handle child = start_child(program, parameters, directory, capture);
    if (!child)
        return run_failed_to_start;

    for (;;) {
        // The wait returns the moment the child ends; the flag is read only after a
        // full slice, so a child that ends early keeps its own code.
        child_wait waited = wait_for_child(child.get(), abort_check_ms);
        if (waited != child_wait::timed_out)
            return read_exit_code(child.get());
        if (abort_flag.load(std::memory_order_relaxed)) {
            kill_child(child.get());
            return run_aborted;
        }
        if (while_running)
            while_running();
    }
}

}  // namespace

run_result run_program(const std::string& program, const std::optional<std::string>& parameters,
                       const std::string& directory, const std::atomic<bool>& abort_flag,
                       const std::function<void()>& while_running)
{
    return run_child(program, parameters, directory, abort_flag, while_running, nullptr);
}

run_result run_program_capturing(const std::string& program,
                                 const std::optional<std::string>& parameters,
                                 const std::string& directory,
                                 const std::atomic<bool>& abort_flag, captured_output& captured,
                                 const std::function<void(const std::string&)>& on_output)
{
    captured = {};
    if (abort_flag.load(std::memory_order_relaxed))
        return run_aborted;
    capture_handle capture = open_child_capture();
    if (!capture)
        return run_failed_to_start;
    std::size_t handed_on = 0;
    std::string piece;
    auto hand_on_new_output = [&] {
        if (on_output && handed_on < max_captured_bytes &&
            read_captured(capture.get(), captured_stream::output, handed_on,
                          max_captured_bytes - handed_on, piece) &&
            !piece.empty()) {
            handed_on += piece.size();
            on_output(piece);
        }
    };
    run_result result =
        run_child(program, parameters, directory, abort_flag, hand_on_new_output, capture.get());
    hand_on_new_output();
    // One byte past the limit tells a cut apart from output of exactly that size.
    if (!read_captured(capture.get(), captured_stream::output, 0, max_captured_bytes + 1,
                       captured.output) ||
        !read_captured(capture.get(), captured_stream::errors, 0, max_captured_bytes + 1,
                       captured.errors))
        return run_exit_unreadable;
    for (std::string* text : {&captured.output, &captured.errors}) {
        if (text->size() > max_captured_bytes) {
            text->resize(max_captured_bytes);
            captured.cut = true;
        }
    }
    return result;
}

run_result run_program_watching_output(
    const std::string& program, const std::optional<std::string>& parameters,
    const std::string& directory, const std::atomic<bool>& abort_flag,
    const std::function<void(const std::string& output_end)>& while_running)
{
    if (abort_flag.load(std::memory_order_relaxed))
        return run_aborted;
    capture_handle capture = open_child_capture();
    if (!capture) {
        // The child still runs; only how far it has got is not known.
        return run_child(program, parameters, directory, abort_flag,
                         [&] { while_running(std::string()); }, nullptr);
    }
    std::size_t errors_passed_on = 0;
    std::string piece;
    // Passes on at most passed_on_errors_per_slice bytes; true when there may be more.
    auto pass_on_errors = [&] {
        if (!read_captured(capture.get(), captured_stream::errors, errors_passed_on,
                           passed_on_errors_per_slice, piece) ||
            piece.empty())
            return false;
        errors_passed_on += piece.size();
        // A standard error that takes nothing is given up by write_standard_error itself.
        write_standard_error(piece);
        return piece.size() == passed_on_errors_per_slice;
    };
    std::string output_end;
    run_result result = run_child(
        program, parameters, directory, abort_flag,
        [&] {
            pass_on_errors();
            if (!read_captured_end(capture.get(), captured_stream::output, watched_output_bytes,
                                   output_end))
                output_end.clear();
            drop_captured_start(capture.get(), captured_stream::output, kept_output_bytes);
            while_running(output_end);
        },
        capture.get());
    while (pass_on_errors()) {
    }
    return result;
}

run_result run_program_in_current_dir(const std::string& program,
                                      const std::optional<std::string>& parameters,
                                      const std::atomic<bool>& abort_flag)
{
    return run_program(program, parameters, current_directory(), abort_flag);
}

run_result run_command_line(const std::string& command_line, const std::atomic<bool>& abort_flag)
{
    std::optional<command_words> words = split_command_line(command_line);
    if (!words)
        return run_no_program;
    if (abort_flag.load(std::memory_order_relaxed))
        return run_aborted;
    if (refusal_of(command_line, *words) != command_refusal::none) {
        // Longer than the longest command line, or than any program path a Windows start
        // takes, or a program whose quote never closes: refused as a start that failed,
        // and logged like one.
        log_command(words->program, words->parameters, current_directory());
        return run_failed_to_start;
    }
    return run_program_in_current_dir(words->program, words->parameters, abort_flag);
}
