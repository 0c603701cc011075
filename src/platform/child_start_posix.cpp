// Starting, collecting and finding child programs on POSIX systems.
#include "platform/child_start_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Everything below runs in the new child between vfork and exec, on the parent's
// memory while the parent waits: only system calls that are safe in a signal handler,
// no allocation, no locks, no library state. Only the error is written back.

// Leaves the error for the parent and ends the child.
[[noreturn]] void fail_in_child(volatile int& error)
{
    error = errno != 0 ? errno : ENOEXEC;
    _exit(127);
}

void onto(int fd, const char* path, int flags, volatile int& error)
{
    int opened = open(path, flags | O_CLOEXEC);
    if (opened < 0 || dup2(opened, fd) < 0)
        fail_in_child(error);
    close(opened);
}

// What the child needs, all made before it starts, and the error it leaves.
struct child_start {
    const posix_child_request* request = nullptr;
    char** argv = nullptr;
    char** envp = nullptr;
    pid_t parent = -1;
    sigset_t parent_mask;
    volatile int error = 0;
};

[[noreturn]] void become_child(child_start& start)
{
    const posix_child_request& request = *start.request;
    volatile int& error = start.error;
    if (request.own_process_group) {
        // Its own process group, so that a kill reaches whatever it started as well; and
        // signals as a freshly started program expects them.
        setpgid(0, 0);
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        for (int signal_number = 1; signal_number < NSIG; ++signal_number)
            sigaction(signal_number, &default_action, nullptr);
    }
    // The child ends when this process ends, however it ends (SIGKILL included), so no
    // child ever works on after the run that started it. The parent may already have
    // gone before the request took effect: then it ends now.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != start.parent)
        fail_in_child(error);
    // Any other child keeps this process's mask, and exec drops the handlers.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, request.own_process_group ? &none : &start.parent_mask, nullptr);

    if (request.input_fd >= 0) {
        if (dup2(request.input_fd, 0) < 0)
            fail_in_child(error);
    } else {
        onto(0, "/dev/null", O_RDONLY, error);
    }
    if (request.output_fd >= 0) {
        if (dup2(request.output_fd, 1) < 0)
            fail_in_child(error);
    } else if (request.output_to_null) {
        onto(1, "/dev/null", O_WRONLY, error);
    }
    if (request.error_fd >= 0 && dup2(request.error_fd, 2) < 0)
        fail_in_child(error);
    if (request.close_other_descriptors)
        syscall(SYS_close_range, 3u, ~0u, 0u);
    if (request.directory && chdir(request.directory->c_str()) != 0)
        fail_in_child(error);
    execve(request.file.c_str(), start.argv, start.envp);
    fail_in_child(error);
}

// Apart from its caller, so that nothing the caller uses lives in a register across the
// child's time on this memory.
[[gnu::noinline]] pid_t start_in_shared_memory(child_start& start)
{
    const pid_t pid = vfork();
    if (pid == 0)
        become_child(start);
    return pid;
}

}  // namespace

// The header keeps system types out of the files that include it.
static_assert(std::is_same_v<pid_t, int>, "process ids are ints here");

int start_posix_child(const posix_child_request& request)
{
    // Everything the child needs is made before it starts: it may not allocate.
    std::vector<char*> argv = pointers_to(request.arguments);
    std::vector<std::string> environment;
    if (!request.environment_changes.empty())
        environment = changed_environment(request.environment_changes);
    std::vector<char*> envp = pointers_to(environment);

    child_start start;
    start.request = &request;
    start.argv = argv.data();
    start.envp = request.environment_changes.empty() ? environ : envp.data();
    start.parent = getpid();

    // No signal handler of ours may run in the child before it has set its own.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &start.parent_mask);
    // The child shares this memory until it has executed its program (or failed to, and
    // left the error here): the parent goes on only then, so a failed start is known at
    // once and nothing of the process is copied.
    const pid_t pid = start_in_shared_memory(start);
    pthread_sigmask(SIG_SETMASK, &start.parent_mask, nullptr);
    if (pid < 0)
        return -1;
    if (start.error != 0) {
        wait_for_posix_child(pid);
        return -1;
    }
    return pid;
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
