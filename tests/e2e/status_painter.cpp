// A test program: opens the real status window and paints a fixed set of status boxes
// through the program's own code, so the window tests can read their looks back from the
// X server. Ends with 0 on a key or the close button.
#include <allegro.h>

#include <string>

#include "run/exit.h"
#include "run/outcome.h"
#include "run/run_state.h"
#include "screen/screen.h"
#include "screen/status_box.h"
#include "test_support.h"

namespace {

// Paints a box with an outcome as the directory jobs do.
void paint_outcome(int line_y, const std::string& path, const std::string& label,
                   const outcome& result)
{
    paint_status(line_y, path, label, look_of(result), outcome_text(result));
}

}  // namespace

int main()
{
    initialise_system(on_close_button);
    int y = open_screen(600, 450).first_line_y;  // the tests expect 120

    std::string long_path = "/";
    for (int i = 0; long_path.size() < 300; ++i)
        long_path += "dir" + std::to_string(i) + "/";

    // Rows the tests read back, 25 pixels apart as the directory jobs place them.
    paint_running(y, "/home/joe/Documents/", "docs", running_text);
    paint_outcome(y + 25, long_path, "x", rsync_exited(0));
    paint_outcome(y + 50, "/srv/" + repeated("fotografie-ščťžýáíé/", 20), "Fotky ščťž",
                  rsync_exited(1));
    paint_outcome(y + 75, "/data/", repeated("ж", 1000), rsync_exited(23));
    paint_outcome(y + 100, "", "empty", rsync_exited(99));
    paint_outcome(y + 125, "/mnt/missing", "gone", refused(refusal::bad_directory));
    paint_outcome(y + 150, "/", "root", outcome_of_run(killed_by_signal(9)));
    paint_outcome(y + 175, "/tmp/日本語/", "日本", rsync_exited(7));
    paint_outcome(y + 200, "/tmp/", "big", rsync_exited(1000));
    paint_outcome(y + 225, "/srv/", "gone", outcome_of_run(run_failed_to_start));
    // The running box repainted with its progress keeps its place, path and label.
    paint_running(y + 250, "/home/ann/", "ann", running_text);
    repaint_running_box("Working... 1,234 files sent, 2:15");

    // Boxes at and below the bottom edge are clipped by the library; the one cut by the
    // edge comes last, so seeing it tells the tests that everything has been painted.
    paint_outcome(460, long_path, "below", rsync_exited(24));
    paint_outcome(100000, long_path, "far below", refused(refusal::share_missing));
    paint_outcome(445, long_path, "edge", rsync_exited(0));

    while (!keypressed() && !abort_requested.load(std::memory_order_relaxed))
        rest(50);
    exit_normally();
}
END_OF_MAIN()
