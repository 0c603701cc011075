// Fixtures of the backup end-to-end tests.
#include "backup_fixture.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "xprobe_text.h"

namespace fs = std::filesystem;

std::vector<std::string> entries_below(const std::string& dir)
{
    std::vector<std::string> names;
    // A missing folder, such as a log folder no run has made, yields an empty list rather than an
    // exception.
    if (!fs::is_directory(dir))
        return names;
    for (auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(e.path(), dir).string());
    // Sorting keeps comparisons between two listings independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> messages_matching(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> found;
    for (auto& line : log)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

bool transfer_under_way(const std::string& dir, const std::string& name)
{
    // With the error_code overload, a missing or unreadable dir yields no entries instead of
    // throwing, so the answer is simply false.
    std::error_code ignored;
    for (auto& entry : fs::directory_iterator(dir, ignored))
        if (entry.path().filename().string().rfind("." + name + ".", 0) == 0)
            return true;
    return false;
}

void write_random_file(const std::string& path, std::uintmax_t size)
{
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // One mebibyte per chunk; a size of 2.5 MiB is written as 1, 1 and 0.5 MiB.
    std::vector<char> chunk(1 << 20);
    for (std::uintmax_t left = size; left > 0;) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, chunk.size()));
        random.read(chunk.data(), static_cast<std::streamsize>(n));
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

window_image final_window(x_probe& probe, x_window& window)
{
    const pixel white{255, 255, 255};
    const pixel black{0, 0, 0};
    window_image image;
    wait_for(
        [&] {
            std::optional<x_window> found = probe.find_window("Quorvel");
            if (!found)
                return false;
            // The window is looked up again on each poll, and the last one found goes back to the
            // caller.
            window = *found;
            image = probe.capture(window.id);
            // Cleared to white (a window is black before), and the prompt drawn.
            return image.at(599, 449) == white && !ink(image, 430, 438, black, 120).empty();
        },
        120);
    // The image of the last poll, the one that met the condition when the wait succeeded.
    return image;
}

pixel box_fill(const window_image& image, int box)
{
    // Box 2, for example, is sampled at (588, 120 + 50 + 15) = (588, 185).
    return image.at(588, first_box_y + box_step * box + 15);
}

run_result expect_boxes_and_close(x_probe& probe, started_program& program,
                                  const std::vector<pixel>& fills,
                                  const std::string& first_box_text)
{
    x_window window;
    window_image image = final_window(probe, window);
    // Only as many boxes as fills are checked; any further boxes are ignored.
    for (std::size_t box = 0; box < fills.size(); ++box)
        EXPECT_EQ(box_fill(image, static_cast<int>(box)), fills[box]) << "box " << box;
    if (!first_box_text.empty()) {
        // The first box's outcome line sits ten pixels below its top.
        EXPECT_EQ(read_text_at(image, 13, first_box_y + 10, text_black), first_box_text);
    }
    probe.request_close(window.id);
    return program.finish();
}

backup_fixture::backup_fixture(const rsync_daemon_options& options)
    : daemon(make_server_dir(root.path), options)
{
    // No configuration file is laid out; each test writes its own with configure.
    lay_out_home(home, {.config_text = std::nullopt});
    // Runs mirror into actual below the module; tests read actual/<label>.
    fs::create_directories(daemon.module_path + "/actual");
}

std::string backup_fixture::make_server_dir(const std::string& root)
{
    fs::create_directories(root + "/server");
    return root + "/server";
}

std::string backup_fixture::make_source(const std::string& name, std::map<std::string, std::string> files)
{
    std::string dir = data + "/" + name;
    fs::create_directories(dir);
    for (auto& [file, text] : files) {
        // Makes the parents of nested names such as sub/b.txt; an empty map leaves an empty
        // folder.
        fs::create_directories(fs::path(dir + "/" + file).parent_path());
        write_text_file(dir + "/" + file, text);
    }
    return dir;
}

void backup_fixture::configure(const std::string& text)
{
    // Overwrites any earlier configuration.
    write_text_file(home + "/config/" + current_user() + "/config.txt", text);
}

std::string backup_fixture::server_defaults(const std::string& password)
{
    return "[default]\nhost = " + daemon.address + "\nshare = backup\nlogin = backup\n"
           "password = " + password + "\n";
}

std::string backup_fixture::configure_docs(std::map<std::string, std::string> files,
                                           const std::string& extra_keys)
{
    std::string docs = make_source("docs", std::move(files));
    configure(server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n" + extra_keys);
    return docs;
}

backup_fixture::mode_result backup_fixture::run_mode(const std::vector<std::string>& arguments,
                                                    int timeout_seconds)
{
    // The output file lives in root, outside home, so it doesn't appear among home's files.
    const std::string output_file = root.path + "/mode-output.txt";
    mode_result result;
    result.run = run_quorvel(home, {.arguments = arguments, .timeout_seconds = timeout_seconds,
                                    .output_file = output_file});
    result.output = read_text_file(output_file);
    return result;
}

run_result backup_fixture::run_silent(std::map<std::string, std::string> env)
{
    return run_quorvel(home, {.arguments = {"--silent"}, .display = shared_display().name,
                              .env = env, .timeout_seconds = 120});
}

backed_up_docs::backed_up_docs(const std::string& extra_keys)
{
    // The names cover blanks, a leading dash that could read as an option, both kinds of quote and
    // a non-ASCII name.
    docs = f.configure_docs({{"a.txt", "alpha"},
                             {"sub dir/c.txt", "see"},
                             {"-dash", "dash"},
                             {"bl ank 'q\"", "quotes"},
                             {"caf\xC3\xA9.txt", "non-ASCII"}},
                            extra_keys);
    run_result r = f.run_silent();
    // A failed run is recorded, but the constructor goes on, so mirror is set either way.
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    mirror = f.daemon.module_path + "/actual/docs";
}
