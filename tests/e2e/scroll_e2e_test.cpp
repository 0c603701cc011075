// More directories than the window holds: the status boxes scroll up between the header
// and the prompt line, so the newest box, the summary and the prompt (or the countdown)
// stay in sight and nothing is painted over them. Read back from the X server.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

const pixel white{255, 255, 255};
const pixel black{0, 0, 0};
const pixel separator_grey{32, 32, 32};
constexpr int glyph = 8;
constexpr int prompt_y = 430;

// A row holds nothing but white from x0 to x1 (inclusive).
bool blank_row(const window_image& image, int y, int x0 = 0, int x1 = 599)
{
    for (int x = x0; x <= x1; ++x)
        if (!(image.at(x, y) == white))
            return false;
    return true;
}

// Black text of n characters centred on x 300 in rows [y, y + 8), and no other ink there.
void expect_centred_text(const window_image& image, int y, int characters, const std::string& what)
{
    ink_extent e = ink(image, y, y + glyph, black);
    ASSERT_FALSE(e.empty()) << what;
    const int left = 300 - characters * glyph / 2;
    EXPECT_GE(e.min_x, left) << what;
    EXPECT_LT(e.min_x, left + glyph) << what;
    EXPECT_GE(e.max_x, left + glyph * (characters - 1)) << what;
    EXPECT_LT(e.max_x, left + glyph * characters) << what;
}

// Every third directory (0, 3, 6, ...) is backed up; the others are missing (500).
bool backed_up(int directory)
{
    return directory % 3 == 0;
}

std::string summary_text(int directories)
{
    int good = (directories + 2) / 3;
    return "Finished. " + std::to_string(good) + " succeeded, " +
           std::to_string(directories - good) + " failed.";
}

}  // namespace

TEST(Scroll, NewestBoxSummaryAndPromptStayInSightWithNothingOverdrawn)
{
    struct {
        const char* name;
        int directories;
        bool shutdown;
        int first_line_y;  // the top slot
        int slots;         // boxes shown at once
    } cases[] = {
        {"11 fit exactly as they always did", 11, false, 120, 11},
        {"20 scroll by nine boxes", 20, false, 120, 11},
        {"20 below the shutdown notice", 20, true, 135, 10},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        backup_fixture f;
        std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
        std::string config = f.server_defaults();
        for (int i = 0; i < c.directories; ++i)
            config += "[dir" + std::to_string(i) + "]\npath = " +
                      (backed_up(i) ? docs : f.data + "/missing" + std::to_string(i)) +
                      "\nlabel = d" + std::to_string(i) + "\n";
        f.configure(config);
        std::string stand_ins = f.root.path + "/stand-ins";
        fs::create_directories(stand_ins);
        write_script(stand_ins + "/shutdown", "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n");

        x_probe probe(shared_display().name);
        started_program program(f.home, {.arguments = c.shutdown ? std::vector<std::string>{"--shutdown", "--silent"}
                                                                  : std::vector<std::string>{},
                                         .display = shared_display().name,
                                         .path_prefix = stand_ins});
        const int last_line_y = c.first_line_y + (c.slots - 1) * box_step;
        const int summary_y = last_line_y + box_step + 15;
        std::optional<x_window> window;
        window_image image;
        bool shown = wait_for([&] {
            window = probe.find_window("Quorvel");
            if (!window)
                return false;
            image = probe.capture(window->id);
            bool prompt_line_drawn = false;
            for (int y = prompt_y; y < prompt_y + glyph; ++y)
                prompt_line_drawn = prompt_line_drawn || !blank_row(image, y);
            return image.at(599, 449) == white && prompt_line_drawn &&
                   !ink(image, summary_y, summary_y + glyph, black).empty();
        }, 60);
        ASSERT_TRUE(shown && window);

        // The header is whole: its separator, and nothing painted between it and the
        // first box (or the shutdown notice, which keeps its place at 120).
        for (int x = 10; x <= 590; ++x)
            ASSERT_EQ(image.at(x, 105), separator_grey) << x;
        for (int y = 106; y < (c.shutdown ? 120 : 117); ++y)
            EXPECT_TRUE(blank_row(image, y)) << y;
        if (c.shutdown) {
            EXPECT_EQ(read_text_at(image, 13, 120, text_black), "Will shutdown when finished...");
            for (int y = 128; y < c.first_line_y - 3; ++y)
                EXPECT_TRUE(blank_row(image, y)) << y;
        }

        // The newest boxes, oldest at the top slot, each in its own look.
        const int first_shown = c.directories - c.slots;
        for (int slot = 0; slot < c.slots; ++slot) {
            const int directory = first_shown + slot;
            const int y = c.first_line_y + slot * box_step;
            SCOPED_TRACE("directory " + std::to_string(directory) + " at " + std::to_string(y));
            EXPECT_EQ(image.at(10, y - 3), backed_up(directory) ? success_frame : error_frame);
            EXPECT_EQ(image.at(588, y + 15), backed_up(directory) ? success_fill : error_fill);
            EXPECT_EQ(image.at(590, y + 19), backed_up(directory) ? success_frame : error_frame);
            EXPECT_TRUE(blank_row(image, y + 20));  // the gap below the box
            EXPECT_EQ(read_text_at(image, 13, y, text_black, 200), "Entry d" + std::to_string(directory));
            EXPECT_EQ(read_text_at(image, 13, y + 10, text_black),
                      backed_up(directory) ? "Success" : "Bad directory");
        }

        // The summary 15 rows below the line after the newest box, then nothing down to
        // the prompt line, which holds the prompt (or the countdown) alone.
        for (int y = last_line_y + 21; y < summary_y; ++y)
            EXPECT_TRUE(blank_row(image, y)) << y;
        expect_centred_text(image, summary_y, static_cast<int>(summary_text(c.directories).size()), "summary");
        EXPECT_EQ(read_text(image, summary_y, text_black), summary_text(c.directories));
        for (int y = summary_y + glyph; y < prompt_y; ++y)
            EXPECT_TRUE(blank_row(image, y)) << y;
        if (!c.shutdown) {
            expect_centred_text(image, prompt_y, 24, "prompt");
            EXPECT_EQ(read_text(image, prompt_y, text_black), "Press any key to exit...");
        }
        for (int y = prompt_y + glyph; y < 450; ++y)
            EXPECT_TRUE(blank_row(image, y)) << y;

        probe.request_close(window->id);
        run_result r = program.finish();
        EXPECT_EQ(r.exit_code, c.shutdown ? 3 : 0) << r.error_output;
        EXPECT_FALSE(path_exists(stand_ins + "/shutdown.calls"));
        EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: ").size(),
                  static_cast<std::size_t>(c.directories));
    }
}
