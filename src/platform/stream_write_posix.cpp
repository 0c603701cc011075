// Writes to standard streams on POSIX systems: no SIGPIPE, and a limit on a stuck reader.
#include "platform/stream_write_posix.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// Blocks SIGPIPE in this thread while a stream is written, and takes back a SIGPIPE the
// write raised: a reader that went away must not end the program, and the children the
// program starts keep the ordinary disposition of the signal.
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

bool write_stream(int fd, const std::string& text, int patience_ms)
{
    pipe_signal_held held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
    std::size_t written = 0;
    while (written < text.size()) {
        int wait_ms = -1;
        if (patience_ms >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() < 0)
                return false;
            wait_ms = static_cast<int>(left.count());
        }
        pollfd target{fd, POLLOUT, 0};
        int ready = poll(&target, 1, wait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (target.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return false;
        // Room for one pipe-sized piece is what a ready pipe or socket promises; a larger
        // write could block on a reader that has stopped reading.
        std::size_t piece = std::min<std::size_t>(text.size() - written, PIPE_BUF);
        ssize_t n = write(fd, text.data() + written, piece);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}
