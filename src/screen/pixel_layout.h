// The truecolour pixel layout of the library's bitmaps on this platform.
#pragma once

// Selects the layout that the platform's window system draws from; called once during
// the library's start-up, before any bitmap exists.
void select_pixel_layout();
