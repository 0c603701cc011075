// How a run rides out a server in trouble: a daemon at its connection limit is asked
// again after growing pauses, and a host that did not answer is not waited for again in
// the same run.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "run/outcome.h"

// The longest a directory waits for a busy daemon, pauses and tries together.
constexpr int busy_wait_limit_ms = 10 * 60 * 1000;

// True when rsync ended with 5 because the daemon had all the connections it takes
// ("max connections (N) reached -- try again later" in rsync's reason). Any other
// refusal (a wrong password, an unknown module) is not, and is never tried again.
bool busy_server_refusal(const outcome& result, const std::optional<std::string>& reason);

// The pause before the next try, given the tries refused so far (1 or more) and the time
// since the first refusal: about 1 s after the first, doubling up to a minute, each
// spread by up to a fifth either way by jitter (0 to 1) so that clients refused together
// do not come back together; the last pause ends at the limit. Nothing once the limit
// has been reached.
std::optional<int> busy_retry_pause_ms(int refused_tries, int waited_ms, double jitter);

// True when rsync ended because the server did not answer in time: 35 (no connection)
// or 30 (no data).
bool server_did_not_answer(const outcome& result);

// The hosts that did not answer earlier in a run. Host names are compared with ASCII
// letters folded, as the network compares them.
struct silent_hosts {
    std::set<std::string> hosts;
};

void remember_silent_host(silent_hosts& silent, const std::string& host);
bool host_was_silent(const silent_hosts& silent, const std::string& host);
