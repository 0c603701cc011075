// Getting files back from a real rsync daemon, and what a backup run does with a directory
// whose restore has not finished.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

const std::string marker = ".quorvel-restore-unfinished";

}  // namespace

TEST(Restore, ARunRefusesADirectoryHoldingAnUnfinishedRestoresMarker)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    std::string photos = f.make_source("photos", {{"p.jpg", "picture"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n[dir1]\npath = " +
                photos + "\nlabel = photos\n");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    const std::string mirror = f.daemon.module_path + "/actual/docs";

    // Half restored: only a.txt is back, and the marker says so.
    fs::remove(docs + "/b.txt");
    write_text_file(docs + "/" + marker, "unfinished\n");
    started_program program(f.home, {.display = shared_display().name});
    {
        x_probe probe(shared_display().name);
        x_window window;
        window_image image = final_window(probe, window);
        EXPECT_EQ(box_fill(image, 0), error_fill);
        EXPECT_EQ(read_text_at(image, 13, first_box_y + 10, text_black), "Restore unfinished");
        EXPECT_EQ(box_fill(image, 1), success_fill);
        probe.request_close(window.id);
    }
    run_result r = program.finish();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: 1 succeeded, 1 failed.\n"), std::string::npos)
        << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: dir0 \"docs\" " + docs + ": Restore unfinished (507)\n"),
              std::string::npos)
        << r.error_output;
    EXPECT_EQ(read_text_file(mirror + "/b.txt"), "beta");
    EXPECT_FALSE(path_exists(mirror + "/" + marker));
    std::vector<std::string> log = log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Errorcode: 507").size(), 1u);

    // Without the marker the directory is mirrored again, as it now is.
    fs::remove(docs + "/" + marker);
    r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: 2 succeeded, 0 failed.\n"), std::string::npos)
        << r.error_output;
    EXPECT_FALSE(path_exists(mirror + "/b.txt"));
    EXPECT_EQ(read_text_file(mirror + "/a.txt"), "alpha");
}
