// The rules for a busy daemon and a server that does not answer.
#include "run/server_trouble.h"

#include <algorithm>

#include "platform/text.h"

namespace {

constexpr int first_pause_ms = 1000;
constexpr int longest_pause_ms = 60 * 1000;

}  // namespace

bool busy_server_refusal(const outcome& result, const std::optional<std::string>& reason)
{
    // Only an rsync exit with this code counts; the runner's own end with the same number does
    // not, and with no reason there is nothing to match.
    if (result != rsync_exited(RERR_STARTCLIENT) || !reason)
        return false;
    // The daemon's words: "max connections (%d) reached -- try again later".
    return reason->find("max connections (") != std::string::npos &&
           reason->find(") reached -- try again later") != std::string::npos;
}

std::optional<int> busy_retry_pause_ms(int refused_tries, int waited_ms, double jitter)
{
    const int left = busy_wait_limit_ms - std::max(waited_ms, 0);
    if (left <= 0)
        return std::nullopt;
    int pause = longest_pause_ms;
    // Tries 1 to 6 give 1000 << (tries - 1), that is 1, 2, 4 and so on up to 32 s. A seventh try
    // would give 64 s, so from there the pause stays at a minute, and a large count never reaches
    // the shift.
    if (refused_tries <= 6)
        pause = std::min(longest_pause_ms, first_pause_ms << std::max(refused_tries - 1, 0));
    // The spread runs from 0.8 to 1.2, so jitter 1.0 turns a minute into 72000 ms.
    const double spread = 0.8 + 0.4 * std::clamp(jitter, 0.0, 1.0);
    // The last pause shrinks to the time that is left; for example, 10 ms left gives 10.
    return std::min(left, static_cast<int>(pause * spread));
}

bool server_did_not_answer(const outcome& result)
{
    return result == rsync_exited(RERR_CONTIMEOUT) || result == rsync_exited(RERR_TIMEOUT);
}

void remember_silent_host(silent_hosts& silent, const std::string& host)
{
    silent.hosts.insert(ascii_lowercase(host));
}

bool host_was_silent(const silent_hosts& silent, const std::string& host)
{
    return silent.hosts.count(ascii_lowercase(host)) > 0;
}
