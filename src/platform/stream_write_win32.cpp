// Standard streams on Windows: wide text for a console, UTF-8 for a file or a pipe.
#include "platform/stream_write_win32.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

bool write_stream_text(void* handle, const std::string& text)
{
    DWORD console_mode = 0;
    // Only a console handle has a console mode; a file or a pipe fails this call and takes the
    // byte path below.
    if (GetConsoleMode(handle, &console_mode)) {
        std::wstring wide = to_wide(text);
        std::size_t written = 0;
        while (written < wide.size()) {
            DWORD n = 0;
            // WriteConsoleW may take only part of the text and counts wide units, so written
            // indexes wide; a zero count ends the loop as a failure.
            if (!WriteConsoleW(handle, wide.data() + written,
                               static_cast<DWORD>(wide.size() - written), &n, nullptr) ||
                n == 0)
                return false;
            written += n;
        }
        return true;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        DWORD n = 0;
        // A pipe may also take fewer bytes than asked; the loop resumes at written.
        if (!WriteFile(handle, text.data() + written, static_cast<DWORD>(text.size() - written),
                       &n, nullptr) ||
            n == 0)
            return false;
        written += n;
    }
    return true;
}
