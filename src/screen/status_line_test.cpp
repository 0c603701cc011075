// Tests of the outcome table, the box looks and the placing of the entry line.
#include "platform/text.h"
#include "screen/shown_path.h"
#include "screen/status_line.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

bool starts_on_character(const std::string& text)
{
    return text.empty() || (static_cast<unsigned char>(text[0]) & 0xC0) != 0x80;
}

}  // namespace

TEST(OutcomeTable, NamedCodes)
{
    struct row {
        int code;
        const char* message;
        int severity;
    };
    const row rows[] = {
        {0, "Success", severity_success},
        {1, "Syntax or usage error", severity_error},
        {2, "Protocol incompatibility", severity_error},
        {3, "Errors selecting input/output files, dirs", severity_error},
        {4, "Requested  action  not supported", severity_error},
        {5, "Error starting client-server protocol", severity_error},
        {6, "Daemon unable to append to log-file", severity_error},
        {10, "Error in socket I/O", severity_error},
        {11, "Error in file I/O", severity_error},
        {12, "Error in rsync protocol data stream", severity_error},
        {13, "Errors with program diagnostics", severity_error},
        {14, "Error in IPC code", severity_error},
        {20, "Received SIGUSR1 or SIGINT", severity_error},
        {21, "Some error returned by waitpid()", severity_error},
        {22, "Error allocating core memory buffers", severity_error},
        {23, "Partial transfer due to error", severity_partial},
        {24, "Partial transfer due to vanished source files", severity_partial},
        {25, "The --max-delete limit stopped deletions", severity_error},
        {30, "Timeout in data send/receive", severity_error},
        {35, "Timeout waiting for daemon connection", severity_error},
        {500, "Bad directory", severity_error},
        {501, "Host entry is missing from config file!", severity_error},
        {502, "Share entry is missing from config file!", severity_error},
        {503, "Bad label", severity_error},
        {504, "Label used twice", severity_error},
    };
    for (const row& r : rows) {
        const outcome_entry* entry = find_outcome(r.code);
        ASSERT_NE(entry, nullptr) << r.code;
        EXPECT_STREQ(entry->message, r.message) << r.code;
        EXPECT_EQ(entry->severity, r.severity) << r.code;
        EXPECT_EQ(outcome_text(r.code), r.message) << r.code;
    }
}

TEST(OutcomeTable, UnnamedCodes)
{
    for (int code : {-1, 7, 8, 9, 15, 19, 26, 29, 31, 34, 36, 99, 499, 505, 1000})
        EXPECT_EQ(find_outcome(code), nullptr) << code;
}

TEST(OutcomeText, RunnerResultsAndUnknownCodes)
{
    const std::pair<int, const char*> rows[] = {
        {-1, "Could not start rsync"},
        {-2, "Exit code unreadable"},
        {-3, "Stopped"},
        {-129, "Killed by signal 1"},
        {-137, "Killed by signal 9"},
        {-143, "Killed by signal 15"},
        {-192, "Killed by signal 64"},
        // Not of the signal form: a Windows exit status of 0x80000000 or above.
        {-4, "Errorcode -4"},
        {-128, "Errorcode -128"},
        {-193, "Errorcode -193"},
        {-1073741819, "Errorcode -1073741819"},
        {7, "Errorcode 7"},
        {99, "Errorcode 99"},
        {1000, "Errorcode 1000"},
    };
    for (auto [code, text] : rows)
        EXPECT_EQ(outcome_text(code), text) << code;
}

TEST(BoxLook, ChosenByCode)
{
    const box_look running{{200, 200, 200}, {255, 255, 255}};
    const box_look success{{128, 255, 128}, {230, 255, 230}};
    const box_look error{{255, 128, 128}, {255, 230, 230}};
    const box_look warning{{255, 255, 128}, {255, 255, 230}};
    EXPECT_EQ(running_look(), running);
    // A negative outcome is an rsync that never finished: an error, never "running".
    const std::pair<int, box_look> rows[] = {
        {-1, error},   {-3, error},     {-137, error},  {-7, error},    {0, success},   {1, error},     {4, error},
        {25, error},   {35, error},     {500, error},   {501, error},   {502, error},
        {503, error},  {504, error},
        {23, warning}, {24, warning},   {7, warning},   {99, warning},  {1000, warning},
    };
    for (auto [code, look] : rows)
        EXPECT_EQ(look_of(code), look) << code;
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
