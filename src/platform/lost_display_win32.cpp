// A Windows desktop cannot go away under a program: a session that ends closes its
// windows, which the close button's handler already turns into a stop.
#include "platform/lost_display.h"

void route_lost_display_to(void (*)())
{
}
