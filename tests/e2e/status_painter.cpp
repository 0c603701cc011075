// A test program: opens the real status window and paints a fixed set of status boxes
// through the program's own code, so the window tests can read their looks back from the
// X server. Ends with 0 on a key or the close button.
#include <allegro.h>

#include <string>

#include "run/exit.h"
#include "run/run_state.h"
#include "screen/screen.h"
#include "screen/status_line.h"

namespace {

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

}  // namespace

int main()
{
    initialise_system(on_close_button);
    int y = open_screen(600, 450);  // the tests expect 120

    std::string long_path = "/";
    for (int i = 0; long_path.size() < 300; ++i)
        long_path += "dir" + std::to_string(i) + "/";

    // Rows the tests read back, 25 pixels apart as the directory jobs place them.
    paint_running(y, "/home/joe/Documents/", "docs");
    paint_status(y + 25, long_path, "x", 0);
    paint_status(y + 50, "/srv/" + repeated("fotografie-ščťžýáíé/", 20), "Fotky ščťž", 1);
    paint_status(y + 75, "/data/", repeated("ж", 1000), 23);
    paint_status(y + 100, "", "empty", 99);
    paint_status(y + 125, "/mnt/missing", "gone", 500);
    paint_status(y + 150, "/", "root", -137);
    paint_status(y + 175, "/tmp/日本語/", "日本", 7);
    paint_status(y + 200, "/tmp/", "big", 1000);
    paint_status(y + 225, "/srv/", "gone", -1);
    // The running box repainted with its progress keeps its place, path and label.
    paint_running(y + 250, "/home/ann/", "ann");
    repaint_running_box("Working... 1,234 files sent, 2:15");

    // Boxes at and below the bottom edge are clipped by the library; the one cut by the
    // edge comes last, so seeing it tells the tests that everything has been painted.
    paint_status(460, long_path, "below", 24);
    paint_status(100000, long_path, "far below", 502);
    paint_status(445, long_path, "edge", 0);

    while (!keypressed() && !abort_requested.load(std::memory_order_relaxed))
        rest(50);
    exit_normally();
}
END_OF_MAIN()
