// The shutdown countdown at the end of a run, and the request that follows it.
#include "run/countdown.h"

#include <allegro.h>

#include "platform/app_log.h"
#include "platform/power.h"
#include "run/exit.h"
#include "run/run_state.h"
#include "screen/screen.h"

countdown_tick countdown_tick_for(int n)
{
    return {63 + 64 * (n % 4), n / 4};
}

namespace {

// Takes every key pressed since the last look out of the buffer; true when Escape was
// among them. A tap shorter than a tick is seen as surely as a key held down.
bool escape_pressed()
{
    bool escape = false;
    while (keypressed()) {
        int scancode = 0;
        ureadkey(&scancode);
        if (scancode == KEY_ESC)
            escape = true;
    }
    return escape;
}

}  // namespace

void run_shutdown_countdown()
{
    // Only presses made while the countdown is shown cancel it.
    clear_keybuf();
    for (int n = countdown_ticks; n > 0; --n) {
        countdown_tick tick = countdown_tick_for(n);
        acquire_screen();
        // Opaque background: each tick paints over the text of the one before.
        textprintf_centre_ex(screen, font, SCREEN_W / 2, prompt_line_y(), makecol(tick.red, 0, 255),
                             makecol(255, 255, 255), " Shutdown in %d seconds. Press ESC to cancel. ",
                             tick.seconds);
        release_screen();
        rest(countdown_tick_ms);
        if (escape_pressed() || abort_was_requested())
            end_run(exit_reason::shutdown_canceled);
    }
    if (initiate_shutdown(shutdown_message, shutdown_notice_seconds)) {
        log_line("Shutdown initiated successfully.");
        exit_normally();
    }
    end_run(exit_reason::shutdown_failed);
}
