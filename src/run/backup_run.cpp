// The backup run's phases, in their order.
#include "run/backup_run.h"

#include "run/countdown.h"
#include "run/directory_jobs.h"
#include "run/exit.h"
#include "run/hook_commands.h"
#include "run/outcome_report.h"
#include "run/run_state.h"
#include "run/startup.h"
#include "run/window_phases.h"

void run_backup(const run_flags& flags)
{
    start_up(flags);

    // A stop asked for during start-up ends the run before any window opens.
    if (abort_was_requested())
        end_run(exit_reason::user_abort);

    // Window and header.
    open_window();

    // Pre-run commands.
    run_hook_commands("prerun");

    // Shutdown notice.
    show_shutdown_notice();

    // Directory jobs.
    run_directory_jobs();
    // Their outcome on standard error and for the post-run commands, also when the run
    // is about to end with "User abort.".
    report_directory_outcomes();

    // Abort test: a window closed before the directory jobs ended stops the run here.
    if (abort_was_requested())
        end_run(exit_reason::user_abort);

    // Post-run commands.
    run_hook_commands("postrun");

    // Summary.
    draw_summary();

    // Shutdown countdown, or the final wait.
    if (the_run.shutdown_when_finished)
        run_shutdown_countdown();
    final_wait();
}
