// The rsync daemon fixture.
#include "rsync_daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "harness.h"

// Passed to posix_spawnp so the daemon inherits the test's environment.
extern char** environ;

namespace {

bool accepts_connections(const std::string& address)
{
    // A plain connect to port 873: success means something listens at the address. The socket is
    // closed either way.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(873);
    inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Fixtures listen on 127.0.0.20 and up; the addresses below are kept free of listeners.
constexpr int first_listening_host = 20;

// The static counter starts at an offset taken from the pid, so parallel test processes begin at
// different addresses. For pid 1234 it starts at 54 and the first call returns 55. After 250 it
// wraps to 20, so values run from 20 to 250.
int next_host_number()
{
    // Spread concurrent test processes over the loopback range.
    static int number = first_listening_host + static_cast<int>(getpid() % 200);
    number = number >= 250 ? first_listening_host : number + 1;
    return number;
}

// An address for a fixture to listen on, free when looked at; another process may take it
// before the fixture binds, so callers try again on failure.
std::string listening_candidate()
{
    // Takes the first of up to 50 addresses where nothing answers yet.
    for (int tries = 0; tries < 50; ++tries) {
        std::string address = "127.0.0." + std::to_string(next_host_number());
        if (!accepts_connections(address))
            return address;
    }
    throw std::runtime_error("no free loopback address");
}

}  // namespace

std::string unused_loopback_address()
{
    // Taken from addresses no fixture ever listens on: a test that expects its host to
    // refuse must not meet another test's daemon there.
    for (int host = 2; host < first_listening_host; ++host) {
        std::string address = "127.0.0." + std::to_string(host);
        if (!accepts_connections(address))
            return address;
    }
    throw std::runtime_error("no loopback address is free of listeners");
}

rsync_daemon::rsync_daemon(const std::string& dir, const rsync_daemon_options& options)
{
    namespace fs = std::filesystem;
    module_path = dir + "/module";
    log_path = dir + "/rsyncd.log";
    fs::create_directories(module_path);
    std::string secrets = dir + "/rsyncd.secrets";
    write_text_file(secrets, options.user + ":" + options.password + "\n");
    // The secrets file is readable by its owner alone, since rsync refuses one that others can
    // read.
    chmod(secrets.c_str(), 0600);
    std::string conf = dir + "/rsyncd.conf";
    // The uid and gid are the test user's, so module files belong to whoever runs the tests. A
    // connection limit also needs a lock file.
    write_text_file(conf, "use chroot = no\n"
                          "log file = " + log_path + "\n"
                          "[" + module + "]\n"
                          "  path = " + module_path + "\n"
                          "  read only = " + (options.read_only ? "true" : "false") + "\n"
                          "  auth users = " + options.user + "\n"
                          "  secrets file = " + secrets + "\n"
                          "  uid = " + std::to_string(getuid()) + "\n"
                          "  gid = " + std::to_string(getgid()) + "\n" + options.module_lines +
                          (options.max_connections > 0
                               ? "  max connections = " + std::to_string(options.max_connections) +
                                     "\n  lock file = " + dir + "/rsyncd.lock\n"
                               : std::string()));

    // Up to 20 addresses are tried, until a daemon comes up and sets pid.
    for (int attempt = 0; attempt < 20 && pid < 0; ++attempt) {
        std::string candidate = listening_candidate();
        std::vector<std::string> args = {"rsync", "--daemon", "--no-detach", "--config=" + conf,
                                         "--address=" + candidate, "--port=873"};
        std::vector<char*> argv = pointers_of(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon's standard streams go to /dev/null; its own messages go to log_path.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        int rc = posix_spawnp(&child, "rsync", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Failing to spawn at all is fatal at once, unlike a clash over the address.
        if (rc != 0)
            throw std::runtime_error("cannot start rsync --daemon");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls every 20 ms for up to 10 s. An early exit of the child is taken to mean another
        // listener got the address first.
        while (std::chrono::steady_clock::now() < deadline) {
            int status;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;  // the address was taken: try another
                break;
            }
            if (accepts_connections(candidate)) {
                pid = child;
                address = candidate;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A child still running but not accepting after 10 s is killed and reaped before the next
        // address is tried.
        if (pid < 0 && child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    if (pid < 0)
        throw std::runtime_error("rsync daemon did not come up");
}

void rsync_daemon::stop()
{
    // pid is reset to -1, so the destructor's call after an explicit stop() does nothing.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

rsync_daemon::~rsync_daemon()
{
    stop();
}

int listen_on_free_loopback(int backlog, std::string& address)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(873);
    // addr is reused for each attempt, and only its address is replaced. Another process may bind
    // between the check and this bind.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string candidate = listening_candidate();
        int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        inet_pton(AF_INET, candidate.c_str(), &addr.sin_addr);
        if (bind(socket_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            listen(socket_fd, backlog) == 0) {
            address = candidate;
            return socket_fd;
        }
        close(socket_fd);  // taken meanwhile: try another
    }
    throw std::runtime_error("no free loopback address to listen on");
}

silent_listener::silent_listener(bool take_connections)
{
    // A backlog of 0 holds one completed connection; further ones are never completed.
    fd = listen_on_free_loopback(take_connections ? 16 : 0, address);
    // A backlog of 0 leaves room for one connection. The client socket below takes that slot, and
    // any later connect then hangs.
    if (!take_connections) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(873);
        inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        queued_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(queued_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot fill the silent listener's queue");
    }
}

// The queued client is closed before the listening socket.
silent_listener::~silent_listener()
{
    if (queued_fd >= 0)
        close(queued_fd);
    if (fd >= 0)
        close(fd);
}

dropping_listener::dropping_listener()
{
    // The 100 ms poll timeout lets the thread notice stopping within about a tenth of a second.
    // Each connection it accepts is closed at once.
    closer = std::thread([this] {
        while (!stopping.load()) {
            pollfd waiting{listening.fd, POLLIN, 0};
            if (poll(&waiting, 1, 100) != 1)
                continue;
            int connection = accept4(listening.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                close(connection);
        }
    });
}

dropping_listener::~dropping_listener()
{
    // The thread is joined while listening's socket is still open, because members are destroyed
    // only after this body returns.
    stopping.store(true);
    closer.join();
}
