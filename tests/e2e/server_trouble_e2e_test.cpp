// A run against a server in trouble, with real daemons: rsync's own reason for a failed
// directory in its box, on standard error and in the log (never a password); a daemon
// at its connection limit waited for, and the wait ended at once by a stop; a server
// that did not answer given up once for the rest of the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The rsync of the test's own that holds one of the daemon's connections while it sends
// a file slowly (about 100 KB a second); ended when the object goes away.
struct connection_holder {
    int pid = -1;

    connection_holder(backup_fixture& f, int seconds)
    {
        const std::string file = f.make_source("held-" + std::to_string(seconds), {}) + "/slow.bin";
        write_random_file(file, static_cast<std::uintmax_t>(seconds) * 100 * 1024);
        std::vector<std::string> args = {"env", "RSYNC_PASSWORD=s3cret-Pass", "rsync", "--bwlimit=100",
                                         file, "backup@" + f.daemon.address + "::backup/holder/"};
        std::vector<char*> argv = pointers_of(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        int started = posix_spawnp(&pid, "env", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) {
            pid = -1;
            throw std::runtime_error("cannot start the holding client");
        }
        if (!wait_for([&] { return transfer_under_way(f.daemon.module_path + "/holder", "slow.bin"); }))
            throw std::runtime_error("the holding client never got its connection");
    }
    ~connection_holder()
    {
        // Only a process of its own: kill(-1) would reach every process there is.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits until its transfer has ended; false when it failed.
    bool finished()
    {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return false;
        pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// A server on port 873 of a loopback address of its own that greets each connection
// with the greeting and, when there is a reply, reads the client's two opening lines
// (its greeting and the module it asks for) and writes the reply; then it closes. A
// daemon that goes away in the middle of its greeting, or answers garbage.
struct scripted_server {
    std::string address;
    int fd = listen_on_free_loopback(8, address);
    std::atomic<bool> closing{false};
    std::thread serving;

    scripted_server(std::string greeting, std::string reply = std::string())
    {
        serving = std::thread([this, greeting, reply] {
            for (;;) {
                int connection = accept(fd, nullptr, nullptr);
                if (connection < 0 || closing)
                    return;
                timeval limit{2, 0};
                setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                send(connection, greeting.data(), greeting.size(), MSG_NOSIGNAL);
                char c;
                if (!reply.empty()) {
                    for (int lines = 0; lines < 2 && recv(connection, &c, 1, 0) == 1;)
                        lines += c == '\n';
                    send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
                // Closed in order, after what the client sent is read: a close with
                // unread data would reset the connection, and the client could lose what
                // it was sent.
                shutdown(connection, SHUT_WR);
                while (recv(connection, &c, 1, 0) == 1) {
                }
                close(connection);
            }
        });
    }
    ~scripted_server()
    {
        closing = true;
        shutdown(fd, SHUT_RDWR);
        serving.join();
        close(fd);
    }
};

std::string box_outcome(const window_image& image, int box)
{
    return read_text_at(image, 13, first_box_y + box_step * box + 10, text_black);
}

// The log messages from the first that begins with prefix on, count of them.
std::vector<std::string> log_from(const std::string& home, const std::string& prefix, std::size_t count)
{
    std::vector<std::string> log = log_messages(home);
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind(prefix, 0) == 0)
            return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(i),
                                            log.begin() + static_cast<std::ptrdiff_t>(std::min(log.size(), i + count)));
    return {};
}

// Standard error less rsync's own lines, which it writes there itself: the program's
// outcome lines and its exit message.
std::string program_lines(const std::string& error_output)
{
    return lines_kept(error_output, [](const std::string& line) {
        return line.rfind("quorvel: ", 0) == 0 || line == "User abort.\n";
    });
}

bool valid_one_line_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

}  // namespace

// What rsync says is what the user reads: in the box after the code's words, on standard
// error after the code, and in the log on the line after "Errorcode: <n>".
TEST(ServerTrouble, RsyncsOwnReasonIsShownInTheBoxOnStandardErrorAndInTheLog)
{
    struct reason_case {
        const char* name;
        bool read_only_server;
        std::string server_lines;  // the [dir0] keys that name the server
        int code;
        std::string words;
        std::string reason;
    };
    scripted_server greeting_cut("@RSYNCD: 3");
    const reason_case cases[] = {
        {"a wrong password", false, "password = not-the-Pass\n", 5,
         "Error starting client-server protocol", "auth failed on module backup"},
        {"an unknown module", false, "share = nomod\n", 5, "Error starting client-server protocol",
         "Unknown module 'nomod'"},
        {"a read-only module", true, "", 1, "Syntax or usage error", "module is read only"},
        {"a server that goes away in its greeting", false, "host = " + greeting_cut.address + "\n", 5,
         "Error starting client-server protocol", "did not see server greeting"},
    };
    for (const reason_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<backup_fixture> fixture;
        std::string docs, shown;
        run_result r;
        // A read-only daemon closes the connection while the client still sends; now and
        // then the client's system resets it before rsync has read the daemon's words, and
        // rsync itself ends with 12 ("Connection reset by peer"). That is rsync's, not the
        // program's: such a try is made again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            fixture.emplace(rsync_daemon_options{.read_only = c.read_only_server});
            backup_fixture& f = *fixture;
            docs = f.make_source("docs", {{"a.txt", "alpha"}});
            f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n" +
                        c.server_lines);
            x_probe probe(shared_display().name);
            started_program program(f.home, {.display = shared_display().name});
            x_window window;
            window_image image = final_window(probe, window);
            shown = box_outcome(image, 0);
            probe.request_close(window.id);
            r = program.finish();
            if (!c.read_only_server || shown.rfind("Error in rsync protocol data stream", 0) != 0)
                break;
            std::printf("%s: rsync lost the daemon's words to a reset, try %d\n", c.name, attempt + 1);
        }
        backup_fixture& f = *fixture;
        EXPECT_EQ(r.exit_code, 0);

        EXPECT_EQ(shown, c.words + ": " + c.reason);
        const std::string code = std::to_string(c.code);
        EXPECT_NE(r.error_output.find("quorvel: dir0 \"docs\" " + docs + ": " + c.words + " (" + code +
                                      "): " + c.reason + "\n"),
                  std::string::npos)
            << r.error_output;
        EXPECT_EQ(log_from(f.home, "Errorcode: ", 2),
                  (std::vector<std::string>{"Errorcode: " + code, "Reason: " + c.reason}));
        // Each try was the only one: no refusal but a busy daemon's is tried again.
        EXPECT_EQ(messages_matching(log_messages(f.home), "Command: ").size(), 1u);
        EXPECT_EQ(read_text_file(f.home + "/log/quorvel.log").find("not-the-Pass"), std::string::npos);
        EXPECT_EQ(r.error_output.find("not-the-Pass"), std::string::npos);
    }
}

// A daemon that sends what it likes in its refusal gets it shown as one line of text,
// and a password it names is never shown.
TEST(ServerTrouble, GarbledRefusalIsShownAsOneSafeLine)
{
    backup_fixture f;
    scripted_server garbled("@RSYNCD: 31.0\n", "@ERROR: bad \x01\x1b[2J\xff\xfe for s3cret-Pass " +
                                                   std::string(3000, 'x') + "\n");
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\nhost = " +
                garbled.address + "\n");
    run_result r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    std::vector<std::string> reason = log_from(f.home, "Reason: ", 1);
    ASSERT_EQ(reason.size(), 1u);
    EXPECT_EQ(reason[0].rfind("Reason: bad ", 0), 0u) << reason[0];
    EXPECT_TRUE(valid_one_line_utf8(reason[0])) << reason[0];
    EXPECT_LE(reason[0].size(), 1100u);
    EXPECT_EQ(read_text_file(f.home + "/log/quorvel.log").find("s3cret-Pass"), std::string::npos);
    // rsync's own standard error is passed on as it stands; the program's line is safe.
    std::size_t outcome_line = r.error_output.find("quorvel: dir0 ");
    ASSERT_NE(outcome_line, std::string::npos) << r.error_output;
    std::string line = r.error_output.substr(outcome_line, r.error_output.find('\n', outcome_line) - outcome_line);
    EXPECT_EQ(line.find("s3cret-Pass"), std::string::npos) << line;
    EXPECT_TRUE(valid_one_line_utf8(line)) << line;
    EXPECT_NE(line.find("for **** xxx"), std::string::npos) << line;
    EXPECT_EQ(messages_matching(log_messages(f.home), "Command: ").size(), 1u);
}

// Twenty directories against a daemon that takes one connection at a time, held by
// another client when the run starts: each directory waits for the daemon and all of
// them are backed up.
TEST(ServerTrouble, BusyDaemonIsWaitedForAndEveryDirectoryBacksUp)
{
    backup_fixture f({.max_connections = 1});
    std::string config = f.server_defaults();
    constexpr int directories = 20;
    for (int i = 0; i < directories; ++i) {
        std::string dir = f.make_source("d" + std::to_string(i), {{"f.txt", "file " + std::to_string(i)}});
        config += "[dir" + std::to_string(i) + "]\npath = " + dir + "\nlabel = d" + std::to_string(i) + "\n";
    }
    f.configure(config);
    connection_holder holder(f, 3);

    auto started = std::chrono::steady_clock::now();
    run_result r = f.run_silent();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(holder.finished());
    std::vector<std::string> log = log_messages(f.home);
    std::vector<std::string> busy = messages_matching(log, "Server busy, next try in ");
    std::printf("%d directories behind a held connection: %.1f s, %zu tries refused\n", directories,
                seconds, busy.size());

    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(program_lines(r.error_output), "quorvel: 20 succeeded, 0 failed.\n");
    EXPECT_EQ(messages_matching(log, "Errorcode: "), std::vector<std::string>(directories, "Errorcode: 0"));
    ASSERT_FALSE(busy.empty());
    EXPECT_NE(busy[0].find(": max connections (1) reached -- try again later"), std::string::npos) << busy[0];
    EXPECT_EQ(messages_matching(log, "Command: ").size(), directories + busy.size());
    for (int i = 0; i < directories; ++i)
        EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/d" + std::to_string(i) + "/f.txt"),
                  "file " + std::to_string(i));
}

// While a directory waits for a busy daemon its box says so; a stop ends the wait at
// once, with no dialog after a signal.
TEST(ServerTrouble, StopEndsTheWaitForABusyDaemonAtOnce)
{
    backup_fixture f({.max_connections = 1});
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n"
                "[dir1]\npath = " + docs + "\nlabel = never\n");
    std::string stand_in = f.root.path + "/stand-in";
    fs::create_directories(stand_in);
    write_script(stand_in + "/zenity", "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n");
    connection_holder holder(f, 120);

    x_probe probe(shared_display().name);
    started_program program(f.home, {.display = shared_display().name, .path_prefix = stand_in});
    std::string waiting;
    ASSERT_TRUE(wait_for([&] {
        std::optional<x_window> window = probe.find_window("Quorvel");
        if (!window)
            return false;
        waiting = box_outcome(probe.capture(window->id), 0);
        return waiting.rfind("Waiting for the busy server... try 5, ", 0) == 0;
    }, 60)) << waiting;
    // The pause after the fourth refusal is at least 6.4 s: a run that ended only with
    // it would take far longer than the bound below, which leaves a slow machine room.
    auto signalled_at = std::chrono::steady_clock::now();
    kill(program.pid, SIGTERM);
    run_result r = program.finish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled_at).count();
    std::printf("busy wait ended %.3f s after SIGTERM\n", seconds);

    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(program_lines(r.error_output), "quorvel: 0 succeeded, 1 failed.\nquorvel: dir0 \"docs\" " +
                                                 docs + ": Stopped (-3)\nUser abort.\n");
    EXPECT_LT(seconds, 4.0);
    EXPECT_FALSE(path_exists(stand_in + "/zenity.calls"));
    std::vector<std::string> log = log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Server busy, next try in ").size(), 4u);
    EXPECT_EQ(messages_matching(log, "Errorcode: "), std::vector<std::string>{"Errorcode: -3"});
    EXPECT_EQ(messages_matching(log, "Trying directory: ").size(), 1u);
}

// A server that takes the connection and never answers costs the run one time limit:
// the later directories of that host start no rsync and say why, and a directory on
// another server still backs up.
TEST(ServerTrouble, ServerThatDidNotAnswerIsGivenUpForTheRestOfTheRun)
{
    struct silence {
        const char* name;
        bool takes_connections;
        int code;
    };
    for (const silence& s : {silence{"no data", true, 30}, silence{"no connection", false, 35}}) {
        SCOPED_TRACE(s.name);
        backup_fixture f;
        silent_listener silent(s.takes_connections);
        // The real limits are one and ten minutes; the wrapper shortens both so that the
        // test runs in test time, and runs the real rsync.
        fs::remove(f.home + "/bin/rsync");
        write_script(f.home + "/bin/rsync",
                     "#!/bin/bash\nargs=()\nfor a in \"$@\"; do\n  case $a in\n"
                     "    --timeout=600) a=--timeout=2 ;;\n    --contimeout=60) a=--contimeout=2 ;;\n"
                     "  esac\n  args+=(\"$a\")\ndone\nexec /usr/bin/rsync \"${args[@]}\"\n");
        std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
        std::string config = f.server_defaults();
        for (int i = 0; i < 5; ++i)
            config += "[dir" + std::to_string(i) + "]\npath = " + docs + "\nlabel = s" + std::to_string(i) +
                      "\nhost = " + silent.address + "\n";
        config += "[dir5]\npath = " + docs + "\nlabel = docs\n";
        f.configure(config);

        auto started = std::chrono::steady_clock::now();
        run_result r = f.run_silent();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("five directories on a server that does not answer (%s, limits 2 s): %.1f s\n",
                    s.name, seconds);

        EXPECT_EQ(r.exit_code, 0) << r.error_output;
        std::vector<std::string> log = log_messages(f.home);
        std::vector<std::string> codes = {"Errorcode: " + std::to_string(s.code)};
        for (int i = 1; i < 5; ++i)
            codes.push_back("Errorcode: 508");
        codes.push_back("Errorcode: 0");
        EXPECT_EQ(messages_matching(log, "Errorcode: "), codes);
        // One rsync for the silent server, one for the other.
        EXPECT_EQ(messages_matching(log, "Command: ").size(), 2u);
        for (int i = 1; i < 5; ++i)
            EXPECT_NE(r.error_output.find("quorvel: dir" + std::to_string(i) + " \"s" + std::to_string(i) +
                                          "\" " + docs + ": Server did not answer earlier in this run (508)\n"),
                      std::string::npos)
                << r.error_output;
        EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    }
}
