// The Windows program under Wine: prefix, homes below drive Z:, and the rsync bridge.
#include "wine_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "bridge_protocol.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// The suite's private prefix: the one the test script made, else one made here once.
const std::string& wine_prefix()
{
    static const std::string prefix = [] {
        const char* given = std::getenv("QUORVEL_WINEPREFIX");
        if (given != nullptr && *given != '\0')
            return std::string(given);
        static temp_dir made;
        std::string path = made.path + "/prefix";
        std::string command = "WINEPREFIX=" + path +
                              " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i"
                              " >/dev/null 2>&1 && WINEPREFIX=" + path + " wineserver -w";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot make a Wine prefix");
        return path;
    }();
    return prefix;
}

// Loops until exactly size bytes have arrived, since one read may return less. It gives false on
// end of stream or on any failed read, and the bytes already read stay in buffer.
bool read_all(int fd, void* buffer, std::size_t size)
{
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t n = read(fd, at, size);
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// It gives up without reporting when a write returns zero or fails, so a peer that has gone just
// gets a shorter reply.
void write_all(int fd, const std::string& data)
{
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}

// Everything written into the file, read from its start.
std::string whole_file(int fd)
{
    // It uses pread from offset 0 because the child's writes moved the shared file offset to the
    // end, where a plain read would find nothing.
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool read_number(int fd, std::uint32_t& n)
{
    // Decodes four bytes as little-endian: bytes 01 02 00 00 give 513.
    unsigned char bytes[4];
    if (!read_all(fd, bytes, 4))
        return false;
    // The top byte is widened first because 0xFF shifted left by 24 as an int would not fit in a
    // signed int.
    n = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

bool read_text(int fd, std::string& text)
{
    std::uint32_t size = 0;
    // Texts longer than 1 MiB are refused before any allocation, so a bad length cannot make the
    // server reserve gigabytes.
    if (!read_number(fd, size) || size > (1u << 20))
        return false;
    text.assign(size, '\0');
    // A zero length gives an empty string with nothing read.
    return size == 0 || read_all(fd, text.data(), size);
}

}  // namespace

std::string windows_path(const std::string& linux_path)
{
    // "/tmp/a b" becomes "Z:\tmp\a b", which names the same file through the drive Wine's default
    // prefix maps to the Linux root.
    std::string path = "Z:" + linux_path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void map_wine_drive(char letter, const std::string& folder)
{
    // Wine looks for each drive letter as a link named like "d:" in the prefix's dosdevices
    // folder.
    fs::path link = fs::path(wine_prefix()) / "dosdevices" / (std::string(1, letter) + ":");
    std::error_code none;
    // Any old mapping is removed first, and the error is ignored if there was none, so a call with
    // an empty folder just unmaps the letter.
    fs::remove(link, none);
    if (!folder.empty())
        fs::create_directory_symlink(folder, link);
}

std::string wine_user()
{
    return current_user();
}

run_options windows_run(const std::vector<std::string>& arguments, const std::string& display,
                        int bridge_port)
{
    run_options options;
    // Wine is the program that runs, and the Windows binary is its first argument, followed by the
    // caller's arguments.
    options.binary = "/usr/bin/wine";
    options.arguments.push_back(QUORVEL_WINDOWS_BINARY);
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.display = display;
    options.env["WINEPREFIX"] = wine_prefix();
    options.env["WINEDEBUG"] = "-all";
    options.env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
    // A port of 0 leaves the variable unset, so the program runs with no bridge configured.
    if (bridge_port != 0)
        options.env["QUORVEL_RSYNC_BRIDGE_PORT"] = std::to_string(bridge_port);
    options.timeout_seconds = 180;
    return options;
}

std::vector<std::string> windows_log_messages(const std::string& home)
{
    std::vector<std::string> messages;
    std::string text = read_text_file(home + "/log/quorvel.log");
    std::size_t start = 0;
    // Splits on '\n'. Since start moves past each newline, a final trailing newline adds no empty
    // message, but blank lines in the middle are kept as empty strings.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops the '\r' of Windows line endings.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // "YYYY-MM-DD hh:mm:ss - " before each message.
        if (line.size() >= 22 && line[4] == '-' && line[7] == '-' && line[13] == ':' &&
            line.compare(19, 3, " - ") == 0)
            line = line.substr(22);
        messages.push_back(line);
        start = end + 1;
    }
    return messages;
}

void lay_out_windows_home(const std::string& home, const home_layout& layout)
{
    // The shared layout is asked for no rsync, and the bridge binary is put at bin/rsync.exe
    // instead, so the Windows program runs it and the call is relayed to the server here.
    home_layout without_rsync = layout;
    without_rsync.with_rsync = false;
    lay_out_home(home, without_rsync);
    if (layout.with_rsync)
        fs::copy_file(RSYNC_BRIDGE_BINARY, home + "/bin/rsync.exe");
}

rsync_bridge_server::rsync_bridge_server()
{
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is zeroed, so it binds to port 0 and the kernel picks a free loopback port,
    // which getsockname then reads back.
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot listen for the rsync bridge");
    port = ntohs(address.sin_port);
    // The thread starts only after port is set and the socket listens, so serve never sees a
    // half-built server.
    thread = std::thread([this] { serve(); });
}

rsync_bridge_server::~rsync_bridge_server()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    // Wakes a poll blocked on the listener. serve also re-checks stopping every 200 ms either way.
    shutdown(listener, SHUT_RDWR);
    // Joined before close so serve never polls or accepts on a closed descriptor.
    thread.join();
    close(listener);
}

std::vector<bridge_request> rsync_bridge_server::requests()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Returns a copy taken under the lock, because the server thread may append at any time.
    return served;
}

void rsync_bridge_server::serve()
{
    for (;;) {
        pollfd waiting{listener, POLLIN, 0};
        // The 200 ms timeout bounds how long shutdown waits for the loop to see stopping.
        int ready = poll(&waiting, 1, 200);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return;
        }
        if (ready <= 0)
            continue;
        int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Connections are served one at a time: a second bridge call waits in the backlog until
        // this rsync ends.
        answer(connection);
        close(connection);
    }
}

void rsync_bridge_server::answer(int connection)
{
    char magic[4];
    std::uint32_t count = 0;
    bridge_request request;
    // Wire order: "QRB1", a count, the command line, the password, then count minus 2 arguments.
    // The count includes the first two texts, so a count of 4 carries two arguments. Malformed
    // requests are dropped unrecorded.
    if (!read_all(connection, magic, 4) || std::string(magic, 4) != "QRB1" ||
        !read_number(connection, count) || count < 2 || count > 10000 ||
        !read_text(connection, request.command_line) || !read_text(connection, request.password))
        return;
    for (std::uint32_t i = 2; i < count; ++i) {
        std::string argument;
        if (!read_text(connection, argument))
            return;
        request.arguments.push_back(argument);
    }

    std::vector<std::string> args = {"rsync"};
    args.insert(args.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv = pointers_of(args);
    std::vector<std::string> env_strings;
    // Drops any inherited RSYNC_PASSWORD so only the request's password, if any, reaches rsync.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("RSYNC_PASSWORD=", 0) != 0)
            env_strings.push_back(*e);
    if (!request.password.empty())
        env_strings.push_back("RSYNC_PASSWORD=" + request.password);
    std::vector<char*> envp = pointers_of(env_strings);

    // rsync's output and error output go back to the bridge, which writes them where its
    // own go: the program that started it reads them there.
    int output = memfd_create("rsync-output", MFD_CLOEXEC);
    int errors = memfd_create("rsync-errors", MFD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin is /dev/null so rsync cannot block waiting for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The dup2'd descriptors 1 and 2 lack close-on-exec and survive into rsync, while the memfds'
    // own descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/usr/bin/rsync", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        close(output);
        close(errors);
        return;
    }

    // Waits for rsync, and stops it when the bridge has gone (killed by an abort).
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        pollfd watch{connection, POLLIN | POLLRDHUP, 0};
        if (poll(&watch, 1, 50) > 0 && (watch.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
            char probe;
            // A readable socket whose peek returns zero or an error means the bridge closed its
            // end. Readable data alone keeps rsync running.
            if (recv(connection, &probe, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
                kill(pid, SIGTERM);
                waitpid(pid, &status, 0);
                break;
            }
        }
    }
    // A signal death maps to 128 plus the signal, so rsync stopped by SIGTERM reports 143.
    request.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string reply;
    // The reply carries the exit code, then all of rsync's output, then its error output.
    put_number(reply, static_cast<std::uint32_t>(request.exit_code));
    put_text(reply, whole_file(output));
    put_text(reply, whole_file(errors));
    close(output);
    close(errors);
    write_all(connection, reply);
    std::lock_guard<std::mutex> lock(mutex);
    // The request is recorded after the reply is sent, even if that write failed.
    served.push_back(request);
}
