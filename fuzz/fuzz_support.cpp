// Helpers of the fuzz targets.
#include "fuzz_support.h"

#include <allegro.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/text.h"

// A broken property is printed and the process aborts, which the fuzzer reports as a crash kept
// with its input.
void require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

const std::string& scratch_directory()
{
    // The static local is made once, on the first call, so every target in a process shares one
    // directory; an unset or empty TMPDIR falls back to "/tmp".
    static const std::string path = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/quorvel-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // mkdtemp replaces the XXXXXX in place, so it needs a writable, zero-terminated buffer;
        // failure throws.
        if (mkdtemp(buffer.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch directory");
        return std::string(buffer.data());
    }();
    return path;
}

void write_file(const std::string& path, const std::string& bytes)
{
    // Truncation replaces the whole file on each call, and binary mode writes zero bytes and line
    // ends as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void set_up_library()
{
    // UTF-8 is chosen as the text format before the library is installed, with no system driver.
    set_uformat(U_UTF8);
    install_allegro(SYSTEM_NONE, &errno, atexit);
}

std::string as_c_string(const std::string& bytes)
{
    // Stops at the first zero byte, so "ab\0cd" becomes "ab".
    return std::string(bytes.c_str());
}

bool continuation_byte(char c)
{
    // Continuation bytes are 0x80 to 0xBF, whose top two bits are 10.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Returns the length of the well-formed UTF-8 sequence starting at at, or 0: leads C0, C1 and
// above F4 are refused, E0 and F0 need a higher second byte against overlong forms, ED excludes
// surrogates and F4 stays within U+10FFFF.
std::size_t well_formed_length(const std::string& text, std::size_t at)
{
    // A byte past the end is in no range.
    const auto byte = [&](std::size_t k) {
        // 0x100 lies in no range, so a sequence truncated by the end of the text gives 0.
        return k < text.size() ? static_cast<unsigned>(static_cast<unsigned char>(text[k])) : 0x100u;
    };
    const auto within = [&](std::size_t k, unsigned low, unsigned high) {
        return byte(k) >= low && byte(k) <= high;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return within(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return within(at + 1, low, high) && within(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return within(at + 1, low, high) && within(at + 2, 0x80, 0xBF) &&
                       within(at + 3, 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

// For "aé" (61 C3 A9) with a limit of 2, "a" takes one byte, then the two-byte é would end at 3,
// so the cut is 1; a malformed byte counts as a one-byte character.
std::size_t whole_character_cut(const std::string& text, std::size_t max_bytes)
{
    // A text within the limit is kept whole, malformed or not.
    if (text.size() <= max_bytes)
        return text.size();
    std::size_t at = 0;
    while (at < max_bytes) {
        const std::size_t length = std::max<std::size_t>(well_formed_length(text, at), 1);
        if (at + length > max_bytes)
            return at;
        at += length;
    }
    return max_bytes;
}

std::string as_read(const std::string& text)
{
    std::optional<std::u16string> wide = utf8_to_wide(text);
    // A round trip through UTF-16; either conversion failing gives an empty string.
    return wide ? wide_to_utf8(*wide).value_or("") : std::string();
}

utc_time consume_utc_time(FuzzedDataProvider& input)
{
    utc_time when;
    when.year = input.ConsumeIntegralInRange(1970, 9999);
    when.month = input.ConsumeIntegralInRange(1, 12);
    when.day = input.ConsumeIntegralInRange(1, 31);
    when.hour = input.ConsumeIntegralInRange(0, 23);
    when.minute = input.ConsumeIntegralInRange(0, 59);
    // Seconds reach 60 for a leap second, and any month may get day 31.
    when.second = input.ConsumeIntegralInRange(0, 60);
    return when;
}

std::string swap_ascii_case(std::string text)
{
    // Only ASCII letters swap; other bytes, UTF-8 sequences included, stay as they are.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::vector<std::string> nonempty_pieces(const std::string& text, const std::string& separators)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        // Runs of separators give no empty pieces, so "/a//b/" with "/" gives {"a","b"}, and an
        // empty text gives none.
        if (separators.find(c) == std::string::npos) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}
