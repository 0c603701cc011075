// Child processes on Windows: started through the shell's default action with their
// window hidden and no error dialog, each in a job object so that an abort ends the
// whole tree it started.
//
// The shell's start gives no way to put the child into a job before it runs, so the
// child is moved into its own job only after the start returns, and whatever it started
// in that moment would be outside. To close that gap this process joins a job of its own
// (the run's job) before its first start: everything started from here on is born in
// the run's job, and a stop also ends the processes of the run's job that began since
// the child's start and are not this process.
#include "exec/process.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "platform/wide_text.h"

struct child_process {
    HANDLE process = nullptr;
    HANDLE job = nullptr;  // none when the system gave no job; the kill then ends the child alone
    FILETIME started{};    // the system time just before the start
};

namespace {

// SEE_MASK_NOCLOSEPROCESS (0x40: the handle of the started process comes back),
// SEE_MASK_FLAG_NO_UI (0x400: no error dialog) and the further bit 0x10000.
constexpr ULONG start_request_mask = 0x10440;

// How often a stop looks again for processes of the run's job: one that is being ended
// may have started another meanwhile.
constexpr int stop_sweeps = 3;

// The job this process and everything it starts belong to; none when this process could
// not join one (a system without nested jobs that started it in a job of its own). It
// sets no limits of its own.
HANDLE run_job()
{
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made != nullptr && !AssignProcessToJobObject(made, GetCurrentProcess())) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

// The ids of the processes in the job now.
std::vector<ULONG_PTR> processes_in(HANDLE job)
{
    for (DWORD room = 64;; room *= 2) {
        std::vector<char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) +
                                 room * sizeof(ULONG_PTR));
        auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
        if (QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                      static_cast<DWORD>(buffer.size()), nullptr))
            return std::vector<ULONG_PTR>(list->ProcessIdList,
                                          list->ProcessIdList + list->NumberOfProcessIdsInList);
        if (GetLastError() != ERROR_MORE_DATA || room >= 65536)
            return {};
    }
}

// Ends the process with that id when it is still in the run's job and began at or after
// the time; true when it was ended. Holding the process open while it is checked keeps
// its id from passing to another process.
bool end_if_started_since(HANDLE job, ULONG_PTR id, const FILETIME& since)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE,
                                 static_cast<DWORD>(id));
    if (process == nullptr)
        return false;
    BOOL in_job = FALSE;
    FILETIME created{}, exited{}, kernel{}, user{};
    bool ended = IsProcessInJob(process, job, &in_job) && in_job &&
                 GetProcessTimes(process, &created, &exited, &kernel, &user) &&
                 CompareFileTime(&created, &since) >= 0 && TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

// Ends what the child started before it was in its own job. Processes that earlier
// children left running began before this child and are left alone.
void end_processes_started_since(const FILETIME& since)
{
    HANDLE job = run_job();
    if (job == nullptr)
        return;
    const ULONG_PTR self = GetCurrentProcessId();
    for (int sweep = 0; sweep < stop_sweeps; ++sweep) {
        bool ended_any = false;
        for (ULONG_PTR id : processes_in(job))
            if (id != self && end_if_started_since(job, id, since))
                ended_any = true;
        if (!ended_any)
            return;
    }
}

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
    // Joined before the first start, so that the child is born in it.
    run_job();
    FILETIME started{};
    GetSystemTimeAsFileTime(&started);
    if (!ShellExecuteExW(&request))
        return nullptr;
    // A document opened in a program that was already running gives no process to wait
    // for: nothing was started that the run could follow.
    if (request.hProcess == nullptr)
        return nullptr;

    child_handle child(new child_process);
    child->process = request.hProcess;
    child->started = started;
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
    end_processes_started_since(child->started);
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
