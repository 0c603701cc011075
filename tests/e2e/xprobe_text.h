// Reads back the words the program drew in the library's built-in 8x8 font, so that the
// end-to-end tests check what a user reads rather than where ink is.
#pragma once

#include <climits>
#include <string>

#include "xprobe.h"

// The colour of the program's texts (colour 0 of the screen).
const pixel text_black{0, 0, 0};

// The glyph under a cell that matches no character of the font reads as this (U+FFFD).
inline const std::string unreadable_glyph = "\xEF\xBF\xBD";

// The text drawn in the colour with its top-left corner at (x, y): one character per
// 8 columns, read until the rest of the 8 rows, up to column x_end, holds no ink of the
// colour. Blanks at the end are dropped; ink of other colours is ignored, so a text can
// be read over a box or beside a text of another colour. Characters come back as UTF-8.
std::string read_text_at(const window_image& image, int x, int y, const pixel& colour,
                         int x_end = INT_MAX);

// The text drawn in the colour in the 8 rows from y, between columns x0 and x_end,
// wherever it starts (centred or right-aligned text): the cell grid is found from the
// first ink. Empty when there is no ink of the colour.
std::string read_text(const window_image& image, int y, const pixel& colour, int x0 = 0,
                      int x_end = INT_MAX);
