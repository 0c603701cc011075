// The end-of-process guard on POSIX systems: a thread that calls _exit.
#include "platform/process_end.h"

#include <unistd.h>

#include <thread>

#include "platform/pause.h"

void end_process_at_the_latest(int status, int milliseconds)
{
    // _exit runs no exit handlers and takes no lock another thread may hold.
    std::thread([status, milliseconds] {
        pause_milliseconds(milliseconds);
        _exit(status);
    }).detach();
}
