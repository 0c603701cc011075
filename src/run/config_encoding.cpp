// Turning the saved bytes of a configuration file into UTF-8 text.
#include "run/config_encoding.h"

#include "platform/code_page.h"
#include "platform/text.h"

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Writes c as one to four bytes, chosen by its range. For example, U+00E1 becomes 0xC0|3 and
// 0x80|0x21, which is C3 A1. The callers here never pass a value above U+10FFFF.
void append_utf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16 after its byte-order mark, as UTF-8.
std::string utf16_to_utf8(const std::string& bytes, bool big_endian)
{
    // Joins the two bytes at i into one code unit in the chosen byte order, so the caller must
    // make sure that i + 1 is in range.
    auto unit_at = [&](std::size_t i) {
        unsigned first = static_cast<unsigned char>(bytes[i]);
        unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
    };
    std::string out;
    out.reserve(bytes.size());
    // Starts at 2 to skip the byte-order mark that the caller has already matched.
    std::size_t i = 2;
    while (i + 1 < bytes.size()) {
        char16_t unit = unit_at(i);
        i += 2;
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate in the last unit has no partner and reads as 0, which gives U+FFFD.
            // A following unit that is not a low surrogate is left unread, so the loop reads it as
            // its own character.
            char16_t low = i + 1 < bytes.size() ? unit_at(i) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = replacement_character;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            c = replacement_character;
        }
        append_utf8(c, out);
    }
    // An odd last byte, which cannot form a whole code unit, adds one U+FFFD.
    if (i < bytes.size())
        append_utf8(replacement_character, out);
    return out;
}

bool starts_with(const std::string& bytes, const char* mark, std::size_t size)
{
    return bytes.size() >= size && bytes.compare(0, size, mark, size) == 0;
}

}  // namespace

bool is_valid_utf8(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        // The loop relies on decode_utf8 moving i past what it read.
        char32_t c = decode_utf8(bytes, i);
        // The decoder reads a malformed sequence as U+FFFD; a real one is EF BF BD.
        if (c == replacement_character && bytes.compare(start, i - start, "\xEF\xBF\xBD") != 0)
            return false;
    }
    return true;
}

std::string config_text_as_utf8(const std::string& bytes, const legacy_text_reader& legacy_reader)
{
    // The byte-order marks are checked before UTF-8 validity, so marked text is converted or
    // trimmed and never passed to the legacy reader.
    if (starts_with(bytes, "\xFF\xFE", 2))
        return utf16_to_utf8(bytes, false);
    if (starts_with(bytes, "\xFE\xFF", 2))
        return utf16_to_utf8(bytes, true);
    if (starts_with(bytes, "\xEF\xBB\xBF", 3))
        return bytes.substr(3);
    // Valid UTF-8 and text with an empty reader both come back unchanged.
    if (is_valid_utf8(bytes) || !legacy_reader)
        return bytes;
    // If the reader gives no value, the bytes stay as they are.
    return legacy_reader(bytes).value_or(bytes);
}

std::string config_text_as_utf8(const std::string& bytes)
{
    return config_text_as_utf8(bytes, ansi_code_page_to_utf8);
}
