// The program's entry: the arguments decide the mode, and the mode's driver takes over.
#include <allegro.h>

#include <string>
#include <vector>

#include "platform/command_line_style.h"
#include "run/answers.h"
#include "run/backup_run.h"
#include "run/check_mode.h"
#include "run/list_mode.h"
#include "run/mode.h"
#include "run/restore_mode.h"
#include "run/verify_mode.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const start_request request =
        decide_mode(arguments, {.slash_words_are_options = slash_words_are_options()});
    switch (request.chosen) {
    case mode::backup:
        run_backup(request.flags);
    case mode::check:
        run_check_mode(request.operands);
    case mode::list:
        run_list_mode(request.operands);
    case mode::restore:
        run_restore_mode(*request.restore);
    case mode::verify:
        run_verify_mode(*request.verify);
    case mode::help:
    case mode::version:
    case mode::wrong_usage:
        // Nothing is started: no window, no log, no dialog.
        return give_answer(answer_for(request));
    }
    return exit_status(exit_code::fatal);
}
END_OF_MAIN()
