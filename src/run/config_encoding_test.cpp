/*
 * Checks that config_text_as_utf8 turns each kind of saved bytes into the expected UTF-8 and that
 * is_valid_utf8 is strict. The helpers build UTF-16 bytes behind their byte-order mark and a
 * Latin-1 reader, and each table row pairs input bytes with the legacy reader it is read with.
 */
#include "run/config_encoding.h"

#include <gtest/gtest.h>

namespace {

// The text as UTF-16 code units in bytes, after the byte-order mark of that order.
std::string utf16(const std::u16string& text, bool big_endian)
{
    // The mark comes first, then each code unit as two bytes in the chosen order.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Stands in for a code page: Latin-1, where every byte is the character of that number.
std::optional<std::string> latin1(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // A byte of 0x80 or more becomes two bytes. For example, E1 becomes 0xC0|3 and
            // 0x80|0x21, which is C3 A1.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// This is an empty function, so invalid bytes pass through unchanged.
const legacy_text_reader no_code_page;

}  // namespace

TEST(ConfigEncoding, WhatWindowsEditorsSaveBecomesUtf8)
{
    const std::u16string text = u"[dir0]\r\npath = C:\\Dáta\\日本 😀\r\nlabel = x\r\n";
    const std::string utf8 = "[dir0]\r\npath = C:\\D\xC3\xA1ta\\\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\r\nlabel = x\r\n";
    struct {
        const char* name;
        std::string bytes;
        legacy_text_reader reader;
        std::string text;
    } cases[] = {
        {"UTF-16 LE (Notepad's Unicode)", utf16(text, false), no_code_page, utf8},
        {"UTF-16 BE", utf16(text, true), no_code_page, utf8},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + utf8, latin1, utf8},
        {"UTF-8 without mark", utf8, latin1, utf8},
        {"code page text", "path = C:\\D\xE1ta\r\n", latin1, "path = C:\\D\xC3\xA1ta\r\n"},
        {"code page text, no code page", "path = C:\\D\xE1ta\r\n", no_code_page,
         "path = C:\\D\xE1ta\r\n"},
        {"code page that cannot convert", "D\xE1ta", [](const std::string&) {
             return std::optional<std::string>();
         }, "D\xE1ta"},
        {"UTF-16 unpaired surrogates and odd last byte",
         utf16(u"a\xD800" "b\xDC00", false) + "c", no_code_page,
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"only a mark", "\xFF\xFE", no_code_page, ""},
        {"empty", "", latin1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(config_text_as_utf8(c.bytes, c.reader), c.text) << c.name;
}

TEST(ConfigEncoding, Utf8ValidityIsStrict)
{
    // EF BF BD is a real U+FFFD, and F4 8F BF BF is U+10FFFF, the highest valid value.
    for (const char* valid : {"", "plain", "\xC3\xA1", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(is_valid_utf8(valid)) << valid;
    // Latin-1, cut sequence, overlong, surrogate, past U+10FFFF.
    for (const char* invalid : {"D\xE1ta", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(is_valid_utf8(invalid)) << invalid;
}
