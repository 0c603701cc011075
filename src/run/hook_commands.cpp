// Pre-run and post-run commands.
#include "run/hook_commands.h"

#include "exec/runner.h"
#include "platform/message_box.h"
#include "run/config.h"
#include "run/exit.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

constexpr int command_keys = 1024;

}  // namespace

void run_hook_commands(const std::string& section)
{
    for (int index = 0; index < command_keys; ++index) {
        std::string command = config_value(section, "cmd" + std::to_string(index), "");
        if (command.empty())
            continue;
        // A command too long for the 4096-byte work buffer is refused by the runner, not
        // cut into another command; the question quotes the whole text.
        int result = run_command_line(command, abort_requested);
        if (result >= 0)
            continue;
        if (abort_requested.load(std::memory_order_relaxed))
            exit_program(text_user_abort, exit_code_user_abort);
        int answer = ask_question(box_style_yes_no_exclamation,
                                  "Executing command \"%s\" failed.\nDo you want to continue with "
                                  "the backup?\n\nPlease, be aware that all previous commands were "
                                  "already executed.",
                                  command.c_str());
        if (answer != box_answer_yes)
            exit_program(text_user_abort, exit_code_user_abort);
    }
}
