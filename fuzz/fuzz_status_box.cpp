// Fuzz target: the entry line of a status box, with the label cut to its buffer and the
// path shortened to its longest tail that fits.
#include <allegro.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/text.h"
#include "screen/shown_path.h"
#include "screen/status_box.h"

namespace {

int width_of(const std::string& text)
{
    return text_length(font, text.c_str());
}

// The characters the window draws for a text, read by the library as it draws them.
std::u32string drawn_characters(const std::string& text)
{
    std::u32string characters;
    const char* at = text.c_str();
    while (int c = ugetxc(&at))
        characters += static_cast<char32_t>(c);
    return characters;
}

// The characters the program reads in a text.
std::u32string read_characters(const std::string& text)
{
    std::u32string characters;
    for (std::size_t at = 0; at < text.size();)
        characters += decode_utf8(text, at);
    return characters;
}

// Where the character before byte position at begins.
std::size_t previous_character(const std::string& text, std::size_t at)
{
    std::size_t start = at - 1;
    while (start > 0 && continuation_byte(text[start]))
        --start;
    return start;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_up_library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int screen_width = input.ConsumeIntegralInRange(0, 2000);
    // Paths and labels arrive as C strings (configuration values, system paths).
    const std::string path = as_c_string(input.ConsumeRandomLengthString(1024));
    const std::string label = as_c_string(input.ConsumeRemainingBytesAsString());

    const entry_line_layout layout = lay_out_entry_line(screen_width, path, label);

    // "Entry " + the label cut on a whole character + " ", within the 260-byte buffer.
    const std::string& entry = layout.entry_text;
    require(entry.size() <= 259, "the entry text fits its buffer");
    require(entry.compare(0, 6, "Entry ") == 0 && entry.back() == ' ', "Entry <label> ");
    require(drawn_characters(entry) == read_characters(entry),
            "the window draws the entry text as the characters the program reads");
    // Malformed parts of the label are shown as what the program reads, U+FFFD.
    const std::string readable_label = as_read(label);
    const std::string shown_label = entry.substr(6, entry.size() - 7);
    require(readable_label.compare(0, shown_label.size(), shown_label) == 0,
            "the label's beginning is shown");
    require(shown_label.size() == whole_character_cut(readable_label, 252),
            "the label is cut at 252 bytes, or before the character the limit splits");

    const std::string shown = as_read(shown_path(path));
    const int room = screen_width - (width_of(entry) + width_of("...")) - 26;
    if (layout.tail.empty()) {
        require(!layout.cut, "nothing shown, nothing cut");
        require(shown.empty() || width_of(shown.substr(previous_character(shown, shown.size()))) >= room,
                "a path is left out only when not even its last character fits");
        return 0;
    }
    const std::string& tail = layout.tail;
    require(drawn_characters(tail) == read_characters(tail),
            "the window draws the tail as the characters the program reads");
    require(tail.size() <= shown.size() &&
                shown.compare(shown.size() - tail.size(), tail.size(), tail) == 0,
            "the tail is the end of the shown path");
    require(!continuation_byte(tail[0]), "the tail starts on a whole character");
    require(layout.cut == (tail.size() < shown.size()), "cut exactly when part is left out");
    const int tail_width = width_of(tail);
    require(tail_width < room, "the tail fits the room");
    require(layout.tail_x + tail_width == screen_width - 13, "the tail ends 13 pixels from the edge");
    if (layout.cut) {
        require(layout.dots_x == layout.tail_x - width_of("..."), "the dots stand right before the tail");
        const std::size_t longer = previous_character(shown, shown.size() - tail.size());
        require(width_of(shown.substr(longer)) >= room, "the tail is the longest that fits");
    }
    require(layout.tail_x - width_of("...") > 13 + width_of(entry),
            "the right-hand text never touches the entry text");
    return 0;
}
