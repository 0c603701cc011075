// The run's phases on the window, between start-up and the end of the run.
#include "run/window_phases.h"

#include <allegro.h>

#include "run/exit.h"
#include "run/run_state.h"
#include "screen/box_column.h"
#include "screen/screen.h"

void open_window()
{
    const screen_opening opened = open_screen(600, 450);
    if (opened.failure == screen_failure::no_gfx_mode)
        end_run(exit_reason::no_gfx_mode);
    if (opened.failure == screen_failure::broken_datafile)
        end_run(exit_reason::broken_datafile);
    the_run.line_y = opened.first_line_y;
    the_run.succeeded = 0;
    the_run.failed = 0;
}

void show_shutdown_notice()
{
    if (!the_run.shutdown_when_finished)
        return;
    textout_ex(screen, font, "Will shutdown when finished...", 13, the_run.line_y, 0, -1);
    the_run.line_y += summary_line_gap;
}

void draw_summary()
{
    acquire_screen();
    the_run.line_y += summary_line_gap;
    textprintf_centre_ex(screen, font, SCREEN_W / 2, the_run.line_y, 0, -1,
                         "Finished. %d succeeded, %d failed.", the_run.succeeded, the_run.failed);
    release_screen();
}

void final_wait()
{
    // Keys pressed while the run was working do not answer a prompt not yet shown: the
    // results stay on screen until the user presses one after seeing them.
    clear_keybuf();
    acquire_screen();
    textprintf_centre_ex(screen, font, SCREEN_W / 2, prompt_line_y(), 0, -1, "%s",
                         "Press any key to exit...");
    release_screen();
    // The key stays in the buffer: nothing reads it after this.
    for (;;) {
        if (keypressed())
            break;
        if (abort_was_requested())
            break;
        if (the_run.silent_mode)
            break;
        rest(250);
    }
    exit_normally();
}
