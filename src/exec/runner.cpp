// The command runner: the log line, the start and the wait with its abort check.
#include "exec/runner.h"

#include "exec/command_line.h"
#include "exec/process.h"
#include "platform/app_log.h"
#include "platform/environment.h"

namespace {

// The longest time an abort request goes unanswered while a child runs.
constexpr int abort_check_ms = 750;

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

}  // namespace

run_result run_program(const std::string& program, const std::optional<std::string>& parameters,
                       const std::string& directory, const std::atomic<bool>& abort_flag,
                       const std::function<void()>& while_running)
{
    // Once the run is asked to stop, nothing new starts: the caller ends the run as it
    // does for a stopped child, without waiting for one more child to run.
    if (abort_flag.load(std::memory_order_relaxed))
        return run_aborted;
    // Logged before the attempt, so that a program that cannot start is on record too.
    log_command(program, parameters, directory);
    child_handle child = start_child(program, parameters, directory);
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
    if (command_line.size() > max_command_line_bytes ||
        words->program.size() > max_program_word_bytes || words->unclosed_quote) {
        // Longer than the longest command line, or than any program path a Windows start
        // takes, or a program whose quote never closes: refused as a start that failed,
        // and logged like one.
        log_command(words->program, words->parameters, current_directory());
        return run_failed_to_start;
    }
    return run_program_in_current_dir(words->program, words->parameters, abort_flag);
}
