// The pixel layout on Windows: the GDI's order of red, green and blue.
#include "screen/pixel_layout.h"

#include <allegro.h>
#include <winalleg.h>

void select_pixel_layout()
{
    set_gdi_color_format();
}
