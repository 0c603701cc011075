// Pre-run and post-run commands.
#include "run/hook_commands.h"

#include "exec/command_line.h"
#include "exec/runner.h"
#include "platform/app_log.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "run/config.h"
#include "run/exit.h"
#include "run/outcome_report.h"
#include "run/run_state.h"

namespace {

constexpr int command_keys = 1024;

}  // namespace

std::string failed_command_question(const std::string& command)
{
    return format_cut(max_message_bytes,
                      "Executing command \"%s\" failed.\nDo you want to continue with the "
                      "backup?\n\nPlease, be aware that all previous commands were already "
                      "executed.",
                      shorten_with_dots(command, max_question_command_characters).c_str());
}

void run_hook_commands(const std::string& section)
{
    for (int index = 0; index < command_keys; ++index) {
        std::string command = config_value(section, "cmd" + std::to_string(index), "");
        if (command.empty())
            continue;
        // Once the run is asked to stop, no further command starts.
        if (abort_was_requested())
            end_run(exit_reason::user_abort);
        // A command longer than the longest command line is refused by the runner, not
        // cut into another command.
        run_result result = run_command_line(command, abort_requested);
        if (result == exited_with(0))
            continue;
        // Counted and reported whatever it was: a dump that ends with 1 (a full disk) is
        // as much a failure to know of as one that could not start.
        std::optional<command_words> words = split_command_line(command);
        report_command_failure({section, index, words ? words->program : command, result});
        // One that ran to its own end does not stop the run: it is logged, and the run
        // goes on. Only one that could not start, was stopped, killed or crashed asks.
        if (exited_normally(result)) {
            log_line("Command exit code: %d", result_number(result));
            continue;
        }
        log_line("Errorcode: %d", result_number(result));
        if (abort_was_requested())
            end_run(exit_reason::user_abort);
        bool go_on = ask_question(box_style_yes_no_exclamation, "%s",
                                  failed_command_question(command).c_str()) == box_answer_yes;
        // A stop closes an open question: nobody answered it.
        if (abort_was_requested())
            end_run(exit_reason::user_abort);
        log_line("Answer: %s", go_on ? "Yes" : "No");
        if (!go_on)
            end_run(exit_reason::user_abort);
    }
}
