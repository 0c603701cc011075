// The run driver: one backup run from start-up to exit, in a fixed order that never
// goes back to an earlier phase.
#include <allegro.h>

#include "run/exit.h"
#include "run/run_state.h"
#include "run/startup.h"

int main(int argc, char** argv)
{
    start_up(argc, argv);

    // Window and header.

    // Pre-run commands.

    // Shutdown notice.

    // Directory jobs.

    // Abort test.

    // Post-run commands.

    // Summary.

    // Shutdown countdown, or the final wait.

    exit_normally();
}
END_OF_MAIN()
