/*
 * Feeds rsync itemize lines through parse_rsync_item and restore_item_lines, then checks the
 * printed lines, the running tally and the summaries built from it, for a real run and a dry run.
 * It also checks which items replaces_local_file takes as overwriting a local file.
 */
#include "run/restore_report.h"

#include <gtest/gtest.h>

namespace {

const std::string suffix = ".before-restore-2026-12-13_093100";

// Lets a test force replaces_local, as for a folder replacing a local file; otherwise
// replaces_local_file decides from the item.
std::string lines_of(restore_tally& tally, const std::string& line, bool dry_run = false,
                     std::optional<bool> replaces = std::nullopt)
{
    std::optional<rsync_item> item = parse_rsync_item(line);
    EXPECT_TRUE(item) << line;
    bool replaced = replaces.value_or(replaces_local_file(*item));
    return restore_item_lines(tally, *item, replaced, suffix, dry_run);
}

}  // namespace

TEST(RestoreReport, ALineForEachFileRestoredOrKeptAside)
{
    restore_tally tally;
    EXPECT_EQ(lines_of(tally, ">f+++++++++ 13 new.txt"), "restoring new.txt\n");
    EXPECT_EQ(lines_of(tally, ">f.st...... 5 sub/c.txt"),
              "keeping sub/c.txt as sub/c.txt" + suffix + "\nrestoring sub/c.txt\n");
    // Folders and a file whose only change is its permissions write nothing, so they give no line
    // and add nothing to the tally.
    EXPECT_EQ(lines_of(tally, "cd+++++++++ 4096 sub/"), "");
    EXPECT_EQ(lines_of(tally, ".d..t...... 4096 ./"), "");
    EXPECT_EQ(lines_of(tally, ".f...p..... 7 same-but-mode"), "");
    EXPECT_EQ(lines_of(tally, "cL+++++++++ 4 link"), "restoring link\n");
    EXPECT_EQ(lines_of(tally, ">f+++++++++ 2 new\\#012line"), "restoring \"new\\nline\"\n");
    // A folder where the local side had a file or a link: rsync keeps that aside.
    EXPECT_EQ(lines_of(tally, "cd+++++++++ 4096 was-a-link/", false, true),
              "keeping was-a-link as was-a-link" + suffix + "\n");
    // Four written: new.txt 13, sub/c.txt 5, link 4 and the escaped name 2, for 24 bytes;
    // sub/c.txt and was-a-link were kept aside.
    EXPECT_EQ(tally.files, 4u);
    EXPECT_EQ(tally.bytes, 13u + 5u + 4u + 2u);
    EXPECT_EQ(tally.kept_aside, 2u);
    EXPECT_EQ(restore_summary(tally, false), "Restored 4 files (24 bytes); 2 local files kept aside.");
    EXPECT_EQ(restore_partial_summary(3, 1, 2),
              "Restored 3 files; 1 did not come back; 2 local files kept aside.");
    EXPECT_EQ(restore_partial_summary(0, 1, 0), "Restored 0 files; 1 did not come back.");
}

TEST(RestoreReport, ADryRunSaysWhatWouldHappen)
{
    restore_tally tally;
    // The space makes the path quoted in both the keeping and the restoring line.
    EXPECT_EQ(lines_of(tally, ">f.st...... 1234567 a b.txt", true),
              "would keep \"a b.txt\" as \"a b.txt" + suffix + "\"\nwould restore \"a b.txt\"\n");
    EXPECT_EQ(restore_summary(tally, true),
              "Would restore 1 file (1,234,567 bytes); 1 local file would be kept aside. "
              "Nothing was changed.");
    restore_tally none;
    EXPECT_EQ(restore_summary(none, true), "Would restore 0 files (0 bytes). Nothing was changed.");
    EXPECT_EQ(restore_summary(none, false), "Restored 0 files (0 bytes).");
}

TEST(RestoreReport, ReplacedLocalFiles)
{
    EXPECT_TRUE(replaces_local_file(*parse_rsync_item(">f.st...... 5 a")));
    EXPECT_TRUE(replaces_local_file(*parse_rsync_item(">f..t...... 5 a")));
    // A changed link counts too, since update 'c' with type 'L' is neither a folder nor new.
    EXPECT_TRUE(replaces_local_file(*parse_rsync_item("cLc.t...... 5 a")));
    EXPECT_FALSE(replaces_local_file(*parse_rsync_item(">f+++++++++ 5 a")));
    EXPECT_FALSE(replaces_local_file(*parse_rsync_item(".f...p..... 5 a")));
    EXPECT_FALSE(replaces_local_file(*parse_rsync_item(".d..t...... 5 a/")));
}
