// The power-off request through the system's standard "shutdown" program.
#include "platform/power.h"

#include <sys/wait.h>

#include "platform/child_start_posix.h"

bool initiate_shutdown(const std::string& message, int seconds)
{
    // The program schedules in whole minutes; rounding up never shortens the notice.
    int minutes = seconds > 0 ? (seconds + 59) / 60 : 0;
    std::string when = "+" + std::to_string(minutes);
    // Looked up on PATH and started directly: no shell ever reads the message.
    std::optional<std::string> program = find_on_search_path("shutdown");
    if (!program)
        return false;
    posix_child_request request;
    request.file = *program;
    request.arguments = {"shutdown", "-P", when, message};
    request.output_to_null = false;
    pid_t pid = start_posix_child(request);
    if (pid < 0)
        return false;
    std::optional<int> status = wait_for_posix_child(pid);
    if (!status)
        return false;
    return WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}
