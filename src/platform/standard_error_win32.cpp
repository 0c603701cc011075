// Standard error on Windows: a window program usually has none; when it has one (a
// console, a file or a pipe its starter gave it), a write that a reader holds up is
// given up after a second. A console gets wide text, a file or pipe UTF-8.
#include "platform/standard_error.h"

#include <windows.h>

#include "platform/stream_write_win32.h"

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

DWORD WINAPI write_all(void* argument)
{
    auto* write = static_cast<pending_write*>(argument);
    if (!write_stream_text(write->target, write->text))
        return 1;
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
