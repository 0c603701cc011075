// Child processes on Windows: started through the shell's default action with their
// window hidden and no error dialog, each in a job object so that an abort ends the
// whole tree it started.
#include "exec/process.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/wide_text.h"

struct child_process {
    HANDLE process = nullptr;
    HANDLE job = nullptr;  // none when the system gave no job; the kill then ends the child alone
};

namespace {

// SEE_MASK_NOCLOSEPROCESS (0x40: the handle of the started process comes back),
// SEE_MASK_FLAG_NO_UI (0x400: no error dialog) and the further bit 0x10000.
constexpr ULONG start_request_mask = 0x10440;

}  // namespace

child_handle start_child(const std::string& program,
                         const std::optional<std::string>& parameters,
                         const std::string& directory)
{
    // The wide form of the request, so that program, parameters and directory reach the
    // child in every script the user writes them in (the ANSI form would turn UTF-8 into
    // the code page's characters).
    std::wstring wide_program = to_wide(program);
    std::wstring wide_parameters = parameters ? to_wide(*parameters) : std::wstring();
    std::wstring wide_directory = to_wide(directory);
    if (wide_program.empty())
        return nullptr;

    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = start_request_mask;
    request.hwnd = nullptr;
    request.lpVerb = nullptr;
    request.lpFile = wide_program.c_str();
    request.lpParameters = parameters ? wide_parameters.c_str() : nullptr;
    request.lpDirectory = wide_directory.empty() ? nullptr : wide_directory.c_str();
    request.nShow = SW_HIDE;
    request.hInstApp = nullptr;
    if (!ShellExecuteExW(&request))
        return nullptr;
    // A document opened in a program that was already running gives no process to wait
    // for: nothing was started that the run could follow.
    if (request.hProcess == nullptr)
        return nullptr;

    child_handle child(new child_process);
    child->process = request.hProcess;
    child->job = CreateJobObjectW(nullptr, nullptr);
    if (child->job != nullptr && !AssignProcessToJobObject(child->job, child->process)) {
        CloseHandle(child->job);
        child->job = nullptr;
    }
    return child;
}

child_wait wait_for_child(child_process* child, int timeout_ms)
{
    switch (WaitForSingleObject(child->process, static_cast<DWORD>(timeout_ms))) {
    case WAIT_OBJECT_0:
        return child_wait::ended;
    case WAIT_TIMEOUT:
        return child_wait::timed_out;
    default:
        return child_wait::failed;
    }
}

run_result read_exit_code(child_process* child)
{
    DWORD status = 0;
    if (!GetExitCodeProcess(child->process, &status))
        return run_exit_unreadable;
    return exited_with(status);
}

void kill_child(child_process* child)
{
    if (child->job != nullptr)
        TerminateJobObject(child->job, 1);
    TerminateProcess(child->process, 1);
    // The handle stays valid until released; waiting briefly lets the end be complete
    // before the next child starts.
    WaitForSingleObject(child->process, 1000);
}

void child_release::operator()(child_process* child) const
{
    if (child->job != nullptr)
        CloseHandle(child->job);
    CloseHandle(child->process);
    delete child;
}
