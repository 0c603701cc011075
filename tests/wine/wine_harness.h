// The Windows program under Wine for the end-to-end tests: a private Wine prefix, homes
// below Wine's drive Z: (the Linux root), and the rsync bridge that runs the Linux rsync
// for the Windows program's bin\rsync.exe.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

// The Windows form of a Linux path: "Z:" and the path with backslashes.
std::string windows_path(const std::string& linux_path);

// Makes the drive letter (lower case) of the suite's Wine prefix stand for the Linux
// folder, as a drive mapped to a folder does on Windows; empty folder: removes it.
void map_wine_drive(char letter, const std::string& folder);

// The Wine user's name, which the Windows program takes from its token.
std::string wine_user();

// Options that run build-windows/quorvel.exe under Wine in the suite's prefix, with the
// bridge's port, on the display.
run_options windows_run(const std::vector<std::string>& arguments, const std::string& display,
                        int bridge_port = 0);

// Lays out a home for the Windows program: bin\rsync.exe (the bridge) and
// config\<user>\config.txt.
void lay_out_windows_home(const std::string& home, const home_layout& layout);

// The messages of the Windows program's application log (written in text mode, so its
// lines end in CR LF), without their timestamps; banner lines are kept as they stand.
std::vector<std::string> windows_log_messages(const std::string& home);

// What one request to the bridge asked for.
struct bridge_request {
    std::string command_line;  // the bridge's command line as Windows handed it over
    std::string password;      // RSYNC_PASSWORD as the bridge saw it
    std::vector<std::string> arguments;  // handed to the Linux rsync
    int exit_code = -1;
};

// Serves the bridge on a loopback port: runs the Linux rsync for each request and
// answers its exit code; stops that rsync when the bridge goes away first.
struct rsync_bridge_server {
    rsync_bridge_server();
    ~rsync_bridge_server();
    rsync_bridge_server(const rsync_bridge_server&) = delete;
    rsync_bridge_server& operator=(const rsync_bridge_server&) = delete;

    int port = 0;
    std::vector<bridge_request> requests();

private:
    void serve();
    void answer(int connection);
    int listener = -1;
    std::thread thread;
    std::mutex mutex;
    std::vector<bridge_request> served;
    bool stopping = false;
};
