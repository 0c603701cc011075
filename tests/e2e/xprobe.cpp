// The X probe of the end-to-end tests, on Xlib.
#include "xprobe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Display is kept as void* in xprobe.h, so that header does not need Xlib. Every method converts
// it back here.
Display* as_display(void* display)
{
    return static_cast<Display*>(display);
}

// A window that goes away between two requests is normal here, not a reason to end the
// test program as Xlib's default handler would.
int ignore_x_error(Display*, XErrorEvent*)
{
    // Returning 0 lets Xlib carry on. The failed call then returns 0, which search and capture
    // test for.
    return 0;
}

// Adds the viewable windows with the title, from this window down; stops after the first
// when only one is wanted.
void search(Display* display, Window window, const std::string& title, bool first_only,
            std::vector<x_window>& found)
{
    // Depth first: each window is checked before its children. IsViewable needs the window and all
    // its ancestors mapped.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        // XFetchName reads the window's WM_NAME. A window without one is skipped but still
        // searched below.
        if (XFetchName(display, window, &name) && name != nullptr) {
            bool same = title == name;
            // The name is freed before the comparison result is used, so nothing holds it
            // afterwards.
            XFree(name);
            if (same) {
                found.push_back(x_window{window, attributes.width, attributes.height});
                if (first_only)
                    return;
            }
        }
    }
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    // With first_only, the loop stops as soon as any deeper call has found a window.
    for (unsigned i = 0; i < count && !(first_only && !found.empty()); ++i)
        search(display, children[i], title, first_only, found);
    if (children != nullptr)
        XFree(children);
}

// Scales a channel taken out with its mask to 8 bits.
int channel(unsigned long value, unsigned long mask)
{
    // A zero mask gives 0. Otherwise the field is shifted down and scaled by 255 / its maximum.
    // With a 16-bit red mask 0xF800 the shift is 11 and the maximum 31, so 31 gives 255 and 16
    // gives 131. A 24-bit mask 0xFF0000 gives values back unchanged.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    unsigned long max = mask >> shift;
    return static_cast<int>(((value & mask) >> shift) * 255 / max);
}

}  // namespace

// Scans rows y0 to y1 - 1 from column x0. Rows outside the image read as -1s and never match a
// colour.
ink_extent ink(const window_image& image, int y0, int y1, const pixel& colour, int x0)
{
    ink_extent e;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < image.width; ++x)
            if (image.at(x, y) == colour) {
                e.min_x = std::min(e.min_x, x);
                e.max_x = std::max(e.max_x, x);
            }
    return e;
}

pixel window_image::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {-1, -1, -1};
    return pixels[static_cast<std::size_t>(y) * width + x];
}

// The handler is installed before the display is opened and applies to the whole process. An
// unreachable display throws.
x_probe::x_probe(const std::string& display_name)
{
    XSetErrorHandler(ignore_x_error);
    display = XOpenDisplay(display_name.c_str());
    if (display == nullptr)
        throw std::runtime_error("cannot open X display " + display_name);
}

x_probe::~x_probe()
{
    XCloseDisplay(as_display(display));
}

std::optional<x_window> x_probe::find_window(const std::string& title)
{
    Display* d = as_display(display);
    // XSync flushes this connection and waits until the server has handled its earlier requests.
    XSync(d, False);
    std::vector<x_window> found;
    search(d, DefaultRootWindow(d), title, true, found);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::vector<x_window> x_probe::find_windows(const std::string& title)
{
    Display* d = as_display(display);
    XSync(d, False);
    std::vector<x_window> found;
    search(d, DefaultRootWindow(d), title, false, found);
    return found;
}

// Reads the whole window as a ZPixmap. Each pixel is split with the image's own colour masks, so
// 16- and 24-bit displays give the same 8-bit values.
window_image x_probe::capture(unsigned long window)
{
    Display* d = as_display(display);
    window_image image;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes))
        return image;
    XImage* x_image = XGetImage(d, window, 0, 0, attributes.width, attributes.height, AllPlanes,
                                ZPixmap);
    if (x_image == nullptr)
        return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            unsigned long value = XGetPixel(x_image, x, y);
            image.pixels.push_back({channel(value, x_image->red_mask),
                                    channel(value, x_image->green_mask),
                                    channel(value, x_image->blue_mask)});
        }
    XDestroyImage(x_image);
    return image;
}

void x_probe::request_close(unsigned long window)
{
    Display* d = as_display(display);
    // A ClientMessage of type WM_PROTOCOLS carrying the WM_DELETE_WINDOW atom, which is the form
    // of a window manager's close request.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window. XFlush
    // sends it without waiting for a reply.
    XSendEvent(d, window, False, NoEventMask, &event);
    XFlush(d);
}

void x_probe::watch_for_shown_windows()
{
    Display* d = as_display(display);
    // SubstructureNotify on the root reports a MapNotify for each child of the root that is
    // mapped. XSync makes the selection take effect before the caller starts a program.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    shown = 0;
}

int x_probe::shown_windows()
{
    Display* d = as_display(display);
    XSync(d, False);
    // Drains every queued event, counts the MapNotify ones and drops the rest; the count adds up
    // across calls.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == MapNotify)
            ++shown;
    }
    return shown;
}

bool wait_for(const std::function<bool()>& condition, int timeout_seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (!condition()) {
        // After the deadline the condition is polled once more, so a late success still counts.
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
