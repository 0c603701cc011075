// Fuzz target: the application log's message cut and line format.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/app_log.h"
#include "platform/text.h"

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const utc_time when = consume_utc_time(input);
    // Messages longer than the cut come from repeating the input.
    const int repeats = input.ConsumeIntegralInRange(1, 8);
    std::string piece = input.ConsumeRemainingBytesAsString();
    std::string message;
    for (int i = 0; i < repeats; ++i)
        message += piece;

    // A message reaches the log through printf-style formatting, cut at 4095 bytes, or
    // before a character the limit would split.
    std::string cut = format_cut(max_message_bytes, "%s", message.c_str());
    const std::string whole = as_c_string(message);
    require(cut == whole.substr(0, whole_character_cut(whole, max_message_bytes)),
            "the message is its longest start of at most 4095 bytes that splits no character");

    std::string stripped = cut;
    while (!stripped.empty() && (stripped.back() == '\n' || stripped.back() == '\r'))
        stripped.pop_back();
    const std::string line = format_log_line(when, cut);
    constexpr std::size_t stamp_size = 22;  // "YYYY-MM-DD hh:mm:ss - "
    require(line.size() == stamp_size + stripped.size() + 1, "stamp, message and one line feed");
    require(line.compare(stamp_size, stripped.size(), stripped) == 0,
            "the message follows the stamp without its trailing line breaks");
    require(line.back() == '\n', "the line ends in a line feed");
    require(line.compare(19, 3, " - ") == 0, "the stamp ends in blank, hyphen, blank");
    for (std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        require(is_digit(line[at]), "the stamp's fields are digits");
    return 0;
}
