// Standard error on Windows: a window program usually has none; when it has one (a
// console, a file or a pipe its starter gave it), a write that a reader holds up is
// given up after a second. A console gets wide text, a file or pipe UTF-8.
#include "platform/standard_error.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace {

// How long one write may wait for a reader before standard error is given up.
constexpr DWORD reader_patience_ms = 1000;

bool given_up = false;

// Owned by the write's thread as long as it may still run.
struct pending_write {
    HANDLE target;
    std::string text;
    volatile bool done = false;
};

// A console shows wide text in any script; the bytes of UTF-8 would be read in its code
// page (437 or 850), garbling every character beyond ASCII.
bool write_to_console(HANDLE console, const std::string& text)
{
    std::wstring wide = to_wide(text);
    std::size_t written = 0;
    while (written < wide.size()) {
        DWORD n = 0;
        if (!WriteConsoleW(console, wide.data() + written,
                           static_cast<DWORD>(wide.size() - written), &n, nullptr) ||
            n == 0)
            return false;
        written += n;
    }
    return true;
}

DWORD WINAPI write_all(void* argument)
{
    auto* write = static_cast<pending_write*>(argument);
    DWORD console_mode = 0;
    if (GetConsoleMode(write->target, &console_mode)) {
        if (!write_to_console(write->target, write->text))
            return 1;
        write->done = true;
        return 0;
    }
    // A file or a pipe gets UTF-8, which every reader of it can take.
    std::size_t written = 0;
    while (written < write->text.size()) {
        DWORD n = 0;
        if (!WriteFile(write->target, write->text.data() + written,
                       static_cast<DWORD>(write->text.size() - written), &n, nullptr) ||
            n == 0)
            return 1;
        written += n;
    }
    write->done = true;
    return 0;
}

}  // namespace

void keep_standard_streams_open()
{
    // Windows hands out no standard handle numbers to the files a process opens later:
    // nothing can take standard error's place.
}

bool write_standard_error(const std::string& text)
{
    if (given_up)
        return false;
    HANDLE target = GetStdHandle(STD_ERROR_HANDLE);
    if (target == nullptr || target == INVALID_HANDLE_VALUE) {
        given_up = true;
        return false;
    }
    // Written on a thread of its own, so that a pipe whose reader has stopped reading
    // holds up the run for a second at most.
    auto* write = new pending_write{target, text};
    HANDLE writer = CreateThread(nullptr, 0, write_all, write, 0, nullptr);
    if (writer == nullptr) {
        delete write;
        given_up = true;
        return false;
    }
    bool finished = WaitForSingleObject(writer, reader_patience_ms) == WAIT_OBJECT_0;
    if (!finished) {
        CancelSynchronousIo(writer);
        finished = WaitForSingleObject(writer, 100) == WAIT_OBJECT_0;
    }
    CloseHandle(writer);
    bool done = finished && write->done;
    // A thread still stuck in the write keeps its block; it is never touched again.
    if (finished)
        delete write;
    if (!done)
        given_up = true;
    return done;
}
