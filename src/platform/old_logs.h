// Dated rsync logs that have not been written for a long time: rsync writes one per
// directory and day ("<label>-YYYY-MM-DD.log"), and nothing else ever removes them on a
// system without a clean-up service of its own.
#pragma once

#include <string>

// How long a dated rsync log is kept after it was last written.
constexpr int dated_log_keep_days = 90;

// True for a file name of the dated form: anything, "-", a date "YYYY-MM-DD", ".log".
bool is_dated_log_name(const std::string& name);

// Removes the dated logs directly in the folder that were last written more than the
// given number of days ago, and returns how many went. On Windows the run does it; on
// other systems the system's own clean-up does (systemd-tmpfiles on Linux), and this
// removes nothing.
int remove_old_dated_logs(const std::string& folder, int keep_days);
