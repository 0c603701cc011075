// The running box while rsync works: a transfer slowed down on purpose shows a growing
// count of files sent and the time taken, the box then reads its outcome, and closing
// the window while the progress is shown still stops the run at once.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

constexpr int slow_files = 24;

// The count of files sent in a progress line, or -1 when the line shows none.
long files_sent_in(const std::string& text)
{
    std::smatch m;
    static const std::regex progress(R"(Working\.\.\. ([0-9,]+) files? sent, \d+:\d\d)");
    if (!std::regex_match(text, m, progress))
        return -1;
    std::string digits = m[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::stol(digits);
}

std::string outcome_of(const window_image& image, int box)
{
    return read_text_at(image, 13, first_box_y + box_step * box + 10, text_black);
}

// Looks at the window until done says so of what it shows (false after the time-out),
// recording each different text of the first box in order; the window's id goes to
// window.
bool watch_first_box(x_probe& probe, std::optional<x_window>& window, std::vector<std::string>& texts,
                     const std::function<bool(const window_image&)>& done)
{
    return wait_for(
        [&] {
            window = probe.find_window("Quorvel");
            if (!window)
                return false;
            window_image image = probe.capture(window->id);
            // A window is black, all ink, until the header clears it to white.
            if (!(image.at(599, 449) == pixel{255, 255, 255}))
                return false;
            std::string text = outcome_of(image, 0);
            if (!text.empty() && (texts.empty() || texts.back() != text))
                texts.push_back(text);
            return done(image);
        },
        120);
}

}  // namespace

TEST(Progress, RunningBoxCountsFilesSentThenShowsTheOutcomeAndCloseStillStopsAtOnce)
{
    backup_fixture f;
    std::map<std::string, std::string> none;
    std::string docs = f.make_source("docs", none);
    for (int i = 0; i < slow_files; ++i)
        write_random_file(docs + "/file" + std::to_string(i) + ".bin", 24 << 10);
    // The real rsync, held to about 100 KiB a second: some six seconds for the directory.
    std::remove((f.home + "/bin/rsync").c_str());
    write_script(f.home + "/bin/rsync", "#!/bin/sh\nexec /usr/bin/rsync --bwlimit=100 \"$@\"\n");
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n" +
                "[dir1]\npath = " + docs + "\nlabel = again\n");

    // The dialog that says "User abort." answers at once.
    std::string stand_in = f.root.path + "/stand-in";
    fs::create_directories(stand_in);
    write_script(stand_in + "/zenity", "#!/bin/sh\nexit 0\n");

    x_probe probe(shared_display().name);
    started_program program(f.home, {.display = shared_display().name, .path_prefix = stand_in});
    std::vector<std::string> texts;  // each different text of the first box, in order
    std::optional<x_window> window;
    bool second_running = watch_first_box(probe, window, texts, [](const window_image& image) {
        return files_sent_in(outcome_of(image, 1)) >= 1;
    });
    ASSERT_TRUE(second_running) << ::testing::PrintToString(texts);

    // The first box went from "Working..." (unless that was over before the first look)
    // through growing counts to its outcome.
    ASSERT_GE(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts.back(), "Success");
    std::vector<long> counts;
    for (std::size_t i = texts.front() == "Working..." ? 1 : 0; i + 1 < texts.size(); ++i) {
        long count = files_sent_in(texts[i]);
        EXPECT_GE(count, 0) << texts[i];
        EXPECT_LE(count, slow_files) << texts[i];
        if (!counts.empty()) {
            EXPECT_GE(count, counts.back()) << texts[i];
        }
        counts.push_back(count);
    }
    ASSERT_FALSE(counts.empty());
    EXPECT_GT(counts.back(), counts.front()) << ::testing::PrintToString(texts);
    std::printf("first box progress texts: %zu, counts %ld to %ld\n", counts.size(),
                counts.front(), counts.back());

    // Closing the window while the second box shows its progress stops the run.
    auto asked = std::chrono::steady_clock::now();
    probe.request_close(window->id);
    run_result r = program.finish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    std::printf("close to end of run: %.2f s\n", seconds);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(r.exit_code, 2) << r.error_output;
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: -3"}));
    EXPECT_EQ(entries_below(f.daemon.module_path + "/actual/docs").size(),
              static_cast<std::size_t>(slow_files));
}

// A large file shows that it moves: the running box counts the bytes of the file on its
// way and the rate, as rsync itself reports them, growing while it is sent.
TEST(Progress, LargeFileShowsItsBytesMovingInTheRunningBox)
{
    backup_fixture f;
    std::string big = f.make_source("big", {});
    constexpr std::uintmax_t size = 12u << 20;
    write_random_file(big + "/big.bin", size);
    // The real rsync, held to about 2 MB a second: some six seconds for the file.
    fs::remove(f.home + "/bin/rsync");
    write_script(f.home + "/bin/rsync", "#!/bin/sh\nexec /usr/bin/rsync --bwlimit=2000 \"$@\"\n");
    f.configure(f.server_defaults() + "[dir0]\npath = " + big + "\nlabel = big\n");

    x_probe probe(shared_display().name);
    started_program program(f.home, {.display = shared_display().name});
    static const std::regex moving(
        R"(Working\.\.\. 0 files sent, \d+:\d\d - ([0-9,]+) bytes \((\d+)%\), [0-9.]+[kMG]?B/s)");
    std::vector<long long> seen;  // each different byte count, in order
    std::vector<std::string> texts;
    std::optional<x_window> window;
    bool done = watch_first_box(probe, window, texts, [&](const window_image&) {
        if (texts.empty())
            return false;
        std::smatch m;
        if (std::regex_match(texts.back(), m, moving)) {
            std::string digits = m[1];
            digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
            long long bytes = std::stoll(digits);
            if (seen.empty() || seen.back() != bytes)
                seen.push_back(bytes);
        }
        return texts.back() == "Success";
    });
    ASSERT_TRUE(done) << ::testing::PrintToString(texts);
    ASSERT_GE(seen.size(), 2u) << ::testing::PrintToString(texts);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]) << ::testing::PrintToString(texts);
    EXPECT_LE(seen.back(), static_cast<long long>(size));
    std::printf("bytes of the file on its way, as shown: %s\n", ::testing::PrintToString(seen).c_str());
    probe.request_close(window->id);
    run_result r = program.finish();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(fs::file_size(f.daemon.module_path + "/actual/big/big.bin"), size);
}
