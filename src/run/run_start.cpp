// The home's run lock and the run's distinct start time.
#include "run/run_start.h"

#include <cstdio>

#include "platform/home_lock.h"
#include "platform/pause.h"
#include "platform/separators.h"
#include "run/run_state.h"

namespace {

// Pause between clock readings while a run waits for a new second; since the lead is at most two
// seconds, the wait lasts at most about three seconds.
constexpr int clock_poll_ms = 20;

}  // namespace

std::string format_start_note(const utc_time& start)
{
    return format_utc(start, utc_text_form::date_and_time) + "\n";
}

std::optional<utc_time> parse_start_note(const std::string& note)
{
    utc_time t;
    int used = 0;
    // %n stores how many characters were read; 19 is the full "YYYY-MM-DD hh:mm:ss" length, so a
    // short field such as "2026-1-03" fails even though %4d and %2d accept fewer digits, while
    // anything after the 19 characters, such as the line break, is ignored.
    if (std::sscanf(note.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day,
                    &t.hour, &t.minute, &t.second, &used) != 6)
        return std::nullopt;
    // Seconds up to 60 allow a leap second; the day is checked only against 31, not against its
    // month.
    if (used != 19 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 ||
        t.minute > 59 || t.second > 60 || t.hour < 0 || t.minute < 0 || t.second < 0)
        return std::nullopt;
    return t;
}

bool must_wait_for_new_second(const std::optional<utc_time>& last_start, const utc_time& now)
{
    if (!last_start)
        return false;
    // Example: last 10:00:01 and now 10:00:00 give a lead of 1, so the run waits; a lead of -1 (an
    // earlier second) or 3 (the clock was set back) gives no wait.
    long long lead = utc_seconds(*last_start) - utc_seconds(now);
    return lead >= 0 && lead <= max_wait_for_clock_seconds;
}

startup_step hold_home(start_stamp stamp)
{
    std::string lock_file = with_fixed_separators(the_run.log_dir + "/quorvel.lock");
    switch (take_home_lock(lock_file)) {
    case home_lock_result::taken:
        break;
    case home_lock_result::held_elsewhere:
        return startup_failure{exit_reason::home_busy, the_run.home_dir};
    case home_lock_result::failed:
        return startup_failure{exit_reason::no_home_lock, lock_file};
    }

    // Such a start neither waits, nor sets the_run.start_time, nor writes the note.
    if (stamp == start_stamp::names_nothing)
        return std::nullopt;
    // The start time names the run's backup folders: a run that began in the same second
    // as the one before it would overwrite what that run kept there.
    std::optional<utc_time> last_start = parse_start_note(read_home_lock_note());
    utc_time now = current_utc_time();
    while (must_wait_for_new_second(last_start, now)) {
        pause_milliseconds(clock_poll_ms);
        now = current_utc_time();
    }
    the_run.start_time = now;
    // A note that cannot be written is reported as no lock, naming the lock file.
    if (!write_home_lock_note(format_start_note(now)))
        return startup_failure{exit_reason::no_home_lock, lock_file};
    return std::nullopt;
}
