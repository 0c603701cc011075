// printf-style formatting with a byte cut, and UTF-8 <-> UTF-16 conversion.
#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// vsnprintf uses up a va_list, so the length is measured on a copy and args stays unread for the
// real write; a format error or an empty output gives an empty string.
std::string vformat_cut(std::size_t max_bytes, const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return cut_on_character(std::string(buffer.data(), static_cast<std::size_t>(needed)), max_bytes);
}

bool utf8_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// The length of the well-formed character at text[at]; 0 for malformed bytes, which
// decode_utf8 reads as U+FFFD just like a well-formed U+FFFD.
std::size_t character_length(const std::string& text, std::size_t at)
{
    std::size_t end = at;
    // decode_utf8 also returns U+FFFD for malformed bytes, so a U+FFFD result counts as
    // well-formed only when the bytes are its own three-byte encoding.
    const bool well_formed = decode_utf8(text, end) != replacement_character ||
                             text.compare(at, end - at, "\xEF\xBF\xBD") == 0;
    return well_formed ? end - at : 0;
}

}  // namespace

std::string cut_on_character(const std::string& text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return text;
    // Only a well-formed sequence is a character a cut could split: it starts at most
    // three bytes before the limit, on the nearest byte that is no continuation byte.
    // The bytes of a malformed sequence are cut where the limit falls.
    std::size_t start = max_bytes;
    // Backs over at most three continuation bytes. For "aé" (61 C3 A9) with max_bytes 2, start
    // moves from 2 to 1, the C3 lead.
    while (start > 0 && max_bytes - start < 3 && utf8_continuation_byte(text[start]))
        --start;
    // A non-continuation byte at the limit begins a new character, so the plain cut splits
    // nothing; continuation bytes with no lead in reach are malformed.
    if (start == max_bytes || utf8_continuation_byte(text[start]))
        return text.substr(0, max_bytes);
    // In the example, the character at 1 is two bytes long and ends at 3, past the limit, so the
    // result is "a".
    return text.substr(0, start + character_length(text, start) > max_bytes ? start : max_bytes);
}

std::string shorten_with_dots(const std::string& text, std::size_t max_characters)
{
    static const std::string dots = "...";
    std::size_t characters = 0;
    std::size_t keep_end = 0;  // where the kept start ends if the text has to be cut
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (utf8_continuation_byte(text[i]))
            continue;
        // keep_end becomes the byte where character number max_characters - 2 starts, so the kept
        // start holds max_characters - 3 whole characters: for "abcdef" and 5, keep_end is 2 and
        // the result is "ab...".
        if (characters == max_characters - dots.size())
            keep_end = i;
        if (++characters > max_characters)
            return text.substr(0, keep_end) + dots;
    }
    return text;
}

std::string format_cut(std::size_t max_bytes, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat_cut(max_bytes, format, args);
    va_end(args);
    return text;
}

std::vector<std::string> split_nonempty(const std::string& text, const std::string& separators)
{
    std::vector<std::string> pieces;
    // For "  a,,b " with separators " ," the pieces are "a" and "b".
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        std::size_t end = text.find_first_of(separators, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return pieces;
}

std::vector<std::string_view> text_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // find gives npos on a last line without a line feed; the min turns that into the text's
        // end, and the remove_prefix below then empties text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // "a\r\nb\n" gives "a" and "b", with no empty line after the final line feed, since the
        // loop stops once text is empty.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

namespace {

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool equals_ignoring_ascii_case(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

std::string ascii_lowercase(std::string text)
{
    for (char& c : text)
        c = ascii_lower(c);
    return text;
}

namespace {

// Callers here never pass a surrogate: decode_utf8 refuses them, and wide_to_utf8 replaces
// unpaired ones.
void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// A broken sequence is replaced by one U+FFFD per maximal prefix ("maximal subpart").
char32_t decode_utf8(std::string_view text, std::size_t& i)
{
    // The caller must keep i below text.size(); only the continuation bytes are checked against
    // the end.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    // low and high bound the second byte only: E0 and F0 raise low to refuse overlong forms, ED
    // lowers high to refuse surrogates, and F4 lowers it to stay at or below U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++i;
        return replacement_character;
    }
    ++i;
    for (int k = 1; k < length; ++k) {
        if (i >= text.size())
            return replacement_character;
        unsigned char next = byte(i);
        // The offending byte is not consumed, so it is read again as the next character: E2 82 41
        // gives U+FFFD, then 'A'.
        if (next < low || next > high)
            return replacement_character;
        low = 0x80;
        high = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
        ++i;
    }
    return value;
}

std::string well_formed_utf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        append_utf8(out, decode_utf8(text, i));
    return out;
}

std::optional<std::u16string> utf8_to_wide(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::u16string out;
    // Each character takes at least as many UTF-8 bytes as UTF-16 units, so this reserve is
    // enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = decode_utf8(text, i);
        if (c >= 0x10000) {
            c -= 0x10000;
            // U+1F600 minus 0x10000 is 0xF600, which splits into D83D and DE00.
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::optional<std::string> wide_to_utf8(const std::u16string& text)
{
    if (text.empty())
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate joins only a low one right after it; the pair consumes both units.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = replacement_character;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string with_thousands(std::uint64_t number)
{
    std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: 1000 gives
        // "1,000", and 999 gets none.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}
