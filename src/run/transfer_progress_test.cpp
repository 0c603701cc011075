/*
 * Tests that rsync's progress records update the state and become one line that overwrites itself
 * and is cleared at its shown width. It also checks that item lines, messages and malformed
 * records are rejected and leave progress unknown.
 */
#include "run/transfer_progress.h"

#include <gtest/gtest.h>

TEST(TransferProgress, RsyncsRecordsBecomeOneLineThatReplacesItself)
{
    transfer_progress progress;
    // Before any record, neither call gives text.
    EXPECT_EQ(progress_line(progress, 0), "");
    EXPECT_EQ(progress_cleared(progress), "");

    // A record with blanks after its last field is still taken.
    EXPECT_TRUE(take_progress_record(progress, "              0   0%    0.00kB/s    0:00:00  "));
    EXPECT_EQ(progress_line(progress, 0), "\r  0 files, 0 bytes (0%), 0.00kB/s, 0:00:00");
    EXPECT_TRUE(take_progress_record(
        progress, "     30,000,000  99%    9.77MB/s    0:00:02 (xfr#1, to-chk=5/7)"));
    const std::string longer = "  1 file, 30,000,000 bytes (99%), 9.77MB/s, 0:00:02";
    EXPECT_EQ(progress_line(progress, 1), "\r" + longer);
    EXPECT_TRUE(take_progress_record(progress, "  5  100%    1.00kB/s    0:00:03"));
    // A shorter line blanks what the longer one left.
    const std::string shorter = "  2 files, 5 bytes (100%), 1.00kB/s, 0:00:03";
    EXPECT_EQ(progress_line(progress, 2),
              "\r" + shorter + std::string(longer.size() - shorter.size(), ' '));
    // Clearing blanks the last line's 44 characters, not the 51 it was padded over.
    EXPECT_EQ(progress_cleared(progress), "\r" + std::string(shorter.size(), ' ') + "\r");
    EXPECT_EQ(progress_cleared(progress), "");
}

TEST(TransferProgress, OtherLinesAreNoRecords)
{
    transfer_progress progress;
    // Itemized lines, rsync messages, a line with too few fields and one that starts with a
    // letter.
    for (const std::string line : {">f+++++++++ 2 s1", "cd+++++++++ 4096 ./", "created directory pd",
                                   "", "  12 45% x", "rsync error: some files (code 23)",
                                   "abc  45%  1kB/s  0:00:01"}) {
        EXPECT_FALSE(take_progress_record(progress, line)) << line;
    }
    // No rejected line marks progress as known.
    EXPECT_FALSE(progress.known);
}
