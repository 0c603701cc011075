// Fuzz target: the UTF-8 <-> UTF-16 conversions and the ASCII letter-case comparison of
// the command-line flags.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/text.h"

namespace {

// A U+FFFD in the UTF-16 text is the only sign the checks accept that a conversion changed its
// input.
bool holds_replacement(const std::u16string& text)
{
    return text.find(u'\uFFFD') != std::u16string::npos;
}

void check_utf8_input(const std::string& text)
{
    std::optional<std::u16string> wide = utf8_to_wide(text);
    require(wide.has_value() == !text.empty(), "only an empty text converts to nothing");
    if (!wide)
        return;
    require(!wide->empty(), "a converted text is never empty");
    // A UTF-8 character of one to three bytes becomes one unit, one of four bytes a surrogate pair
    // of two, and a malformed part one unit, so units never outnumber bytes.
    require(wide->size() <= text.size(), "no more UTF-16 units than input bytes");
    std::optional<std::string> back = wide_to_utf8(*wide);
    require(back.has_value(), "the UTF-16 form converts back");
    // Only malformed input changes, and it leaves a replacement character behind.
    require(*back == text || holds_replacement(*wide), "valid UTF-8 survives the round trip");
    // What comes back is valid UTF-8: converting it again changes nothing.
    require(utf8_to_wide(*back) == wide, "the round trip's result is a fixed point");
}

void check_utf16_input(const std::u16string& text)
{
    std::optional<std::string> narrow = wide_to_utf8(text);
    require(narrow.has_value() == !text.empty(), "only an empty text converts to nothing");
    if (!narrow)
        return;
    // A unit of a character below U+10000 takes at most three bytes, and a surrogate pair takes
    // four for its two units, hence three per unit.
    require(narrow->size() <= 3 * text.size(), "at most three bytes per UTF-16 unit");
    std::optional<std::u16string> back = utf8_to_wide(*narrow);
    require(back.has_value(), "the UTF-8 form converts back");
    require(*back == text || holds_replacement(*back), "paired UTF-16 survives the round trip");
    require(wide_to_utf8(*back) == narrow, "the round trip's result is a fixed point");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check_utf8_input(bytes);

    std::u16string units;
    // Each pair of bytes forms one unit, low byte first, so the fuzzer also reaches unpaired
    // surrogates; an odd last byte is left out. Bytes 0x41 0x00 give u'A'.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    check_utf16_input(units);

    require(equals_ignoring_ascii_case(bytes, swap_ascii_case(bytes)),
            "a text equals itself in swapped ASCII case");
    // The added byte alone makes the lengths differ, so the comparison must not stop at the end of
    // the shorter text.
    require(!equals_ignoring_ascii_case(bytes, bytes + "x"), "a longer text is never equal");
    return 0;
}
