// What an rsync daemon holds, read with rsync's own --list-only through the command
// runner: the password only in RSYNC_PASSWORD, a server that does not answer given ten
// seconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exec/run_result.h"
#include "run/rsync_arguments.h"

// One entry of a listing.
struct server_entry {
    char kind = '-';          // 'd' folder, '-' file, 'l' link, or the letter rsync shows
    std::uint64_t size = 0;
    std::string modified;     // "YYYY-MM-DD hh:mm:ss" in this computer's time zone
    std::string path;         // relative to the listed folder, "/" separated, bytes as stored
};

// The entries of rsync's --list-only output, in its order. The listed folder itself
// (".") is left out, and so is any line that is not an entry. Names come back as the
// server stores them: rsync's \#ooo escapes are undone, so blanks, backslashes, line
// breaks and non-ASCII names are exact.
std::vector<server_entry> parse_listing(std::string_view text);

// What one listing gave.
struct server_listing {
    run_result result;                  // how rsync ended: exited_with(0) when all was listed
    std::vector<server_entry> entries;  // what was listed (also for a partly failed one)
    std::string reason;                 // rsync's first error line; empty when all was listed
};

// The password and the parts of the address of one server.
struct server_login {
    rsync_job_settings where;  // host, share, hostpath and login; label where it matters
    std::string password;
};

// The same text for two logins that reach the same folders the same way (host names
// compared without letter case; share, hostpath, login and password as written), so that
// one listing serves every directory of that server.
std::string server_key(const server_login& login);

// One part of a path that a listing asks for: a name as it stands, or (no value) any entry.
using path_part = std::optional<std::string>;

// The rsync arguments of a listing of folder (which begins with the module's name and
// ends with "/"). Without wanted paths the folder's own entries are listed; with them the
// listing goes down exactly along those paths (relative to folder, a part may be any
// entry) and shows what lies on them. Names are matched literally, whatever characters
// they hold.
std::string listing_arguments(const server_login& login, const std::string& folder,
                              const std::vector<std::vector<path_part>>& wanted);

// Lists as listing_arguments says, with rsync from bin_dir; RSYNC_PASSWORD is set to the
// login's password first. Ends early with run_aborted when abort_flag is set.
server_listing list_server_folder(const std::string& bin_dir, const server_login& login,
                                  const std::string& folder,
                                  const std::vector<std::vector<path_part>>& wanted,
                                  const std::atomic<bool>& abort_flag);

// rsync's reason for a failed listing, from its error output: its first line that says
// what went wrong (not the summary "rsync error: ..." when there is another one), or the
// summary, or words for the runner's own results.
std::string listing_failure_reason(const run_result& result, const std::string& errors);

// True when rsync listed everything it was asked for.
bool listed_whole(const server_listing& listing);
