// Reads windows back from an X server for the end-to-end tests: finds a window by its
// title, its size and pixels, watches for windows being shown and sends the close
// request a window manager sends for the close button.
#pragma once

#include <climits>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

struct pixel {
    int red = 0, green = 0, blue = 0;
    bool operator==(const pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const pixel& p)
{
    return out << "(" << p.red << ", " << p.green << ", " << p.blue << ")";
}

// The contents of a window, row by row, as 8-bit red, green and blue.
struct window_image {
    int width = 0;
    int height = 0;
    std::vector<pixel> pixels;
    // The pixel at (x, y); outside the image, a pixel of -1s.
    pixel at(int x, int y) const;
};

// The x-extent of the pixels of one colour in rows [y0, y1); min_x > max_x when none.
struct ink_extent {
    int min_x = INT_MAX;
    int max_x = -1;
    bool empty() const { return max_x < 0; }
};

// Where the image has pixels of the colour in rows [y0, y1), from column x0 on.
ink_extent ink(const window_image& image, int y0, int y1, const pixel& colour, int x0 = 0);

struct x_window {
    unsigned long id = 0;
    int width = 0;
    int height = 0;
};

// A client connection to one X server; X errors are recorded, never fatal.
struct x_probe {
    explicit x_probe(const std::string& display_name);
    ~x_probe();
    x_probe(const x_probe&) = delete;
    x_probe& operator=(const x_probe&) = delete;

    // The first viewable window with this exact title, searched from the root down.
    std::optional<x_window> find_window(const std::string& title);

    // Every viewable window with this exact title, in the order of that search.
    std::vector<x_window> find_windows(const std::string& title);

    // The window's contents; an empty image when it cannot be read.
    window_image capture(unsigned long window);

    // Sends WM_DELETE_WINDOW, as a window manager does when its close button is pressed.
    void request_close(unsigned long window);

    // From this call on, counts windows shown (mapped) anywhere on the screen.
    void watch_for_shown_windows();
    // Windows shown since watch_for_shown_windows.
    int shown_windows();

    void* display = nullptr;  // the Xlib Display
    int shown = 0;
};

// Polls the condition every 50 ms until it holds or the time-out passes; the result of
// the last poll. The time-out only bounds how long a broken run may hang a test.
bool wait_for(const std::function<bool()>& condition, int timeout_seconds = 30);
