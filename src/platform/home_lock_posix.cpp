// The home lock on POSIX systems: flock on a file held open for the life of the process.
#include "platform/home_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Open until the process ends: closing it would drop the lock.
int lock_fd = -1;

// A note read back is cut to this many bytes.
constexpr std::size_t max_note_bytes = 256;

}  // namespace

home_lock_result take_home_lock(const std::string& path)
{
    // O_NOFOLLOW refuses a link at the path, O_NONBLOCK keeps a FIFO from blocking the open, and
    // O_CLOEXEC keeps children from inheriting the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return home_lock_result::failed;
    struct stat info {};
    // A directory already fails to open read-write; fstat turns away devices, FIFOs and sockets.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return home_lock_result::failed;
    }
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // errno is read before close, which may change it.
        bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? home_lock_result::held_elsewhere : home_lock_result::failed;
    }
    lock_fd = fd;
    return home_lock_result::taken;
}

std::string read_home_lock_note()
{
    if (lock_fd < 0)
        return std::string();
    char buffer[max_note_bytes];
    ssize_t got = pread(lock_fd, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

bool write_home_lock_note(const std::string& text)
{
    if (lock_fd < 0)
        return false;
    // Truncating first keeps a shorter note from leaving the tail of a longer one, as "short\n"
    // written over a 20-byte note.
    if (ftruncate(lock_fd, 0) != 0)
        return false;
    ssize_t put = pwrite(lock_fd, text.data(), text.size(), 0);
    return put == static_cast<ssize_t>(text.size());
}

void release_home_lock()
{
    if (lock_fd < 0)
        return;
    // Closing the only descriptor on this open file drops the flock.
    close(lock_fd);
    lock_fd = -1;
}
