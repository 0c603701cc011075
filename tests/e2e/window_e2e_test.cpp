// The status window of the real program on a virtual X display, read back from the X
// server: header, logo, separator, status boxes, summary, final wait and its ends, and
// the runs that cannot get a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace {

// Colours are compared with captured pixels exactly, channel by channel. On a 16-bit display the
// probe scales each channel back to 8 bits, and full and empty channels still come out as 255 and
// 0, so white and black match there too.
const pixel white{255, 255, 255};
const pixel black{0, 0, 0};
// The colour of a status box's path text, at its right edge.
const pixel path_grey{160, 160, 160};
// The one-pixel separator line under the header at y = 105.
const pixel separator_grey{32, 32, 32};

// The library's font: every character is 8 pixels wide and 8 high.
constexpr int glyph = 8;

// Text of n characters drawn from left: its ink starts in the first cell and ends in the
// last one.
void expect_text_at(const ink_extent& e, int left, int characters, const std::string& what)
{
    // An ASSERT in a void helper ends only this helper, not the test. For left 216 and 7
    // characters, min_x must lie in [216, 224) and max_x in [264, 272).
    ASSERT_FALSE(e.empty()) << what;
    EXPECT_GE(e.min_x, left) << what;
    EXPECT_LT(e.min_x, left + glyph) << what;
    EXPECT_GE(e.max_x, left + glyph * (characters - 1)) << what;
    EXPECT_LT(e.max_x, left + glyph * characters) << what;
}

// A 24-bit uncompressed BMP file, top row first.
struct bmp_image {
    // Both sizes stay 0 and pixels stays empty when the file is not one read_bmp understands.
    int width = 0;
    int height = 0;
    std::vector<pixel> pixels;
};

// Returns an empty image unless the file has the BMP header, 24 bits per pixel at offset 28 and no
// compression at offset 30. The pixel data offset is at 10, the width at 18 and the height at 22.
bmp_image read_bmp(const std::string& path)
{
    std::string data = read_text_file(path);
    // Reads a little-endian number by starting from its last byte and shifting each earlier byte
    // in below it; bytes BF 00 00 00 give 191.
    auto number = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(data.at(at + i));
        return value;
    };
    bmp_image image;
    if (data.size() < 54 || data.compare(0, 2, "BM") != 0 || number(28, 2) != 24 || number(30, 4) != 0)
        return image;
    std::uint32_t offset = number(10, 4);
    image.width = static_cast<int>(number(18, 4));
    image.height = static_cast<int>(number(22, 4));  // positive: bottom row first
    // BMP rows are padded to a multiple of 4 bytes: 191 pixels take 573 bytes and a row takes 576.
    std::size_t stride = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t{3};
    for (int y = 0; y < image.height; ++y) {
        // Image row y is read from file row height - 1 - y, so with height 80 the top row comes
        // from the file's last row, 79.
        std::size_t row = offset + stride * static_cast<std::size_t>(image.height - 1 - y);
        for (int x = 0; x < image.width; ++x) {
            std::size_t at = row + 3 * static_cast<std::size_t>(x);
            // Each pixel is stored as blue, green, red, so red is the third byte.
            image.pixels.push_back({static_cast<unsigned char>(data.at(at + 2)),
                                    static_cast<unsigned char>(data.at(at + 1)),
                                    static_cast<unsigned char>(data.at(at))});
        }
    }
    return image;
}

// Polls until a window titled Quorvel is viewable. After the time-out it returns an x_window with
// id 0, which the tests reject with ASSERT_NE.
x_window wait_for_window(x_probe& probe)
{
    std::optional<x_window> window;
    // The assignment inside the condition keeps the window found by the last poll.
    wait_for([&] { return (window = probe.find_window("Quorvel")).has_value(); });
    return window.value_or(x_window{});
}

// True once the header has cleared the window to white: a window is black until then,
// and black reads as ink everywhere.
bool cleared(const window_image& image)
{
    // (599, 449) is the bottom-right pixel of the 600 x 450 window.
    return image.at(599, 449) == white;
}

// Captures the window once the final prompt row at SCREEN_H - 20 shows text.
window_image wait_for_final_prompt(x_probe& probe, const x_window& window)
{
    // On a time-out the last capture is returned anyway, and the checks that follow report what it
    // shows.
    window_image image;
    wait_for([&] {
        image = probe.capture(window.id);
        // Rows 430 to 437 are the 8 glyph rows of the prompt, 450 - 20.
        return cleared(image) && !ink(image, 430, 438, black).empty();
    });
    return image;
}

// Sends a space key press with xdotool on the test display to that window. A failing command fails
// the test here.
void press_key(const std::string& display, const x_window& window)
{
    std::string command = "DISPLAY=" + display + " xdotool key --window " +
                          std::to_string(window.id) + " space >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Unlike the checks on log_messages(...).back(), this finds the message on any line of the log.
bool log_has(const std::string& home, const std::string& message)
{
    auto log = log_messages(home);
    return std::find(log.begin(), log.end(), message) != log.end();
}

}  // namespace

// An empty home gives a run with no directories, hence "0 succeeded, 0 failed" in the summary.
TEST(Window, ShowsHeaderSummaryAndPromptThenEndsOnAKey)
{
    virtual_display display(24);
    temp_dir home;
    lay_out_home(home.path, {});
    x_probe probe(display.name);
    started_program program(home.path, {.display = display.name});

    x_window window = wait_for_window(probe);
    ASSERT_NE(window.id, 0u) << "no window titled Quorvel";
    EXPECT_EQ(window.width, 600);
    EXPECT_EQ(window.height, 450);
    window_image image = wait_for_final_prompt(probe, window);
    ASSERT_EQ(image.width, 600);

    // Four corners, a point below the separator, and (205, 50), which lies between the logo's
    // right edge at 200 and the text column at 216.
    for (auto [x, y] : {std::pair{0, 0}, {599, 0}, {0, 449}, {599, 449}, {300, 300}, {205, 50}})
        EXPECT_EQ(image.at(x, y), white) << x << "," << y;

    // The logo is compared pixel by pixel with the BMP, placed at (10, 10).
    bmp_image logo = read_bmp(LOGO_BMP);
    ASSERT_EQ(logo.width, 191);
    ASSERT_EQ(logo.height, 80);
    int differing = 0;
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x)
            if (!(image.at(10 + x, 10 + y) == logo.pixels[static_cast<std::size_t>(y) * logo.width + x]))
                ++differing;
    EXPECT_EQ(differing, 0) << "logo pixels differing from data/logo.bmp";
    // The pixel just left of the logo, and the one just past its bottom-right pixel at (200, 89).
    EXPECT_EQ(image.at(9, 10), white);
    EXPECT_EQ(image.at(201, 89), white);

    // Header text column at x = 191 + 25: title, version and the three maker lines.
    expect_text_at(ink(image, 10, 18, black), 216, 7, "title");
    // Rows of unknown text: only their first cell is checked, at x = 216.
    for (int row : {20, 40, 50, 60}) {
        ink_extent line = ink(image, row, row + 8, black);
        ASSERT_FALSE(line.empty()) << row;
        EXPECT_GE(line.min_x, 216) << row;
        EXPECT_LT(line.min_x, 216 + glyph) << row;
    }

    // The separator runs from x = 10 to 590 inclusive. It is one pixel high, so the ends and the
    // rows above and below it must be white.
    for (int x = 10; x <= 590; ++x)
        ASSERT_EQ(image.at(x, 105), separator_grey) << x;
    EXPECT_EQ(image.at(9, 105), white);
    EXPECT_EQ(image.at(591, 105), white);
    EXPECT_EQ(image.at(300, 104), white);
    EXPECT_EQ(image.at(300, 106), white);

    // Centred on x = 300: "Finished. 0 succeeded, 0 failed." at 120 + 15, the prompt
    // "Press any key to exit..." at 450 - 20.
    expect_text_at(ink(image, 135, 143, black), 300 - 32 * glyph / 2, 32, "summary");
    expect_text_at(ink(image, 430, 438, black), 300 - 24 * glyph / 2, 24, "prompt");
    // read_text finds the glyph grid itself from the first ink, while read_text_at reads from the
    // given x.
    EXPECT_EQ(read_text(image, 135, black), "Finished. 0 succeeded, 0 failed.");
    EXPECT_EQ(read_text(image, 430, black), "Press any key to exit...");
    EXPECT_EQ(read_text_at(image, 216, 10, black), "Quorvel");

    // Only after the key press may the program end, so finish() comes after it.
    press_key(display.name, window);
    run_result result = program.finish();
    EXPECT_EQ(result.exit_code, 0) << result.error_output;
    EXPECT_EQ(log_messages(home.path).back(), "Application exit with errorcode 0");
}

// Closing the window during the final wait ends the run with 0 and prints the summary to standard
// error.
TEST(Window, CloseRequestDuringTheFinalWaitEndsWithZero)
{
    virtual_display display(24);
    temp_dir home;
    lay_out_home(home.path, {});
    x_probe probe(display.name);
    started_program program(home.path, {.display = display.name});

    x_window window = wait_for_window(probe);
    ASSERT_NE(window.id, 0u);
    wait_for_final_prompt(probe, window);
    // The close request goes out once the prompt shows, so it lands in the final wait.
    probe.request_close(window.id);
    run_result result = program.finish();
    EXPECT_EQ(result.exit_code, 0) << result.error_output;
    EXPECT_EQ(result.error_output, "quorvel: 0 succeeded, 0 failed.\n");
    EXPECT_EQ(log_messages(home.path).back(), "Application exit with errorcode 0");
}

// Watching starts before the run, so the window's map is counted even though the run ends by
// itself.
TEST(Window, SilentRunShowsTheWindowAndEndsByItself)
{
    virtual_display display(24);
    temp_dir home;
    lay_out_home(home.path, {});
    x_probe probe(display.name);
    probe.watch_for_shown_windows();
    run_result result = run_quorvel(home.path, {.arguments = {"--silent"}, .display = display.name});
    EXPECT_EQ(result.exit_code, 0) << result.error_output;
    EXPECT_GE(probe.shown_windows(), 1);
    EXPECT_EQ(log_messages(home.path).back(), "Application exit with errorcode 0");
}

// A 16-bit display still opens the 600 x 450 window with white reaching the last pixel.
TEST(Window, SixteenBitDesktopOpensTheWindow)
{
    virtual_display display(16);
    temp_dir home;
    lay_out_home(home.path, {});
    x_probe probe(display.name);
    started_program program(home.path, {.display = display.name});

    x_window window = wait_for_window(probe);
    ASSERT_NE(window.id, 0u);
    EXPECT_EQ(window.width, 600);
    EXPECT_EQ(window.height, 450);
    window_image image = wait_for_final_prompt(probe, window);
    EXPECT_EQ(image.at(599, 449), white);
    probe.request_close(window.id);
    EXPECT_EQ(program.finish().exit_code, 0);
}

TEST(Window, ShutdownNoticeGoesAboveTheSummary)
{
    virtual_display display(24);
    temp_dir home;
    lay_out_home(home.path, {});
    // Never the real power-off: a stand-in that only records, first on PATH.
    std::string stand_ins = home.path + "/stand-ins";
    std::filesystem::create_directories(stand_ins);
    write_script(stand_ins + "/shutdown", "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n");
    x_probe probe(display.name);
    started_program program(home.path, {.arguments = {"--shutdown", "--silent"},
                                         .display = display.name,
                                         .path_prefix = stand_ins});

    x_window window = wait_for_window(probe);
    ASSERT_NE(window.id, 0u);
    window_image image;
    // Waits for ink at rows 150 to 157, where the summary lands once the notice has pushed it down
    // by 15.
    wait_for([&] {
        image = probe.capture(window.id);
        return cleared(image) && !ink(image, 150, 158, black).empty();
    });
    // "Will shutdown when finished..." at (13, 120); the summary moves to 120 + 15 + 15.
    expect_text_at(ink(image, 120, 128, black), 13, 30, "notice");
    // The summary's usual row 135 stays empty.
    EXPECT_TRUE(ink(image, 135, 143, black).empty());
    expect_text_at(ink(image, 150, 158, black), 300 - 32 * glyph / 2, 32, "summary");
    EXPECT_EQ(read_text_at(image, 13, 120, black), "Will shutdown when finished...");
    EXPECT_EQ(read_text(image, 150, black), "Finished. 0 succeeded, 0 failed.");

    probe.request_close(window.id);
    EXPECT_EQ(program.finish().exit_code, 3);
    EXPECT_FALSE(path_exists(stand_ins + "/shutdown.calls"));
}

// With no display name, and with one whose server does not answer, the run fails in the same way.
// Its log ends with the exit message and then the exit code.
TEST(Window, WithoutAReachableDisplayTheRunEndsWithGfxError)
{
    // Unset, and a display no server answers (test servers listen on no TCP port).
    for (const std::string& name : {std::string(), std::string("127.0.0.1:59")}) {
        temp_dir home;
        lay_out_home(home.path, {});
        run_result result = run_quorvel(home.path, {.arguments = {"--silent"}, .display = name});
        EXPECT_EQ(result.exit_code, 1) << name;
        EXPECT_NE(result.error_output.find("Can't open GFX mode!"), std::string::npos)
            << name << ": " << result.error_output;
        auto log = log_messages(home.path);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "Exit message: Can't open GFX mode!") << name;
        EXPECT_EQ(log.back(), "Application exit with errorcode 1") << name;
    }
}

// An 8-bit display makes the run end with 1 before any window is mapped.
TEST(Window, EightBitDesktopIsRefusedBeforeAnyWindowIsShown)
{
    virtual_display display(8);
    temp_dir home;
    lay_out_home(home.path, {});
    x_probe probe(display.name);
    probe.watch_for_shown_windows();
    run_result result = run_quorvel(home.path, {.arguments = {"--silent"}, .display = display.name});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.error_output.find("Can't open GFX mode!"), std::string::npos) << result.error_output;
    EXPECT_TRUE(log_has(home.path, "Exit message: Can't open GFX mode!"));
    EXPECT_EQ(probe.shown_windows(), 0);
}

// Two broken binaries end with "Broken datafile!" and no window shown. One has no datafile
// appended; the other carries a datafile whose logo object is plain text.
TEST(Window, BinaryWithoutAReadableLogoEndsBeforeAnyWindowIsShown)
{
    virtual_display display(24);
    temp_dir home;
    lay_out_home(home.path, {});
    // The program as linked, without the appended datafile; and one whose "logo" object
    // is not a BMP file.
    const std::string bare = home.path + "/quorvel-bare";
    std::filesystem::copy_file(QUORVEL_BINARY, bare);
    // EXEDAT_PROGRAM with -d takes the appended datafile off the copy.
    ASSERT_EQ(std::system((std::string(EXEDAT_PROGRAM) + " -d " + bare + " >/dev/null").c_str()), 0);
    const std::string not_bmp = home.path + "/quorvel-not-bmp";
    std::filesystem::copy_file(bare, not_bmp);
    std::filesystem::create_directories(home.path + "/datafile");
    write_text_file(home.path + "/datafile/logo", "not a picture\n");
    // Packs the text file as object logo of type DATA into logo.dat and appends that to not_bmp.
    std::string make = "cd " + home.path + "/datafile && " + DAT_PROGRAM +
                       " -a -k -t DATA -c1 logo.dat logo >/dev/null && " + EXEDAT_PROGRAM + " " +
                       not_bmp + " logo.dat >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);

    // A fresh probe for each binary, so shown_windows counts that run's windows only.
    for (const std::string& binary : {bare, not_bmp}) {
        x_probe probe(display.name);
        probe.watch_for_shown_windows();
        run_result result = run_quorvel(
            home.path, {.arguments = {"--silent"}, .display = display.name, .binary = binary});
        EXPECT_EQ(result.exit_code, 1) << binary;
        EXPECT_NE(result.error_output.find("Broken datafile!"), std::string::npos)
            << binary << ": " << result.error_output;
        EXPECT_EQ(log_messages(home.path).back(), "Application exit with errorcode 1");
        EXPECT_EQ(probe.shown_windows(), 0) << binary;
    }
}

// The status painter draws boxes through the program's own code; rows from y = 120 down.
TEST(Window, StatusBoxesShowTheirLooksOutcomesAndShortenedPaths)
{
    // Boxes are 25 pixels apart from y = 120: 120, 145, ... 420 and 445. The box at 445 reaches y
    // = 464, past the window's bottom at 449.
    virtual_display display(24);
    temp_dir home;
    x_probe probe(display.name);
    started_program painter(home.path, {.display = display.name, .binary = STATUS_PAINTER_BINARY});

    x_window window = wait_for_window(probe);
    ASSERT_NE(window.id, 0u);
    // The box cut by the bottom edge is painted last: its frame means all are done.
    const pixel green_frame{128, 255, 128};
    window_image image;
    wait_for([&] {
        image = probe.capture(window.id);
        return image.at(10, 442) == green_frame;
    });
    ASSERT_EQ(image.at(10, 442), green_frame);
    EXPECT_EQ(image.at(11, 443), (pixel{230, 255, 230}));

    // For text row y, the frame covers x 10 to 590 and y - 3 to y + 19, and the fill sits one
    // pixel inside it. The next box's frame starts at y + 22, leaving y + 20 and y + 21 white.
    struct look_row {
        int y;
        pixel frame;
        pixel fill;
        std::string outcome;  // "Working...", the table's text or "Errorcode %d"
    };
    const pixel grey_frame{200, 200, 200}, red_frame{255, 128, 128}, yellow_frame{255, 255, 128};
    const pixel red_fill{255, 230, 230}, yellow_fill{255, 255, 230}, green_fill{230, 255, 230};
    const look_row rows[] = {
        {120, grey_frame, white, "Working..."},
        {145, green_frame, green_fill, "Success"},
        {170, red_frame, red_fill, "Syntax or usage error"},
        {195, yellow_frame, yellow_fill, "Partial transfer due to error"},
        {220, yellow_frame, yellow_fill, "Errorcode 99"},
        {245, red_frame, red_fill, "Bad directory"},
        {270, red_frame, red_fill, "Killed by signal 9"},
        {295, yellow_frame, yellow_fill, "Errorcode 7"},
        {320, yellow_frame, yellow_fill, "Errorcode 1000"},
        {345, red_frame, red_fill, "Could not start rsync"},
        {370, grey_frame, white, "Working... 1,234 files sent, 2:15"},
    };
    // Each box is checked at its frame corners, its fill corners, the white just outside it, and
    // its outcome text at x = 13.
    for (const look_row& row : rows) {
        const int y = row.y;
        for (auto [x, corner_y] : {std::pair{10, y - 3}, {590, y - 3}, {10, y + 19}, {590, y + 19}})
            EXPECT_EQ(image.at(x, corner_y), row.frame) << "frame at " << x << "," << corner_y;
        for (auto [x, corner_y] : {std::pair{11, y - 2}, {589, y - 2}, {11, y + 18}, {589, y + 18}})
            EXPECT_EQ(image.at(x, corner_y), row.fill) << "fill at " << x << "," << corner_y;
        EXPECT_EQ(image.at(9, y - 3), white) << y;
        EXPECT_EQ(image.at(591, y + 19), white) << y;
        EXPECT_EQ(image.at(300, y + 20), white) << y;  // the gap between boxes
        // The outcome text starts at x = 13, 3 pixels inside the frame.
        expect_text_at(ink(image, y + 10, y + 18, black), 13,
                       static_cast<int>(row.outcome.size()), "outcome at " + std::to_string(y));
        EXPECT_EQ(read_text_at(image, 13, y + 10, black), row.outcome) << y;
    }

    // "Entry docs " (its last character a blank) and the whole path at the right edge.
    expect_text_at(ink(image, 120, 128, black), 13, 10, "entry text");
    // The 20-character path ends at 600 - 13 = 587, so it starts at 427.
    expect_text_at(ink(image, 120, 128, path_grey), 600 - 13 - 20 * glyph, 20, "whole path");
    EXPECT_EQ(read_text_at(image, 13, 120, black), "Entry docs");
    EXPECT_EQ(read_text(image, 120, path_grey), "/home/joe/Documents/");
    EXPECT_EQ(read_text_at(image, 13, 170, black), "Entry Fotky ščťž");
    EXPECT_EQ(read_text_at(image, 13, 370, black), "Entry ann");
    EXPECT_EQ(read_text(image, 370, path_grey), "/home/ann/");
    // A shortened path begins with "...".
    EXPECT_EQ(read_text(image, 145, path_grey).substr(0, 3), "...");
    // "Entry x ": room 486 pixels, so a 60-character tail at 107 with "..." before it.
    expect_text_at(ink(image, 145, 153, path_grey), 600 - 13 - 60 * glyph - 3 * glyph, 63,
                   "cut path");
    // "Entry Fotky ščťž ": room 414, a 51-character tail of the multi-byte path.
    expect_text_at(ink(image, 170, 178, path_grey), 600 - 13 - 51 * glyph - 3 * glyph, 54,
                   "cut multi-byte path");
    // "/tmp/日本語/" is 9 characters wide.
    expect_text_at(ink(image, 295, 303, path_grey), 600 - 13 - 9 * glyph, 9, "multi-byte path");
    // A label wider than the box leaves no room; an empty path shows nothing.
    EXPECT_TRUE(ink(image, 195, 203, path_grey).empty());
    EXPECT_TRUE(ink(image, 220, 228, path_grey).empty());

    // The painter ends with 0 after the close request.
    probe.request_close(window.id);
    run_result result = painter.finish();
    EXPECT_EQ(result.exit_code, 0) << result.error_output;
}
