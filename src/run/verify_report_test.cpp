/*
 * Tests read_comparison on captured rsync output. It also checks the lines that comparison_lines
 * and not_compared_line give for differing, identical and uncomparable directories, and the width
 * of the label column.
 */
#include "run/verify_report.h"

#include <gtest/gtest.h>

TEST(VerifyReport, RsyncsComparisonReadAndTold)
{
    const std::string output =
        "*deleting   0 deleted\n"
        ".d..t...... 4096 ./\n"
        ".f...p..... 13 attr\n"
        "<fcs....... 24 changed\n"
        "<fc........ 16 damaged\n"
        "<f+++++++++ 4 new file\n"
        "\n"
        "Number of files: 10 (reg: 8, dir: 2)\n"
        "Number of created files: 1 (reg: 1)\n"
        "sent 394 bytes  received 75 bytes  938.00 bytes/sec\n"
        "total size is 85  speedup is 0.18 (DRY RUN)\n";
    // The folder's time-only line gives no difference, so six itemized lines give five
    // differences.
    comparison found = read_comparison(output);
    // The count comes from reg in "Number of files", not from the total of 10 or from the
    // created-files line.
    EXPECT_EQ(found.files, 8u);
    ASSERT_EQ(found.differences.size(), 5u);
    // Differences keep rsync's order, and a path holding a blank is quoted.
    EXPECT_EQ(comparison_lines("photos", 8, found),
              "photos  5 differences\n"
              "  only on the server     deleted\n"
              "  attributes differ      attr (permissions)\n"
              "  changed here           changed\n"
              "  damaged on the server  damaged\n"
              "  missing on the server  \"new file\"\n");
}

TEST(VerifyReport, IdenticalAndNotCompared)
{
    // Lines ending in "\r\n" are read as well.
    comparison same = read_comparison(".d..t...... 4096 ./\r\nNumber of files: 1,205 (reg: 1,204, dir: 1)\r\n");
    EXPECT_TRUE(same.differences.empty());
    EXPECT_EQ(comparison_lines("docs", 8, same), "docs    identical (1,204 files)\n");
    // Exactly one file takes the singular.
    EXPECT_EQ(comparison_lines("a", 3, comparison{{}, 1}), "a  identical (1 file)\n");
    EXPECT_EQ(not_compared_line("music", 8, "Error in socket I/O (10)"),
              "music   could not be compared: Error in socket I/O (10)\n");
    // A label longer than its column still leaves one blank.
    EXPECT_EQ(not_compared_line("long label", 4, "x"), "\"long label\" could not be compared: x\n");
}

TEST(VerifyReport, TheLabelColumnFitsTheLongestLabelInCharacters)
{
    // "photos" has 6 characters, plus 2 blanks, which gives 8.
    EXPECT_EQ(label_column_width({"docs", "photos"}), 8u);
    EXPECT_EQ(label_column_width({"f\xC3\xB6to"}), 6u);
    // Shown quoted, "my docs" takes 9 characters, plus 2 blanks.
    EXPECT_EQ(label_column_width({"my docs"}), 11u);  // shown quoted
    // With no labels only the two blanks remain.
    EXPECT_EQ(label_column_width({}), 2u);
}
