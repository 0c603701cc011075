// Shared fixtures of the end-to-end tests that back up through a real rsync daemon: a
// home with its server and sample directories, and the looks of the status boxes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "rsync_daemon.h"
#include "xprobe.h"

// The fill and frame colours of the box looks, and where the boxes stand in the window:
// the first at y = 120 below the header, each next one 25 pixels lower.
const pixel success_fill{230, 255, 230};
const pixel error_fill{255, 230, 230};
const pixel warning_fill{255, 255, 230};
const pixel success_frame{128, 255, 128};
const pixel error_frame{255, 128, 128};
constexpr int first_box_y = 120;
constexpr int box_step = 25;

// The paths below dir, relative to it and sorted; none when dir is not a directory.
std::vector<std::string> entries_below(const std::string& dir);

// The log messages that begin with prefix, in order.
std::vector<std::string> messages_matching(const std::vector<std::string>& log,
                                           const std::string& prefix);

// True while rsync writes the file name into dir: its temporary ".<name>.XXXXXX" is there.
bool transfer_under_way(const std::string& dir, const std::string& name);

// Fills the file with size bytes that no compression shrinks, so that rsync takes its time.
void write_random_file(const std::string& path, std::uintmax_t size);

// Waits until the window shows its final prompt and returns what it shows; the window's
// id goes to window.
window_image final_window(x_probe& probe, x_window& window);

// The fill colour of a box, counted from the first one down.
pixel box_fill(const window_image& image, int box);

// Waits for the final prompt, expects the boxes from the first down to show the fills
// and, unless first_box_text is empty, the first box to read it; closes the window and
// returns how the run ended.
run_result expect_boxes_and_close(x_probe& probe, started_program& program,
                                  const std::vector<pixel>& fills,
                                  const std::string& first_box_text = "");

// A home directory, a server and sample directories for one test.
struct backup_fixture {
    temp_dir root;
    std::string home = root.path + "/home";
    std::string data = root.path + "/data";
    rsync_daemon daemon;

    explicit backup_fixture(const rsync_daemon_options& options = {});

    static std::string make_server_dir(const std::string& root);

    // Makes data/<name> holding the files (relative path -> contents); returns its path.
    std::string make_source(const std::string& name, std::map<std::string, std::string> files);

    // Writes the configuration file of the current user.
    void configure(const std::string& text);

    // The [default] section naming the fixture's daemon, its module and user.
    std::string server_defaults(const std::string& password = "s3cret-Pass");

    // Makes data/docs holding the files and configures it as the only directory: dir0,
    // labelled docs, its section ending in extra_keys. Returns its path.
    std::string configure_docs(std::map<std::string, std::string> files,
                               const std::string& extra_keys = "");

    run_result run_silent(std::map<std::string, std::string> env = {});

    // What a mode (--check, --list, ...) printed, and how it ended.
    struct mode_result {
        run_result run;
        std::string output;
    };

    // Runs the program with the arguments and no display, keeping its standard output.
    mode_result run_mode(const std::vector<std::string>& arguments, int timeout_seconds = 60);
};

// A directory labelled docs, backed up once by a run (extra_keys go into its section).
// Its files: a.txt, "sub dir/c.txt", -dash, "bl ank 'q\"" and a non-ASCII name.
struct backed_up_docs {
    backup_fixture f;
    std::string docs;    // the source directory
    std::string mirror;  // its mirror on the server
    explicit backed_up_docs(const std::string& extra_keys = "");
};
