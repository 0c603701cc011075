// Exit routine, question box and close-button handler of the run.
#include "run/exit.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdlib>

#include "platform/app_log.h"
#include "platform/home_lock.h"
#include "platform/message_box.h"
#include "platform/process_end.h"
#include "platform/standard_error.h"
#include "platform/stop_requests.h"
#include "platform/text.h"
#include "product.h"
#include "run/run_state.h"

namespace {

// How long the process may take to end after its exit line is logged.
constexpr int exit_guard_ms = 2000;

}  // namespace

void exit_program(const std::string& message, exit_code status)
{
    // The window closes before any box appears; harmless when it was never opened.
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    if (!message.empty()) {
        // A terminal or a scheduler sees why the run ended, silent or not.
        write_standard_error(message + "\n");
        if (!the_run.silent_mode && !stopped_from_outside.load(std::memory_order_relaxed))
            show_message_box(message, product_name,
                             exit_status(status) > 0 ? box_style_error : box_style_information,
                             [] { return stopped_from_outside.load(std::memory_order_relaxed); });
        log_line("Exit message: %s", message.c_str());
    }
    log_line("Application exit with errorcode %d", exit_status(status));
    // The run is over once its last line is logged: the home is free for the next run,
    // and no shut-down below (the library's window thread, an exit handler) may keep the
    // process alive past two seconds.
    release_home_lock();
    end_process_at_the_latest(exit_status(status), exit_guard_ms);
    allegro_exit();
    // The library's shut-down puts back the handlers it found; a late stop request must
    // not change the exit code now.
    route_stop_requests_to(on_outside_stop);
    std::exit(exit_status(status));
}

void end_run(exit_reason reason, const std::string& detail)
{
    exit_program(exit_reason_text(reason, detail), exit_reason_entry_of(reason).code);
}

void exit_normally()
{
    exit_program(std::string(), finished_run_code(the_run.strict, the_run.failed));
}

int ask_question(unsigned style, const char* format, ...)
{
    if (the_run.silent_mode)
        return 0;
    va_list args;
    va_start(args, format);
    std::string question = vformat_cut(max_message_bytes, format, args);
    va_end(args);
    write_standard_error(question + "\n");
    return show_message_box(question, product_name, style, abort_was_requested);
}

void on_close_button()
{
    abort_requested.store(true, std::memory_order_relaxed);
}

void on_outside_stop()
{
    stopped_from_outside.store(true, std::memory_order_relaxed);
    abort_requested.store(true, std::memory_order_relaxed);
}
