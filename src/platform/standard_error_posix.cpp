// Standard error on POSIX systems: the three standard descriptors kept open, and writes
// that give up on a reader that is gone or does not read.
#include "platform/standard_error.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/stream_write_posix.h"

namespace {

// How long one write may wait for a reader before standard error is given up.
constexpr int reader_patience_ms = 1000;

bool given_up = false;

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
    if (!write_stream(STDERR_FILENO, text, reader_patience_ms))
        given_up = true;
    return !given_up;
}
