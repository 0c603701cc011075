// Child processes on POSIX systems: started without any shell, in their own process
// group (platform/child_start_posix.h), waited for on a pidfd.
#include "exec/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "exec/command_line.h"
#include "platform/child_start_posix.h"
#include "platform/environment.h"

struct child_capture {
    int output_fd = -1;
    int error_fd = -1;
};

struct child_process {
    pid_t pid = -1;
    int pidfd = -1;  // -1 where the kernel gives no pidfd: the wait then polls in steps
    bool reaped = false;
    int status = 0;
};

namespace {

// Where no pidfd is available the wait looks in steps that start short, so that a child
// that ends at once is noticed at once, and grow so that a long one costs little.
constexpr long first_step_us = 50;
constexpr long longest_step_us = 5000;

// How long a killed child is given to go away before it is left to the system.
constexpr int reap_after_kill_ms = 1000;

std::string join_path(const std::string& directory, const std::string& name)
{
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// Relative paths are made absolute against this process's current directory, because
// the child resolves them only after it has changed into its own working directory.
std::string absolute_path(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return join_path(get_current_dir_utf8().value_or(std::string()), path);
}

// Anything by that name, a dangling link included: the name is taken.
bool present(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The file to execute: a name with a "/" as it stands (relative to the working
// directory); a bare name that is present in the working directory is that file,
// whether it can be executed or not (its start then fails), as a Windows start takes
// it; only a name not present there is looked for on the search path (whose entries
// are absolute, so the child's change of directory does not move them).
std::optional<std::string> find_program(const std::string& program, const std::string& directory)
{
    if (program.empty())
        return std::nullopt;
    if (program.find('/') != std::string::npos)
        return program[0] == '/' ? program : join_path(absolute_path(directory), program);

    std::string local = join_path(absolute_path(directory), program);
    if (present(local))
        return local;
    return find_on_search_path(program);
}

int remaining_ms(const timespec& deadline)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ms = (deadline.tv_sec - now.tv_sec) * 1000LL +
                   (deadline.tv_nsec - now.tv_nsec) / 1000000;
    return ms < 0 ? 0 : static_cast<int>(ms);
}

timespec deadline_after(int timeout_ms)
{
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeout_ms / 1000;
    deadline.tv_nsec += (timeout_ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

// A file of the temporary folder that no name leads to: it is removed as soon as it is
// made, and goes away with its last descriptor.
int open_unnamed_temporary_file()
{
    std::string name = temporary_directory() + "/quorvel-output-XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

}  // namespace

capture_handle open_child_capture()
{
    capture_handle capture(new child_capture);
    capture->output_fd = open_unnamed_temporary_file();
    capture->error_fd = open_unnamed_temporary_file();
    if (capture->output_fd < 0 || capture->error_fd < 0)
        return nullptr;
    return capture;
}

bool read_captured(child_capture* capture, captured_stream stream, std::size_t from,
                   std::size_t max_bytes, std::string& out)
{
    int fd = stream == captured_stream::output ? capture->output_fd : capture->error_fd;
    out.clear();
    char buffer[65536];
    while (out.size() < max_bytes) {
        std::size_t want = std::min(sizeof buffer, max_bytes - out.size());
        ssize_t n = pread(fd, buffer, want, static_cast<off_t>(from + out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

bool read_captured_end(child_capture* capture, captured_stream stream, std::size_t max_bytes,
                       std::string& out)
{
    int fd = stream == captured_stream::output ? capture->output_fd : capture->error_fd;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        out.clear();
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    return read_captured(capture, stream, size - std::min(size, max_bytes), max_bytes, out);
}

void drop_captured_start(child_capture* capture, captured_stream stream, std::size_t keep_bytes)
{
    // Whole blocks of 64 KiB, so that no file system has to zero part of one.
    constexpr off_t block = 64 * 1024;
    int fd = stream == captured_stream::output ? capture->output_fd : capture->error_fd;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size <= static_cast<off_t>(keep_bytes))
        return;
    const off_t end = (info.st_size - static_cast<off_t>(keep_bytes)) / block * block;
    // A file system that cannot punch holes keeps the file whole, as the contract says.
    if (end > 0)
        (void)fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, end);
}

void capture_release::operator()(child_capture* capture) const
{
    if (capture->output_fd >= 0)
        close(capture->output_fd);
    if (capture->error_fd >= 0)
        close(capture->error_fd);
    delete capture;
}

bool program_can_start(const std::string& program, const std::string& directory)
{
    std::optional<std::string> file = find_program(program, directory);
    struct stat info {};
    return file && stat(file->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(file->c_str(), X_OK) == 0;
}

child_handle start_child(const std::string& program,
                         const std::optional<std::string>& parameters,
                         const std::string& directory, child_capture* capture)
{
    std::optional<std::string> file = find_program(program, directory);
    if (!file)
        return nullptr;

    posix_child_request request;
    request.file = *file;
    request.arguments.push_back(program);
    for (std::string& argument : split_parameters(parameters.value_or(std::string())))
        request.arguments.push_back(std::move(argument));
    // No input and no visible output, as a hidden window has; error output stays with
    // ours. Like a Windows child, it inherits none of this process's other handles, and
    // it leads its own process group, so that an abort kills whatever it started as well.
    request.close_other_descriptors = true;
    request.directory = directory;
    request.own_process_group = true;
    if (capture != nullptr) {
        request.output_fd = capture->output_fd;
        request.error_fd = capture->error_fd;
    }
    pid_t pid = start_posix_child(request);
    if (pid < 0)
        return nullptr;

    child_handle child(new child_process);
    child->pid = pid;
    // The pid cannot be reused before it is reaped, so opening the pidfd now is safe.
    child->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return child;
}

child_wait wait_for_child(child_process* child, int timeout_ms)
{
    if (child->reaped)
        return child_wait::ended;
    timespec deadline = deadline_after(timeout_ms);
    if (child->pidfd >= 0) {
        pollfd end {child->pidfd, POLLIN, 0};
        int ready = poll(&end, 1, remaining_ms(deadline));
        if (ready > 0)
            return child_wait::ended;
        // An interrupting signal ends the wait early: it may have asked the run to stop,
        // and the caller looks at that between waits.
        if (ready == 0 || errno == EINTR)
            return child_wait::timed_out;
        return child_wait::failed;
    }
    for (long step_us = first_step_us;; step_us = std::min(step_us * 2, longest_step_us)) {
        pid_t done = waitpid(child->pid, &child->status, WNOHANG);
        if (done == child->pid) {
            child->reaped = true;
            return child_wait::ended;
        }
        if (done < 0 && errno != EINTR)
            return child_wait::failed;
        int left = remaining_ms(deadline);
        if (left == 0)
            return child_wait::timed_out;
        long sleep_us = std::min(step_us, left * 1000L);
        timespec pause {0, sleep_us * 1000};
        nanosleep(&pause, nullptr);
    }
}

run_result read_exit_code(child_process* child)
{
    if (!child->reaped) {
        if (waitpid(child->pid, &child->status, WNOHANG) != child->pid)
            return run_exit_unreadable;
        child->reaped = true;
    }
    if (WIFEXITED(child->status))
        return exited_with(static_cast<std::uint32_t>(WEXITSTATUS(child->status)));
    if (WIFSIGNALED(child->status))
        return killed_by_signal(WTERMSIG(child->status));
    return run_exit_unreadable;
}

void kill_child(child_process* child)
{
    if (child->reaped)
        return;
    kill(-child->pid, SIGKILL);
    // The child itself too, in case it has left its group.
    kill(child->pid, SIGKILL);
    // Collect it so that no zombie stays behind; a child stuck in the kernel is left to
    // the system rather than holding up the run.
    if (wait_for_child(child, reap_after_kill_ms) == child_wait::ended && !child->reaped &&
        waitpid(child->pid, &child->status, WNOHANG) == child->pid)
        child->reaped = true;
}

void child_release::operator()(child_process* child) const
{
    if (child->pidfd >= 0)
        close(child->pidfd);
    delete child;
}
