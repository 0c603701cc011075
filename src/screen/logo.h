// The header logo: a BMP file kept inside the program itself.
#pragma once

#include <cstddef>

struct BITMAP;

// The logo in the current colour depth and the screen's pixel layout; null when the
// program holds no logo or it is not a readable BMP file. The caller destroys it.
// On Windows it is a resource of the executable (which leaves the file's end free for a
// signature); elsewhere a datafile appended to the executable.
BITMAP* load_logo();

// A BMP file held in memory as a bitmap; null when it is not a readable BMP file.
BITMAP* load_bmp_from_memory(const void* data, std::size_t size);
