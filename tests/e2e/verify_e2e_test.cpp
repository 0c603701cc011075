// quorvel --verify against a real rsync daemon: identical after a run, then each kind of
// difference with its words, a server that cannot be reached, a directory the run
// refuses, and the selection a run uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "backup_fixture.h"

namespace fs = std::filesystem;

TEST(Verify, IdenticalAfterARunThenEachKindOfDifference)
{
    backed_up_docs b("backup = true\n");
    auto same = b.f.run_mode({"--verify"});
    EXPECT_EQ(same.run.exit_code, 0) << same.run.error_output;
    EXPECT_EQ(same.output, "docs  identical (5 files)\n");

    write_text_file(b.docs + "/a.txt", "alpha, changed here");
    fs::remove(b.docs + "/-dash");
    write_text_file(b.docs + "/new.txt", "new");
    // Damaged on the server: other contents of the same size and time.
    const std::string damaged = b.mirror + "/sub dir/c.txt";
    const std::string original = b.f.root.path + "/time-of-c";
    fs::copy_file(damaged, original);
    write_text_file(damaged, "SEE");
    ASSERT_EQ(std::system(("touch -r '" + b.docs + "/sub dir/c.txt' '" + damaged + "'").c_str()), 0);
    auto found = b.f.run_mode({"--verify", "docs"});
    EXPECT_EQ(found.run.exit_code, 4) << found.run.error_output;
    EXPECT_TRUE(has_line(found.output, "docs  4 differences")) << found.output;
    EXPECT_TRUE(has_line(found.output, "  changed here           a.txt")) << found.output;
    EXPECT_TRUE(has_line(found.output, "  only on the server     -dash")) << found.output;
    EXPECT_TRUE(has_line(found.output, "  missing on the server  new.txt")) << found.output;
    EXPECT_TRUE(has_line(found.output, "  damaged on the server  \"sub dir/c.txt\"")) << found.output;
    // Nothing changed on either side.
    EXPECT_EQ(read_text_file(damaged), "SEE");
    EXPECT_FALSE(path_exists(b.mirror + "/new.txt"));
}

TEST(Verify, WhatCannotBeComparedIsSaidAndEndsWithOne)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string missing = f.data + "/missing";
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n[dir1]\npath = " +
                missing + "\nlabel = gone\n[dir2]\npath = " + docs + "\nlabel = far\nhost = " +
                unused_loopback_address() + "\n");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    auto result = f.run_mode({"--verify"});
    EXPECT_EQ(result.run.exit_code, 1) << result.output;
    EXPECT_TRUE(has_line(result.output, "docs  identical (1 file)")) << result.output;
    EXPECT_TRUE(has_line(result.output, "gone  could not be compared: Bad directory")) << result.output;
    EXPECT_NE(result.output.find("far   could not be compared: "), std::string::npos) << result.output;

    auto unknown = f.run_mode({"--verify", "docs", "nosuch"});
    EXPECT_EQ(unknown.run.exit_code, 1);
    EXPECT_NE(unknown.run.error_output.find("no directory has the label \"nosuch\""), std::string::npos)
        << unknown.run.error_output;
    EXPECT_EQ(unknown.output, "");
}

TEST(Verify, WhatARunLeavesOutIsNoDifference)
{
    backed_up_docs b("backup = true\n");
    // A restore's marker below the top, and rsync's partial folder, never reach the server.
    write_text_file(b.docs + "/sub dir/.quorvel-restore-unfinished", "a restore into sub dir");
    fs::create_directories(b.docs + "/.rsync-partial");
    write_text_file(b.docs + "/.rsync-partial/a.txt", "partial");
    auto result = b.f.run_mode({"/VERIFY", "DOCS"});
    EXPECT_EQ(result.run.exit_code, 0) << result.output << result.run.error_output;
    EXPECT_EQ(result.output, "docs  identical (5 files)\n");
    // A run leaves them out alike.
    ASSERT_EQ(b.f.run_silent().exit_code, 0);
    EXPECT_FALSE(fs::exists(b.mirror + "/sub dir/.quorvel-restore-unfinished"));
}
