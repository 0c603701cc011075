// A real rsync daemon on a loopback address of its own, for the end-to-end tests.
#pragma once

#include <atomic>
#include <string>
#include <thread>

struct rsync_daemon_options {
    std::string user = "backup";          // the auth user
    std::string password = "s3cret-Pass"; // its password in the secrets file
    bool read_only = false;
    std::string module_lines;             // more settings of the module, one a line
    int max_connections = 0;              // sessions the module takes at once; 0: any number
};

// Starts "rsync --daemon" with its own rsyncd.conf, secrets file and module "backup"
// (stored in <dir>/module) on 127.0.0.N port 873, and waits until it accepts
// connections. Stopped when the object goes away.
struct rsync_daemon {
    rsync_daemon(const std::string& dir, const rsync_daemon_options& options = {});
    ~rsync_daemon();
    rsync_daemon(const rsync_daemon&) = delete;
    rsync_daemon& operator=(const rsync_daemon&) = delete;

    void stop();

    std::string address;      // such as 127.0.0.23
    std::string module = "backup";
    std::string module_path;  // where the module's files land
    std::string log_path;     // the daemon's own log
    int pid = -1;
};

// A loopback address on which nothing listens on port 873, from a range where no
// fixture ever listens: a connection to it is refused.
std::string unused_loopback_address();

// A socket listening with the backlog on port 873 of a loopback address that was free
// (its text goes to address); throws when none can be had.
int listen_on_free_loopback(int backlog, std::string& address);

// A server on port 873 of a loopback address of its own that never answers. By default it
// takes connections: the kernel completes each one on the listening socket, and nothing
// ever reads from it or writes to it. With take_connections false its queue of
// connections is kept full, so a new connection is never completed at all. Closed when
// the object goes away.
struct silent_listener {
    explicit silent_listener(bool take_connections = true);
    ~silent_listener();
    silent_listener(const silent_listener&) = delete;
    silent_listener& operator=(const silent_listener&) = delete;

    std::string address;
    int fd = -1;
    int queued_fd = -1;  // the connection that fills the queue
};

// A server on port 873 of a loopback address of its own that takes each connection and
// closes it at once, before a word is said: a daemon that drops the connection.
struct dropping_listener {
    dropping_listener();
    ~dropping_listener();
    dropping_listener(const dropping_listener&) = delete;
    dropping_listener& operator=(const dropping_listener&) = delete;

    silent_listener listening;
    std::string address = listening.address;
    std::atomic<bool> stopping{false};
    std::thread closer;
};
