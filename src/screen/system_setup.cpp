// The library's start-up in its fixed order.
#include <allegro.h>

#include "platform/special_folders.h"
#include "screen/pixel_layout.h"
#include "screen/screen.h"

void initialise_system(void (*close_button_handler)())
{
    // UTF-8 first, so drawing, file names and the configuration reader all agree on it.
    set_uformat(U_UTF8);
    if (allegro_init() != 0) {
        // No desktop to talk to: keep the library's file, text and configuration services
        // so that start-up runs and reports the missing window in the usual way. The
        // keyboard and timer drivers of this fallback would crash the process.
        install_allegro(SYSTEM_NONE, &errno, atexit);
    } else {
        install_keyboard();
        install_timer();
    }
    select_pixel_layout();
    fill_folder_table();
    set_close_button_callback(close_button_handler);
}
