// Starting and collecting child programs on POSIX systems.
#include "platform/child_start_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <type_traits>

extern char** environ;

namespace {

std::vector<char*> pointers_to(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

// The header keeps system types out of the files that include it.
static_assert(std::is_same_v<pid_t, int>, "process ids are ints here");

int start_posix_child(const posix_child_request& request)
{
    std::vector<char*> argv = pointers_to(request.arguments);
    std::vector<char*> envp;
    if (request.environment != nullptr)
        envp = pointers_to(*request.environment);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (request.input_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, request.input_fd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.output_to_null)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (request.close_other_descriptors)
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (request.directory)
        posix_spawn_file_actions_addchdir_np(&actions, request.directory->c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (request.own_process_group) {
        // Its own process group, so that a kill reaches whatever it started as well; and
        // signals as a freshly started program expects them.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
    }

    pid_t pid = -1;
    char** child_environment = request.environment != nullptr ? envp.data() : environ;
    int error = request.search_path
                    ? posix_spawnp(&pid, request.file.c_str(), &actions, &attributes, argv.data(),
                                   child_environment)
                    : posix_spawn(&pid, request.file.c_str(), &actions, &attributes, argv.data(),
                                  child_environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

std::optional<int> wait_for_posix_child(int pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return std::nullopt;
    return status;
}
