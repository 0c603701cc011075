// The logo on POSIX systems: the datafile appended to the executable.
#include "screen/logo.h"

#include <allegro.h>

BITMAP* load_logo()
{
    // "#" names the datafile at the end of the running executable.
    return load_bmp("#logo", nullptr);
}
