// Standard output on Windows: a window program started from a console has none of its
// own, so it takes the console of the program that started it.
#include "platform/standard_output.h"

#include <windows.h>

#include "platform/stream_write_win32.h"

namespace {

bool has_handle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void use_parent_console()
{
    const DWORD streams[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE given[2] = {};
    bool all_given = true;
    for (int i = 0; i < 2; ++i) {
        if (has_handle(streams[i]))
            given[i] = GetStdHandle(streams[i]);
        else
            all_given = false;
    }
    // Streams the starter gave (a file, a pipe, its console) are where it wants the text.
    if (all_given || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    for (int i = 0; i < 2; ++i) {
        if (given[i] != nullptr) {
            SetStdHandle(streams[i], given[i]);
            continue;
        }
        if (has_handle(streams[i]))
            continue;
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     0, nullptr);
        if (console != INVALID_HANDLE_VALUE)
            SetStdHandle(streams[i], console);
    }
}

bool standard_output_open()
{
    return has_handle(STD_OUTPUT_HANDLE);
}

bool standard_output_is_terminal()
{
    DWORD console_mode = 0;
    return has_handle(STD_OUTPUT_HANDLE) &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &console_mode) != 0;
}

bool write_standard_output(const std::string& text)
{
    if (!has_handle(STD_OUTPUT_HANDLE))
        return false;
    // A console gets wide text, a file or a pipe UTF-8.
    return write_stream_text(GetStdHandle(STD_OUTPUT_HANDLE), text);
}
