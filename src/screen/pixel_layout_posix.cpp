// The pixel layout on POSIX systems: the library's own default suits X.
#include "screen/pixel_layout.h"

void select_pixel_layout()
{
}
