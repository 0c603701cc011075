// Tests of the running look and the placing of the entry line.
#include "platform/text.h"
#include "screen/shown_path.h"
#include "screen/status_box.h"
#include "test_support.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

namespace {

bool starts_on_character(const std::string& text)
{
    return text.empty() || (static_cast<unsigned char>(text[0]) & 0xC0) != 0x80;
}

}  // namespace

TEST(BoxLook, RunningBoxIsGreyOnWhite)
{
    const box_look running{{200, 200, 200}, {255, 255, 255}};
    EXPECT_EQ(running_look, running);
}

// The library's font is 8 pixels wide per character: "Entry docs " is 88 pixels and
// "..." 24, so the room for the path is 600 - 112 - 26 = 462 pixels.
TEST(EntryLine, PathThatFitsIsShownWholeAtTheRightEdge)
{
    const std::string path = "/home/joe/Documents/";
    const std::string shown = shown_path(path);  // the platform's form of it
    entry_line_layout layout = lay_out_entry_line(600, path, "docs");
    EXPECT_EQ(layout.entry_text, "Entry docs ");
    EXPECT_EQ(layout.tail, shown);
    EXPECT_FALSE(layout.cut);
    EXPECT_EQ(layout.tail_x, 600 - 8 * static_cast<int>(shown.size()) - 13);
}

TEST(EntryLine, LongPathShowsItsLongestFittingTailAfterDots)
{
    // "Entry x " is 64 pixels: the room is 600 - 88 - 26 = 486, so 60 characters fit.
    std::string path = "/";
    for (int i = 0; path.size() < 300; ++i)
        path += "dir" + std::to_string(i) + "/";
    entry_line_layout layout = lay_out_entry_line(600, path, "x");
    const std::string shown = shown_path(path);
    EXPECT_EQ(layout.tail, shown.substr(shown.size() - 60));
    EXPECT_TRUE(layout.cut);
    EXPECT_EQ(layout.tail_x, 600 - 480 - 13);
    EXPECT_EQ(layout.dots_x, 600 - 480 - 24 - 13);
}

TEST(EntryLine, TailOfMultiByteTextStartsOnAWholeCharacter)
{
    for (const std::string piece : {"ü", "€", "日本", "a😀"}) {
        const std::string path = shown_path("/srv/" + repeated(piece, 150) + "/");
        entry_line_layout layout = lay_out_entry_line(600, path, "ünïcødé");
        ASSERT_TRUE(layout.cut) << piece;
        ASSERT_FALSE(layout.tail.empty()) << piece;
        EXPECT_TRUE(starts_on_character(layout.tail)) << piece;
        EXPECT_EQ(path.substr(path.size() - layout.tail.size()), layout.tail) << piece;
        // It is the longest tail that fits: one more character would not.
        const int room = 600 - text_length(font, layout.entry_text.c_str()) -
                         text_length(font, "...") - 26;
        std::size_t longer = path.size() - layout.tail.size() - 1;
        while ((static_cast<unsigned char>(path[longer]) & 0xC0) == 0x80)
            --longer;
        EXPECT_LT(text_length(font, layout.tail.c_str()), room) << piece;
        EXPECT_GE(text_length(font, path.c_str() + longer), room) << piece;
        EXPECT_EQ(layout.tail_x, 600 - text_length(font, layout.tail.c_str()) - 13) << piece;
    }
}

TEST(EntryLine, NothingOnTheRightWithoutPathOrRoom)
{
    EXPECT_TRUE(lay_out_entry_line(600, "", "docs").tail.empty());
    // A label as wide as the whole box leaves no room at all.
    EXPECT_TRUE(lay_out_entry_line(600, "/data/", repeated("w", 300)).tail.empty());
}

TEST(EntryLine, MalformedTextIsShownAsReplacementCharacters)
{
    // The library would end the text at the overlong zero and draw the stray byte as a
    // control character: both are shown as U+FFFD, and all that follows is shown too.
    const std::string path = "/srv/d\xC0\x80" "ata\x95";
    entry_line_layout layout = lay_out_entry_line(600, path, "ab\xC0\x80" "cd");
    EXPECT_EQ(layout.entry_text, "Entry ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd ");
    EXPECT_EQ(text_length(font, layout.entry_text.c_str()), 8 * 13);  // every character drawn
    // The path likewise, in the platform's form of it.
    EXPECT_EQ(layout.tail, well_formed_utf8(shown_path(path)));
    EXPECT_EQ(well_formed_utf8(layout.tail), layout.tail);
}

TEST(EntryLine, OverlongLabelIsCutOnAWholeCharacterWithinTheTextBuffer)
{
    // "Entry " + label + " " keeps to 259 bytes: 6 + 1 + 2 * 125 bytes of label + 1.
    const std::string label = "a" + repeated("é", 200);
    entry_line_layout layout = lay_out_entry_line(600, "/data/", label);
    EXPECT_EQ(layout.entry_text, "Entry a" + repeated("é", 125) + " ");
    EXPECT_EQ(layout.entry_text.size(), 258u);
    // A label that fits is kept whole.
    EXPECT_EQ(lay_out_entry_line(600, "/d/", repeated("é", 126)).entry_text,
              "Entry " + repeated("é", 126) + " ");
}

TEST(BoxText, TextWiderThanTheBoxIsCutOnAWholeCharacterWithDots)
{
    // 71 characters of the 8-pixel font fill the 574 pixels from x 13 to 587.
    const std::string fits(71, 'x');
    EXPECT_EQ(fitted_box_text(600, fits), fits);
    EXPECT_EQ(fitted_box_text(600, fits + "y"), std::string(68, 'x') + "...");
    EXPECT_EQ(fitted_box_text(600, ""), "");
    // Two-byte characters are kept or dropped whole.
    const std::string wide = repeated("\xC3\xA9", 100);
    const std::string cut = fitted_box_text(600, wide);
    EXPECT_EQ(cut, repeated("\xC3\xA9", 68) + "...");
    EXPECT_LE(text_length(font, cut.c_str()), 574);
    // Malformed bytes are drawn as the replacement character they are measured as.
    EXPECT_EQ(fitted_box_text(600, "a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}
