// The end-of-process guard on Windows: a thread that terminates the process.
#include "platform/process_end.h"

#include <windows.h>

namespace {

struct guard {
    int status;
    DWORD milliseconds;
};

DWORD WINAPI end_when_due(void* parameter)
{
    guard due = *static_cast<guard*>(parameter);
    delete static_cast<guard*>(parameter);
    Sleep(due.milliseconds);
    // TerminateProcess, not ExitProcess: ExitProcess calls every library's detach code
    // under the loader lock, which is where a hung shut-down may be waiting.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(due.status));
    return 0;
}

}  // namespace

void end_process_at_the_latest(int status, int milliseconds)
{
    auto* due = new guard{status, static_cast<DWORD>(milliseconds)};
    HANDLE thread = CreateThread(nullptr, 0, end_when_due, due, 0, nullptr);
    if (thread == nullptr) {
        delete due;
        return;
    }
    CloseHandle(thread);
}
