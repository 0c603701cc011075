// The cancellable shutdown countdown that ends a run started with the shutdown flag.
#pragma once

constexpr int countdown_ticks = 480;      // 120 seconds of 250 ms ticks
constexpr int countdown_tick_ms = 250;
constexpr int shutdown_notice_seconds = 120;
constexpr const char* shutdown_message = "Shutdown initiated by Quorvel";

// What the countdown shows while its counter stands at n (480 down to 1): the red
// component of the text colour (green 0, blue 255) and the seconds in the text.
struct countdown_tick {
    int red;
    int seconds;
};
countdown_tick countdown_tick_for(int n);

// Shows " Shutdown in %d seconds. Press ESC to cancel. " at the bottom of the window for
// 480 ticks, then asks the system to power off after 120 seconds. Ends the process:
// status 3 when Escape was pressed (however briefly) while the countdown was shown or
// the run was asked to stop, 0 when the request was accepted (logging "Shutdown
// initiated successfully."), 1 with "Failed to initiate shutdown!" when it was not.
[[noreturn]] void run_shutdown_countdown();
