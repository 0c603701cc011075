// Starting, collecting and finding child programs on POSIX systems.
#include "platform/child_start_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// This process's environment with the changes applied: a change replaces the entry of
// its name, or is added.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& change : changes)
            replaced = replaced || change.compare(0, name.size(), name) == 0;
        if (!replaced)
            entries.push_back(std::move(text));
    }
    entries.insert(entries.end(), changes.begin(), changes.end());
    return entries;
}

std::string search_path()
{
    if (const char* value = getenv("PATH"))
        return value;
    std::size_t size = confstr(_CS_PATH, nullptr, 0);
    std::string fallback(size, '\0');
    if (size > 0)
        confstr(_CS_PATH, fallback.data(), size);
    return fallback.c_str();
}

bool is_executable_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

// The header keeps system types out of the files that include it.
static_assert(std::is_same_v<pid_t, int>, "process ids are ints here");

int start_posix_child(const posix_child_request& request)
{
    std::vector<char*> argv = pointers_to(request.arguments);
    std::vector<std::string> environment;
    if (!request.environment_changes.empty())
        environment = changed_environment(request.environment_changes);
    std::vector<char*> envp = pointers_to(environment);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (request.input_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, request.input_fd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.output_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, request.output_fd, 1);
    else if (request.output_to_null)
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
    char** child_environment = request.environment_changes.empty() ? environ : envp.data();
    int error = posix_spawn(&pid, request.file.c_str(), &actions, &attributes, argv.data(),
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

std::optional<std::string> find_on_search_path(const std::string& name)
{
    std::string entries = search_path();
    for (std::size_t start = 0; start <= entries.size();) {
        std::size_t end = std::min(entries.find(':', start), entries.size());
        std::string entry = entries.substr(start, end - start);
        start = end + 1;
        if (entry.empty() || entry[0] != '/')
            continue;
        std::string candidate = entry + (entry.back() == '/' ? "" : "/") + name;
        if (is_executable_file(candidate))
            return candidate;
    }
    return std::nullopt;
}
