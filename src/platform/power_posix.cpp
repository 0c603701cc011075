// The power-off request through the system's standard "shutdown" program.
#include "platform/power.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

bool initiate_shutdown(const std::string& message, int seconds)
{
    // The program schedules in whole minutes; rounding up never shortens the notice.
    int minutes = seconds > 0 ? (seconds + 59) / 60 : 0;
    std::string when = "+" + std::to_string(minutes);
    std::vector<char*> argv = {const_cast<char*>("shutdown"), const_cast<char*>("-P"), when.data(),
                               const_cast<char*>(message.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // Looked up on PATH and started directly: no shell ever reads the message.
    int spawned = posix_spawnp(&pid, "shutdown", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
