// Start-up checks of the real program in temporary home directories.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "harness.h"

TEST(Startup, EmptyConfigurationEndsNormally)
{
    temp_dir home;
    lay_out_home(home.path, {});
    run_result r = run_quorvel(home.path, {.arguments = {"--silent"}});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    auto log = log_messages(home.path);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], std::string(67, '*'));
    EXPECT_EQ(log[1], "Application start");
    EXPECT_EQ(log[2], "Found configfile: " + home.path + "/config/" + current_user() + "/config.txt");
    EXPECT_EQ(log.back(), "Application exit with errorcode 0");
    EXPECT_TRUE(log_lines_well_formed(home.path));
}
