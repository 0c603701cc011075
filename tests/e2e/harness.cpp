// Fixtures of the end-to-end tests.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

// The test process's own environment: Xvfb gets it unchanged, and start_quorvel copies it as the
// base of the program's environment.
extern char** environ;

namespace fs = std::filesystem;

// Returns pointers into each string's own buffer, then a null entry, as argv and envp need. The
// strings must not be changed or destroyed while the pointers are in use.
std::vector<char*> pointers_of(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

temp_dir::temp_dir()
{
    // mkdtemp rewrites the trailing six X characters in place, so it needs a writable copy that
    // ends in a zero byte.
    std::string pattern = (fs::temp_directory_path() / "quorvel-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = buffer.data();
}

temp_dir::~temp_dir()
{
    // Every error is collected here and ignored, so the destructor never throws and a half-removed
    // tree is simply left behind.
    std::error_code ignored;
    // Make everything writable again first: tests make files read-only.
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

std::string current_user()
{
    // Without a passwd entry the name is empty, and lay_out_home then puts config.txt straight
    // into the config directory.
    passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : "";
}

void write_text_file(const std::string& path, const std::string& text)
{
    // Truncates any existing file. Binary mode writes the text byte for byte. A failed open is not
    // reported.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Splits on newlines. A final newline adds no empty line, but an empty line inside the text is
// kept: "a\n\nb\n" gives {"a", "", "b"}, and "" gives none.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool has_line(const std::string& text, const std::string& line)
{
    std::vector<std::string> lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each line reaches the predicate with its newline still attached, so kept lines join back into
// the original layout. A last line without a newline is passed as it is.
std::string lines_kept(const std::string& text, const std::function<bool(const std::string& line)>& keep)
{
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        if (keep(line))
            kept += line;
        start = end;
    }
    return kept;
}

// A file that cannot be opened yields an empty string, because inserting a buffer with no
// characters only sets the stream's failbit.
std::string read_text_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool path_exists(const std::string& path)
{
    // lstat does not follow links, so a dangling symlink or a pipe counts as existing.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

void write_script(const std::string& path, const std::string& text)
{
    write_text_file(path, text);
    chmod(path.c_str(), 0755);
}

// Each layer exists only if the one before it does: without the config directory there is no user
// directory and no config.txt.
void lay_out_home(const std::string& home, const home_layout& layout)
{
    fs::create_directories(home + "/bin");
    if (layout.with_rsync)
        fs::create_symlink("/usr/bin/rsync", home + "/bin/rsync");
    if (!layout.with_config_dir)
        return;
    fs::create_directories(home + "/config");
    if (!layout.with_user_dir)
        return;
    std::string user_dir = home + "/config/" + current_user();
    fs::create_directories(user_dir);
    if (layout.config_text)
        write_text_file(user_dir + "/config.txt", *layout.config_text);
}

virtual_display::virtual_display(int depth, int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    // With -displayfd, Xvfb writes the display number it picks, then a newline, to this descriptor
    // number. The pipe is opened without close-on-exec so that the child inherits it.
    std::string fd_text = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd_text, "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv = pointers_of(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int rc = posix_spawnp(&child, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so the read below sees end of file if Xvfb dies without
    // reporting.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    pid = child;
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    char c;
    // Each character may take up to 20 seconds. The loop ends at the newline, at end of file, on a
    // time-out or on a read error.
    while (poll(&waiting, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not report a display");
    name = ":" + number;
}

virtual_display::~virtual_display()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status;
        waitpid(pid, &status, 0);
    }
}

virtual_display& shared_display()
{
    // Started on the first call only, then shared by every test in the process and stopped by its
    // destructor at exit. If construction throws, the next call tries again.
    static virtual_display display;
    return display;
}

int start_quorvel(const std::string& home, const run_options& options, int* stderr_fd)
{
    // A map lets each later step override the one before it. Inherited entries come first, then
    // DISPLAY (removed unless given), the PATH prefix, options.env, and unset_env last. A prefix
    // "/h/bin" with PATH "/usr/bin" gives "/h/bin:/usr/bin".
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env.erase("DISPLAY");
    if (!options.display.empty())
        env["DISPLAY"] = options.display;
    if (!options.path_prefix.empty())
        env["PATH"] = options.path_prefix + ":" + env["PATH"];
    for (auto& [k, v] : options.env)
        env[k] = v;
    for (auto& k : options.unset_env)
        env.erase(k);
    std::vector<std::string> env_strings;
    for (auto& [k, v] : env)
        env_strings.push_back(k + "=" + v);
    std::vector<char*> envp = pointers_of(env_strings);

    std::string binary = options.binary.empty() ? QUORVEL_BINARY : options.binary;
    std::vector<std::string> args = {binary};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv = pointers_of(args);

    int err[2];
    // Close-on-exec keeps the original pipe descriptors out of the child. A copy made by dup2 onto
    // fd 2 does not carry the flag, so the child keeps only its standard error.
    if (pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs in home, so relative paths in configured commands, such as log/quorvel.log,
    // resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int gone[2] = {-1, -1};
    // The read end closes before the spawn, so every write the child makes to standard output goes
    // to a pipe without a reader.
    if (options.standard_output == output_stream::reader_gone) {
        if (pipe2(gone, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        close(gone[0]);
        posix_spawn_file_actions_adddup2(&actions, gone[1], 1);
    } else if (options.standard_output == output_stream::closed) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else {
        posix_spawn_file_actions_addopen(
            &actions, 1, options.output_file.empty() ? "/dev/null" : options.output_file.c_str(),
            O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (options.standard_error == error_stream::closed)
        posix_spawn_file_actions_addclose(&actions, 2);
    else
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Many tests read standard error only once the window has shown what they wait for:
    // the pipe holds a whole report of 1024 failed directories meanwhile.
    if (options.standard_error == error_stream::captured)
        fcntl(err[0], F_SETPIPE_SZ, 1 << 20);
    // When the stream is closed or its reader is gone, the parent keeps no read end. For
    // never_read it stays open and unread.
    if (options.standard_error == error_stream::closed ||
        options.standard_error == error_stream::reader_gone) {
        close(err[0]);
        err[0] = -1;
    }
    pid_t child = -1;
    int rc = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (gone[1] >= 0)
        close(gone[1]);
    // The parent's write end must close, or the reader would never see end of file after the child
    // exits.
    close(err[1]);
    if (rc != 0) {
        if (err[0] >= 0)
            close(err[0]);
        throw std::runtime_error("cannot start quorvel");
    }
    *stderr_fd = err[0];
    return child;
}

// Reads standard error while waiting, so a child that fills the pipe can still go on. The
// descriptor is non-blocking: read returns -1 once the pipe is empty and 0 once every writer has
// closed it.
run_result wait_quorvel(int pid, int stderr_fd, int timeout_seconds)
{
    run_result result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    char buffer[4096];
    bool open = stderr_fd >= 0;
    if (open)
        fcntl(stderr_fd, F_SETFL, O_NONBLOCK);
    int status = 0;
    for (;;) {
        if (open) {
            pollfd p{stderr_fd, POLLIN, 0};
            // Waits at most 50 ms per turn, so the exit check and the deadline stay responsive.
            poll(&p, 1, 50);
            ssize_t n;
            while ((n = read(stderr_fd, buffer, sizeof buffer)) > 0)
                result.error_output.append(buffer, static_cast<std::size_t>(n));
            if (n == 0)
                open = false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    ssize_t n;
    // Collects whatever the child wrote just before it ended. This read does not wait for any
    // descendants that still hold the pipe.
    while (open && (n = read(stderr_fd, buffer, sizeof buffer)) > 0)
        result.error_output.append(buffer, static_cast<std::size_t>(n));
    if (stderr_fd >= 0)
        close(stderr_fd);
    // A signal is reported as 128 plus its number, as shells do: a SIGKILL after a time-out gives
    // 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

run_result run_quorvel(const std::string& home, const run_options& options)
{
    int fd = -1;
    int pid = start_quorvel(home, options, &fd);
    if (options.standard_error != error_stream::never_read)
        return wait_quorvel(pid, fd, options.timeout_seconds);
    // The pipe stays open, unread, until the program has ended.
    run_result result = wait_quorvel(pid, -1, options.timeout_seconds);
    // The read end is closed only after the wait, so the child writes into a pipe that nobody
    // drains and can block once it is full.
    close(fd);
    return result;
}

std::vector<std::string> log_messages(const std::string& home)
{
    std::vector<std::string> messages;
    std::istringstream in(read_text_file(home + "/log/quorvel.log"));
    std::string line;
    // Strips a "YYYY-MM-DD HH:MM:SS - " prefix. Lines without one, such as the 67-star separator,
    // are kept whole, and a missing log gives no messages.
    static const std::regex stamped(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} - (.*)$)");
    while (std::getline(in, line)) {
        std::smatch m;
        messages.push_back(std::regex_match(line, m, stamped) ? m[1].str() : line);
    }
    return messages;
}

bool log_lines_well_formed(const std::string& home)
{
    std::istringstream in(read_text_file(home + "/log/quorvel.log"));
    std::string line;
    static const std::regex stamped(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} - .*$)");
    // A log is well formed when every line is a separator or a stamped message, so an empty or
    // missing log passes.
    while (std::getline(in, line))
        if (line != std::string(67, '*') && !std::regex_match(line, stamped))
            return false;
    return true;
}

started_program::started_program(const std::string& home, const run_options& options)
{
    pid = start_quorvel(home, options, &stderr_fd);
}

started_program::~started_program()
{
    // If finish was never called, for instance after a failed assertion, the program is killed and
    // reaped within 10 seconds so it does not outlive the test.
    if (!collected) {
        kill(pid, SIGKILL);
        wait_quorvel(pid, stderr_fd, 10);
    }
}

run_result started_program::finish()
{
    // Set before the wait so that the destructor never kills a program already collected.
    collected = true;
    return wait_quorvel(pid, stderr_fd, 60);
}

std::map<int, process_view> processes()
{
    std::map<int, process_view> seen;
    std::error_code ignored;
    for (auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        // Skips entries that are not processes, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        process_view view;
        // The name in parentheses may hold blanks: the fields after it are read from
        // the last ") ".
        std::string stat = read_text_file((entry.path() / "stat").string());
        std::size_t end = stat.rfind(") ");
        // A process that ends between the listing and this read leaves an empty or partial stat,
        // and it is skipped.
        if (end == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(end + 2));
        if (!(rest >> view.state >> view.parent))
            continue;
        view.command_line = read_text_file((entry.path() / "cmdline").string());
        // Arguments in cmdline are separated by zero bytes. Blanks let a search text span several
        // arguments.
        std::replace(view.command_line.begin(), view.command_line.end(), '\0', ' ');
        seen[std::stoi(name)] = view;
    }
    return seen;
}

std::vector<int> live_processes_mentioning(const std::string& text)
{
    std::vector<int> found;
    for (auto& [pid, view] : processes())
        if (view.state != 'Z' && view.command_line.find(text) != std::string::npos)
            found.push_back(pid);
    return found;
}
