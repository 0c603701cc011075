// Dated copies kept for a number of days: what a keepdays value asks for, which dated
// folders of a label a good run removes, and the two rsync runs that list and remove
// them through the daemon.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "run/rsync_arguments.h"

// The longest time dated copies can be kept: a hundred years.
constexpr int max_keep_days = 36500;

// The days a keepdays value keeps dated copies for: 0 (for ever) when it is empty or 0,
// 1 to 36500 as written in decimal digits. No value for anything else (a sign, a blank
// inside, letters, an exponent, more than 36500), which the run refuses rather than guess.
std::optional<int> keep_days_of(const std::string& written);

// The dated folders among names that a good run starting at start removes when copies
// are kept for keep_days days (0: none): those whose stamp is more than keep_days days
// before start, but never the newest one stamped at or before start, nor one stamped
// after it, nor a name that is not exactly a stamp ("YYYY-MM-DD_hhmmss" of a real date
// and time). Oldest first.
std::vector<std::string> dated_copies_to_remove(const std::vector<std::string>& names,
                                                const utc_time& start, int keep_days);

// The argument text of an rsync run that lists the label's dated folders into log_file
// (its --log-file, in rsync's form): the module's top with include rules that admit only
// the folders down to backup/<label>/ and the stamp-named folders in it, so a folder
// missing on the way lists nothing rather than failing.
std::string dated_copies_listing_arguments(const rsync_job_settings& job,
                                           const std::string& log_file);

// The dated folders that a listing run wrote to its log: the log lines it appended.
std::vector<std::string> dated_folders_listed(const rsync_job_settings& job,
                                              std::string_view log_lines);

// The dated folders that a removal run reports deleted in the log lines it appended.
std::vector<std::string> dated_folders_removed(std::string_view log_lines);

// The text of a box whose backup succeeded after removing that many dated copies: the
// outcome's words, followed by "(1 dated copy removed)" or "(N dated copies removed)"
// when it removed any.
std::string text_after_removals(const std::string& words, int removed);

// The argument text of an rsync run that removes exactly the named dated folders: the
// empty folder (rsync's form, with a final "/") mirrored over backup/<label>/ with
// --delete, rules letting rsync delete each named folder and nothing else, its lines in
// log_file.
std::string dated_copies_removal_arguments(const rsync_job_settings& job,
                                           const std::string& empty_folder,
                                           const std::string& log_file,
                                           const std::vector<std::string>& names);
