// Standard error on POSIX systems: the three standard descriptors kept open, and writes
// that give up on a reader that is gone or does not read.
#include "platform/standard_error.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// How long one write may wait for a reader before standard error is given up.
constexpr std::chrono::milliseconds reader_patience{1000};

bool given_up = false;

// Blocks SIGPIPE in this thread while standard error is written, and takes back a
// SIGPIPE the write raised: a reader that went away must not end the run, and the
// children the run starts keep the ordinary disposition of the signal.
struct pipe_signal_held {
    sigset_t pipe_only{};
    sigset_t previous{};
    bool pending_before = false;

    pipe_signal_held()
    {
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        pending_before = sigismember(&pending, SIGPIPE) == 1;
    }

    ~pipe_signal_held()
    {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (!pending_before && sigismember(&pending, SIGPIPE) == 1) {
            const timespec no_wait{};
            sigtimedwait(&pipe_only, nullptr, &no_wait);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
};

}  // namespace

void keep_standard_streams_open()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

bool write_standard_error(const std::string& text)
{
    if (given_up)
        return false;
    pipe_signal_held held;
    const auto deadline = std::chrono::steady_clock::now() + reader_patience;
    std::size_t written = 0;
    while (written < text.size()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) {
            given_up = true;
            return false;
        }
        pollfd target{STDERR_FILENO, POLLOUT, 0};
        int ready = poll(&target, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (target.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            given_up = true;
            return false;
        }
        // Room for one pipe-sized piece is what a ready pipe or socket promises; a larger
        // write could block on a reader that has stopped reading.
        std::size_t piece = std::min<std::size_t>(text.size() - written, PIPE_BUF);
        ssize_t n = write(STDERR_FILENO, text.data() + written, piece);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            given_up = true;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}
