/*
 * Checks column alignment by characters, digit grouping, noun forms, and that shown_on_one_line
 * writes control and invalid bytes as \xHH.
 */
#include "run/mode_text.h"

#include <gtest/gtest.h>

TEST(ModeText, ColumnsLineUpOnWholeCharacters)
{
    // docs gets seven blanks before 12: two to reach the first column's width of 6 characters, two
    // between cells, and three to right-align it under 1,234. The third column has no side given
    // and falls back to left, and the last row's empty cell leaves no trailing blanks.
    EXPECT_EQ(aligned_columns({{"docs", "12", "a"}, {"Caf\xC3\xA9 \xE2\x98\x83", "3"}, {"x", "1,234", ""}},
                              {column_side::left, column_side::right}),
              "docs       12  a\n"
              "Caf\xC3\xA9 \xE2\x98\x83      3\n"
              "x       1,234\n");
    EXPECT_EQ(aligned_columns({}), "");
}

TEST(ModeText, NumbersAndCounts)
{
    EXPECT_EQ(grouped_number(0), "0");
    EXPECT_EQ(grouped_number(999), "999");
    EXPECT_EQ(grouped_number(1000), "1,000");
    EXPECT_EQ(grouped_number(3145728), "3,145,728");
    EXPECT_EQ(grouped_number(18446744073709551615u), "18,446,744,073,709,551,615");
    EXPECT_EQ(counted(1, "directory", "directories"), "1 directory");
    // Zero takes the plural; the count is not grouped, so 1024 stays 1024.
    EXPECT_EQ(counted(0, "problem", "problems"), "0 problems");
    EXPECT_EQ(counted(1024, "directory", "directories"), "1024 directories");
}

TEST(ModeText, NamesStayOnOneLine)
{
    struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"Caf\xC3\xA9 \xE2\x98\x83 \xEF\xBF\xBD", "Caf\xC3\xA9 \xE2\x98\x83 \xEF\xBF\xBD"},
        {"new\nline\r", "new\\x0Aline\\x0D"},
        {"esc\x1B[2Jape", "esc\\x1B[2Jape"},
        {"latin1 caf\xE9", "latin1 caf\\xE9"},
        {"c1 \xC2\x9B", "c1 \\xC2\\x9B"},
    };
    for (auto& c : cases)
        EXPECT_EQ(shown_on_one_line(c.text), c.shown) << c.text;
}
