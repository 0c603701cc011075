// The running box while rsync works: a transfer slowed down on purpose shows a growing
// count of files sent and the time taken, the box then reads its outcome, and closing
// the window while the progress is shown still stops the run at once.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
    bool second_running = wait_for(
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
            return files_sent_in(outcome_of(image, 1)) >= 1;
        },
        120);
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
