// The glyph reader of the end-to-end tests: every glyph of the library's own font is
// drawn once into a memory bitmap, and cells of a captured window are matched against
// those patterns exactly.
#include "xprobe_text.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

constexpr int cell = 8;

// The ink pattern of one 8x8 cell, row by row, one bit per pixel.
using pattern = std::uint64_t;

std::string utf8_of(int code_point)
{
    char buffer[8] = {};
    usetc(buffer, code_point);
    return buffer;
}

// Every character of the library's font by its ink pattern. Where two characters look
// alike (a Latin and a Cyrillic capital A, say) the lower code point wins, so plain
// ASCII text reads as ASCII.
const std::map<pattern, std::string>& glyphs()
{
    static std::map<pattern, std::string> table;
    static std::once_flag made;
    std::call_once(made, [] {
        // No window system is needed to draw into memory.
        set_uformat(U_UTF8);
        if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
            throw std::runtime_error("the font library did not start");
        BITMAP* bitmap = create_bitmap_ex(8, cell, cell);
        if (bitmap == nullptr)
            throw std::runtime_error("no memory bitmap for the glyphs");
        for (int range = 0; range < get_font_ranges(font); ++range) {
            for (int c = get_font_range_begin(font, range); c <= get_font_range_end(font, range);
                 ++c) {
                clear_to_color(bitmap, 0);
                textout_ex(bitmap, font, utf8_of(c).c_str(), 0, 0, 1, 0);
                pattern bits = 0;
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x)
                        if (getpixel(bitmap, x, y) != 0)
                            bits |= pattern{1} << (y * cell + x);
                table.emplace(bits, utf8_of(c));
            }
        }
        destroy_bitmap(bitmap);
    });
    return table;
}

pattern pattern_at(const window_image& image, int x, int y, const pixel& colour, int x_end)
{
    pattern bits = 0;
    for (int row = 0; row < cell; ++row)
        for (int column = 0; column < cell; ++column)
            if (x + column < x_end && image.at(x + column, y + row) == colour)
                bits |= pattern{1} << (row * cell + column);
    return bits;
}

bool ink_from(const window_image& image, int x, int y, const pixel& colour, int x_end)
{
    return !ink(image, y, y + cell, colour, std::max(x, 0)).empty() &&
           ink(image, y, y + cell, colour, std::max(x, 0)).min_x < x_end;
}

// Reads cells from x; unreadable counts the cells no glyph matched.
std::string read_cells(const window_image& image, int x, int y, const pixel& colour, int x_end,
                       int& unreadable)
{
    const auto& table = glyphs();
    x_end = std::min(x_end, image.width);
    std::string text;
    unreadable = 0;
    for (; x < x_end && ink_from(image, x, y, colour, x_end); x += cell) {
        auto found = table.find(pattern_at(image, x, y, colour, x_end));
        if (found == table.end()) {
            text += unreadable_glyph;
            ++unreadable;
        } else {
            text += found->second;
        }
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

std::string read_text_at(const window_image& image, int x, int y, const pixel& colour, int x_end)
{
    int unreadable = 0;
    return read_cells(image, x, y, colour, x_end, unreadable);
}

std::string read_text(const window_image& image, int y, const pixel& colour, int x0, int x_end)
{
    ink_extent extent = ink(image, y, y + cell, colour, std::max(x0, 0));
    if (extent.empty() || extent.min_x >= x_end)
        return std::string();
    // The first ink lies in the first cell, in one of its 8 columns: the grid that reads
    // every cell as a glyph is the text's own. A blank first column is the usual case.
    std::string best;
    int fewest = INT_MAX;
    for (int offset : {1, 0, 2, 3, 4, 5, 6, 7}) {
        int start = extent.min_x - offset;
        if (start < x0)
            continue;
        int unreadable = 0;
        std::string text = read_cells(image, start, y, colour, x_end, unreadable);
        if (unreadable < fewest) {
            best = text;
            fewest = unreadable;
        }
        if (unreadable == 0)
            break;
    }
    return best;
}
