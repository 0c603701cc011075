#include "screen/box_column.h"

#include <gtest/gtest.h>

TEST(BoxColumn, ShowsAsManyBoxesAsLeaveTheSummaryAboveThePrompt)
{
    struct {
        int first_line_y;
        int prompt_y;
        int slots;
    } cases[] = {
        {120, 430, 11},  // the 600 x 450 window: boxes at 120 ... 370, summary at 410
        {135, 430, 10},  // below "Will shutdown when finished...": 135 ... 360
        {120, 168, 1},   // exactly one: summary rows 160 to 167
        {120, 167, 1},   // not even one fits: one is shown all the same
        {120, 193, 2},
    };
    for (auto& c : cases)
        EXPECT_EQ(start_box_column(c.first_line_y, c.prompt_y).slots, c.slots)
            << c.first_line_y << " " << c.prompt_y;
}

TEST(BoxColumn, BoxesMoveUpOneBoxOnceTheColumnIsFull)
{
    box_column column = start_box_column(120, 430);
    EXPECT_EQ(line_below_boxes(column), 120);
    EXPECT_FALSE(box_line_y(column, 0).has_value());
    for (int i = 0; i < 11; ++i)
        column.boxes.push_back({"/p", "l"});
    // All fit: laid out 25 rows apart from the first line; the summary goes 15 below 395.
    EXPECT_EQ(box_line_y(column, 0), 120);
    EXPECT_EQ(box_line_y(column, 10), 370);
    EXPECT_EQ(line_below_boxes(column), 395);
    for (int i = 11; i < 1024; ++i)
        column.boxes.push_back({"/p", "l"});
    EXPECT_FALSE(box_line_y(column, 1012).has_value());
    EXPECT_EQ(box_line_y(column, 1013), 120);
    EXPECT_EQ(box_line_y(column, 1023), 370);
    EXPECT_FALSE(box_line_y(column, 1024).has_value());
    EXPECT_EQ(line_below_boxes(column), 395);
}
