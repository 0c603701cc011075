#include "screen/logo.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(Logo, BmpFileReadFromMemory)
{
    std::ifstream in(LOGO_BMP, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    set_color_depth(32);
    BITMAP* logo = load_bmp_from_memory(bytes.data(), bytes.size());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->w, 191);
    EXPECT_EQ(logo->h, 80);
    // The white background in the corner, whatever the pixel layout.
    int corner = getpixel(logo, 0, 0);
    EXPECT_EQ(getr32(corner), 255);
    EXPECT_EQ(getg32(corner), 255);
    EXPECT_EQ(getb32(corner), 255);
    destroy_bitmap(logo);

    // Not a BMP file at all: no bitmap.
    EXPECT_EQ(load_bmp_from_memory("MZ not a picture", 16), nullptr);
    // Cut short, the library reads what is missing as zeros; nothing past the end is read
    // (which the sanitizer build would report).
    for (std::size_t size : {std::size_t(2), std::size_t(54), bytes.size() / 2})
        if (BITMAP* cut = load_bmp_from_memory(bytes.data(), size))
            destroy_bitmap(cut);
    EXPECT_EQ(load_bmp_from_memory(nullptr, 0), nullptr);
}
