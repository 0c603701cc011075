/*
 * Tests the UTF-8 text helpers: formatting with a byte limit and cutting only at character
 * boundaries, replacing malformed bytes, shortening with dots, UTF-8/UTF-16 conversion, splitting
 * into pieces and lines, ASCII-only case folding, and thousands separators. The cases cover empty
 * input, limits that fall inside a multi-byte sequence, and malformed or truncated sequences.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(FormatCut, KeepsAtMostTheLimit)
{
    std::string long_text(5000, 'x');
    // 5000 one-byte characters come back as 4095 bytes, so this limit leaves at most 4095 bytes of
    // text.
    EXPECT_EQ(format_cut(max_message_bytes, "%s", long_text.c_str()).size(), 4095u);
    EXPECT_EQ(format_cut(max_message_bytes, "a%db", 7), "a7b");
    EXPECT_EQ(format_cut(max_message_bytes, "%s", ""), "");
}

TEST(FormatCut, CutsOnAWholeCharacter)
{
    // "é" is 2 bytes, "日" 3, "😀" 4: a cut never leaves part of one behind.
    std::string e, ja, emoji;
    for (int i = 0; i < 2048; ++i)
        e += "\xC3\xA9";
    for (int i = 0; i < 1400; ++i)
        ja += "\xE6\x97\xA5";
    for (int i = 0; i < 1100; ++i)
        emoji += "\xF0\x9F\x98\x80";
    // 2048 two-byte characters make 4096 bytes, and byte 4095 would split the last one, so the cut
    // falls back to 4094.
    EXPECT_EQ(format_cut(max_message_bytes, "%s", e.c_str()), e.substr(0, 4094));
    // 1400 three-byte characters make 4200 bytes; 4095 is exactly 1365 whole characters, so
    // nothing is backed over.
    EXPECT_EQ(format_cut(max_message_bytes, "%s", ja.c_str()), ja.substr(0, 4095));
    // The leading x shifts the boundaries: 4094 bytes remain for the characters, 1364 whole ones
    // fill 4092, and 4093 bytes come back.
    EXPECT_EQ(format_cut(max_message_bytes, "x%s", ja.c_str()), "x" + ja.substr(0, 4092));
    // 1100 four-byte characters: byte 4095 falls inside the 1024th character, so 1023 whole ones
    // (4092 bytes) stay.
    EXPECT_EQ(format_cut(max_message_bytes, "%s", emoji.c_str()), emoji.substr(0, 4092));
}

TEST(CutOnCharacter, BacksOverAtMostOneSequence)
{
    // Each case gives a text, a byte limit and the expected prefix; the cut moves back from the
    // limit only when the limit lands inside a well-formed sequence.
    struct {
        std::string text;
        std::size_t max_bytes;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xC3\xA9", 2, "a"},
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xF0\x9F\x98\x80z", 3, ""},
        {"\xF0\x9F\x98\x80z", 4, "\xF0\x9F\x98\x80"},
        // A run of continuation bytes longer than any sequence is cut where the limit is.
        {"a\x80\x80\x80\x80\x80", 5, "a\x80\x80\x80\x80"},
        // Malformed bytes are no character: "é" and a stray byte stay before the cut,
        // and so do a truncated or an overlong sequence.
        {"a\xC3\xA9\x80\x80\x80", 5, "a\xC3\xA9\x80\x80"},
        {"a\xE6\x97z", 2, "a\xE6"},
        {"a\xC0\x80z", 2, "a\xC0"},
        {"a\xED\xA0\x80z", 3, "a\xED\xA0"},
        // A well-formed U+FFFD is a character like any other.
        {"a\xEF\xBF\xBDz", 3, "a"},
    };
    // The text and the limit are printed with a failure so that the failing case can be told
    // apart.
    for (auto& c : cases)
        EXPECT_EQ(cut_on_character(c.text, c.max_bytes), c.expected) << c.text << " " << c.max_bytes;
}

TEST(WellFormedUtf8, EachMalformedPartBecomesOneReplacementCharacter)
{
    EXPECT_EQ(well_formed_utf8(""), "");
    EXPECT_EQ(well_formed_utf8("docs \xC3\xA9\xF0\x9F\x98\x80"), "docs \xC3\xA9\xF0\x9F\x98\x80");
    // Two stray bytes are two malformed parts and become two replacement characters.
    EXPECT_EQ(well_formed_utf8("a\x95\x95" "b"), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
    // A sequence cut short at the end of the text is one part and becomes one replacement.
    EXPECT_EQ(well_formed_utf8("a\xE6\x97"), "a\xEF\xBF\xBD");
    // The overlong pair counts as two parts and becomes two replacements.
    EXPECT_EQ(well_formed_utf8("a\xC0\x80" "b"), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST(ShortenWithDots, KeepsTheFirstCharactersAndMarksTheCut)
{
    EXPECT_EQ(shorten_with_dots("abcdef", 6), "abcdef");
    // The limit counts the dots: with 6, three of the seven characters stay, followed by "...".
    EXPECT_EQ(shorten_with_dots("abcdefg", 6), "abc...");
    EXPECT_EQ(shorten_with_dots("", 6), "");
    // Four two-byte characters fit a limit of 4, so the limit counts characters, not the 8 bytes.
    EXPECT_EQ(shorten_with_dots("\xC5\xBE\xC5\xBE\xC5\xBE\xC5\xBE", 4), "\xC5\xBE\xC5\xBE\xC5\xBE\xC5\xBE");
    // Five characters against a limit of 4: one character stays, then the three dots.
    EXPECT_EQ(shorten_with_dots("\xC5\xBE\xE6\x97\xA5\xC5\xBE\xE6\x97\xA5\xC5\xBE", 4), "\xC5\xBE...");
}

TEST(Utf8Wide, EmptyTextsGiveNoValue)
{
    // An empty text gives no value in either direction, not an empty string.
    EXPECT_FALSE(utf8_to_wide(""));
    EXPECT_FALSE(wide_to_utf8(u""));
}

TEST(Utf8Wide, RoundTripsNonAscii)
{
    for (std::string text : {"J\xC3\xA1n \xC5\xA0tef\xC3\xA1nik", "plain", "\xF0\x9F\x98\x80 emoji",
                             "\xE2\x82\xAC"}) {
        auto wide = utf8_to_wide(text);
        ASSERT_TRUE(wide);
        EXPECT_EQ(wide_to_utf8(*wide), text);
    }
    // A four-byte sequence becomes two UTF-16 units (a surrogate pair).
    EXPECT_EQ(*utf8_to_wide("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
}

TEST(Utf8Wide, MalformedInputBecomesReplacementCharacters)
{
    struct {
        std::string input;
        std::u16string expected;
    } cases[] = {
        {"a\xFFz", u"a\uFFFDz"},              // a byte that never starts a sequence
        {"a\xC3", u"a\uFFFD"},                // truncated at the end
        {"\xE2\x82z", u"\uFFFDz"},            // truncated in the middle: one replacement
        {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
    };
    for (auto& c : cases)
        EXPECT_EQ(*utf8_to_wide(c.input), c.expected) << c.input;
    // A lone surrogate unit also becomes one replacement character, and the x after it is kept.
    EXPECT_EQ(*wide_to_utf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(SplitNonempty, RunsOfSeparatorsAndEndsGiveNoEmptyPieces)
{
    using pieces = std::vector<std::string>;
    // Every character of the second argument is a separator.
    EXPECT_EQ(split_nonempty("a,b;c", ",;"), (pieces{"a", "b", "c"}));
    // Leading, trailing and repeated separators yield no pieces.
    EXPECT_EQ(split_nonempty(",,a;; b ,", ",; "), (pieces{"a", "b"}));
    EXPECT_EQ(split_nonempty("", ","), pieces{});
    EXPECT_EQ(split_nonempty(";;;", ";"), pieces{});
    EXPECT_EQ(split_nonempty("whole", ","), pieces{"whole"});
}

TEST(TextLines, LineEndsOfEitherKindGoAndEmptyLinesStay)
{
    using lines = std::vector<std::string_view>;
    EXPECT_EQ(text_lines("a\r\nb\n\nc"), (lines{"a", "b", "", "c"}));
    // A final line end closes the last line and adds no empty line after it.
    EXPECT_EQ(text_lines("last\n"), lines{"last"});
    EXPECT_EQ(text_lines("\r\n"), lines{""});
    // A carriage return inside a line is the line's own (a progress record's).
    EXPECT_EQ(text_lines("50%\r100%\r\n"), lines{"50%\r100%"});
    // An empty text has no lines at all.
    EXPECT_EQ(text_lines(""), lines{});
}

TEST(AsciiCase, OnlyAsciiLettersFold)
{
    // Only A to Z change; non-ASCII bytes and the symbols next to the letter ranges stay as they
    // are.
    EXPECT_EQ(ascii_lowercase("NAS-01.Example \xC3\x96L @[`{"), "nas-01.example \xC3\x96l @[`{");
    EXPECT_TRUE(equals_ignoring_ascii_case("TrUe", "true"));
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x96", "\xC3\xB6"));
    // These two differ the way an upper- and lower-case letter do, but they are not letters.
    EXPECT_FALSE(equals_ignoring_ascii_case("@", "`"));
    // No trimming: a trailing space makes the texts unequal.
    EXPECT_FALSE(equals_ignoring_ascii_case("true", "true "));
}

TEST(Text, NumbersWithThousands)
{
    // The rows run from zero to the largest 64-bit value, with commas between groups of three
    // digits counted from the right.
    const std::pair<std::uint64_t, std::string> rows[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"},
        {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (const auto& [number, text] : rows)
        EXPECT_EQ(with_thousands(number), text);
}
