// The status window: its colour depth, the logo kept in the program, the mode and
// the header painted once at the top.
#include <allegro.h>

#include "product.h"
#include "screen/logo.h"
#include "screen/screen.h"

namespace {

// The maker's lines of the header.
constexpr const char* maker_copyright = "Copyright (c) 2026 The Quorvel developers";
constexpr const char* maker_web_address = "https://quorvel.example.org/";
constexpr const char* maker_email = "quorvel@example.org";

// Paints the whole header; the caller holds the screen lock.
void paint_header(BITMAP* logo)
{
    const int text_x = logo->w + 25;
    clear_to_color(screen, makecol(255, 255, 255));
    blit(logo, screen, 0, 0, 10, 10, logo->w, logo->h);
    textprintf_ex(screen, font, text_x, 10, 0, -1, "%s", product_name);
    textprintf_ex(screen, font, text_x, 20, 0, -1, "version %s %s (%s-%s-%s)", product_version,
                  product_stage, product_year, product_month, product_day);
    // The maker lines go through "%s" so that a "%" in them can never be read as a format.
    textprintf_ex(screen, font, text_x, 40, 0, -1, "%s", maker_copyright);
    textprintf_ex(screen, font, text_x, 50, 0, -1, "%s", maker_web_address);
    textprintf_ex(screen, font, text_x, 60, 0, -1, "%s", maker_email);
    hline(screen, 10, logo->h + 25, SCREEN_W - 10, makecol(32, 32, 32));
}

}  // namespace

screen_opening open_screen(int width, int height)
{
    // Without a window system (no X display reachable when the library started) no mode
    // can ever be set, and the library cannot even locate the executable that holds the
    // logo: say what is really missing.
    if (system_driver == nullptr || system_driver->id == SYSTEM_NONE)
        return {screen_failure::no_gfx_mode};

    int depth = desktop_color_depth();
    if (depth == 0)
        depth = 32;  // the library cannot tell
    if (depth <= 15)
        return {screen_failure::no_gfx_mode};
    set_color_depth(depth);

    // Checked before any window exists, so a damaged binary never flashes one up.
    BITMAP* logo = load_logo();
    if (logo == nullptr)
        return {screen_failure::broken_datafile};

    set_window_title(product_name);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) != 0 &&
        set_gfx_mode(GFX_SAFE, width, height, 0, 0) != 0) {
        destroy_bitmap(logo);
        return {screen_failure::no_gfx_mode};
    }
    set_display_switch_mode(SWITCH_BACKGROUND);

    // The mode fixes the screen's pixel layout (on X the server's red-green-blue order),
    // and a bitmap made before keeps the library's default order, which would swap red
    // and blue in the logo. Windows avoids it by choosing the layout first; here the logo
    // is read again in the screen's layout.
    destroy_bitmap(logo);
    logo = load_logo();
    if (logo == nullptr)
        return {screen_failure::broken_datafile};

    acquire_screen();
    paint_header(logo);
    const int first_line_y = logo->h + 40;
    destroy_bitmap(logo);
    release_screen();
    return {std::nullopt, first_line_y};
}

int prompt_line_y()
{
    return SCREEN_H - 20;
}
