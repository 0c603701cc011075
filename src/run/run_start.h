// One run at a time per home directory, and a start time that no earlier run of the
// home has used, so that two runs never share a backup stamp.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "run/startup.h"

// The start time as the lock file keeps it: "YYYY-MM-DD hh:mm:ss" and a line break.
std::string format_start_note(const utc_time& start);

// The start time kept in the lock file; no value for anything else (empty, cut, garbled).
std::optional<utc_time> parse_start_note(const std::string& note);

// How far ahead of the clock the last start may be and still be waited for: further
// ahead, the clock was set back, and waiting for it would stall the run.
constexpr long long max_wait_for_clock_seconds = 2;

// True while a run starting at now would take the same second as the last start of its
// home (or one a little ahead of it): it must wait for the clock to pass that second.
bool must_wait_for_new_second(const std::optional<utc_time>& last_start, const utc_time& now);

// Whether what the holder writes is named by its start time (a run's backup folders, a
// restore's kept-aside files): such a start takes a second of its own.
enum class start_stamp { names_files, names_nothing };

// Right after the application log is open: takes the home's lock (another run holding
// it is the failure home_busy). For a start whose stamp names files, takes the start time
// anew, past the last such start of this home, and keeps it in the lock file for the next.
startup_step hold_home(start_stamp stamp);
