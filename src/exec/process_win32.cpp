// Child processes on Windows: started through the shell's default action with their
// window hidden and no error dialog, each in a job object so that an abort ends the
// whole tree it started.
//
// The shell's start gives no way to put the child into a job before it runs, so the
// child is moved into its own job only after the start returns, and whatever it started
// in that moment would be outside. To close that gap this process joins a job of its own
// (the run's job) before its first start: everything started from here on is born in
// the run's job, and a stop also ends the processes of the run's job that began since
// the child's start and are not this process. The run's job ends what is left in it when
// this process ends.
#include "exec/process.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "platform/environment.h"
#include "platform/wide_text_win32.h"

struct child_capture {
    HANDLE output = INVALID_HANDLE_VALUE;
    HANDLE errors = INVALID_HANDLE_VALUE;
};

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
// not join one (a system without nested jobs that started it in a job of its own). Its
// one limit: it ends every process still in it when it closes. This process holds its
// only handle, which the system closes when the process ends, however it ends (killed
// from the task manager included), so nothing the run started outlives it.
HANDLE run_job()
{
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made != nullptr)
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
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

// A file of the temporary folder that is deleted when its last handle closes; the
// child's copy of the handle writes into the same file.
HANDLE open_deleted_on_close_file()
{
    std::wstring folder = to_wide(temporary_directory());
    wchar_t name[MAX_PATH + 1] = {};
    if (folder.empty() || GetTempFileNameW(folder.c_str(), L"qvo", 0, name) == 0)
        return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        DeleteFileW(name);
    return file;
}

bool read_from(HANDLE file, std::size_t from, std::size_t max_bytes, std::string& out)
{
    out.clear();
    char buffer[65536];
    unsigned long long at = from;
    while (out.size() < max_bytes) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD want = static_cast<DWORD>(std::min(sizeof buffer, max_bytes - out.size()));
        DWORD got = 0;
        if (!ReadFile(file, buffer, want, &got, &where))
            return GetLastError() == ERROR_HANDLE_EOF;
        if (got == 0)
            break;
        out.append(buffer, got);
        at += got;
    }
    return true;
}

// The file a program name stands for, as the shell's start finds it: a path as it
// stands (relative to the working directory), a bare name present in the working
// directory as that file, else the system's search (with ".exe" added when the name
// has no extension).
std::wstring program_file(const std::wstring& program, const std::wstring& directory)
{
    bool rooted = program[0] == L'\\' || program[0] == L'/' ||
                  program.find(L':') != std::wstring::npos;
    if (rooted)
        return program;
    std::wstring local = program;
    if (!directory.empty())
        local = directory + (directory.back() == L'\\' || directory.back() == L'/' ? L"" : L"\\") +
                program;
    if (program.find_first_of(L"\\/") != std::wstring::npos ||
        GetFileAttributesW(local.c_str()) != INVALID_FILE_ATTRIBUTES)
        return local;
    wchar_t found[32768] = {};
    DWORD size = SearchPathW(nullptr, program.c_str(), L".exe", 32768, found, nullptr);
    return size > 0 && size < 32768 ? std::wstring(found) : std::wstring();
}

// Starts a captured child with CreateProcessW, the one start that hands a child its
// standard handles: suspended, put into its job, then let go, so that nothing it starts
// is ever outside the job. Only the three standard handles are inherited.
child_handle start_captured_child(const std::wstring& program, const std::wstring& parameters,
                                    const std::wstring& directory, child_capture* capture)
{
    std::wstring file = program_file(program, directory);
    if (file.empty())
        return nullptr;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return nullptr;
    HANDLE handed[] = {input, capture->output, capture->errors};
    SetHandleInformation(capture->output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(capture->errors, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    SIZE_T list_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<char> list_memory(list_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &list_size) &&
                  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                            handed, sizeof handed, nullptr, nullptr);

    STARTUPINFOEXW start{};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    start.StartupInfo.wShowWindow = SW_HIDE;
    start.StartupInfo.hStdInput = input;
    start.StartupInfo.hStdOutput = capture->output;
    start.StartupInfo.hStdError = capture->errors;
    start.lpAttributeList = listed ? attributes : nullptr;
    std::wstring command_line = L"\"" + file + L"\"";
    if (!parameters.empty())
        command_line += L" " + parameters;
    // Joined before the first start, so that the child is born in it.
    run_job();
    FILETIME start_time{};
    GetSystemTimeAsFileTime(&start_time);
    PROCESS_INFORMATION started{};
    BOOL ok = listed && CreateProcessW(file.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                       CREATE_NO_WINDOW | CREATE_SUSPENDED |
                                           EXTENDED_STARTUPINFO_PRESENT,
                                       nullptr, directory.empty() ? nullptr : directory.c_str(),
                                       &start.StartupInfo, &started);
    if (listed)
        DeleteProcThreadAttributeList(attributes);
    SetHandleInformation(capture->output, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(capture->errors, HANDLE_FLAG_INHERIT, 0);
    CloseHandle(input);
    if (!ok)
        return nullptr;

    child_handle child(new child_process);
    child->process = started.hProcess;
    child->started = start_time;
    child->job = CreateJobObjectW(nullptr, nullptr);
    if (child->job != nullptr && !AssignProcessToJobObject(child->job, child->process)) {
        CloseHandle(child->job);
        child->job = nullptr;
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return child;
}

}  // namespace

bool program_can_start(const std::string& program, const std::string& directory)
{
    std::wstring wide_program = to_wide(program);
    if (wide_program.empty())
        return false;
    std::wstring file = program_file(wide_program, to_wide(directory));
    DWORD attributes = file.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

capture_handle open_child_capture()
{
    capture_handle capture(new child_capture);
    capture->output = open_deleted_on_close_file();
    capture->errors = open_deleted_on_close_file();
    if (capture->output == INVALID_HANDLE_VALUE || capture->errors == INVALID_HANDLE_VALUE)
        return nullptr;
    return capture;
}

bool read_captured(child_capture* capture, captured_stream stream, std::size_t from,
                   std::size_t max_bytes, std::string& out)
{
    return read_from(stream == captured_stream::output ? capture->output : capture->errors, from,
                     max_bytes, out);
}

bool read_captured_end(child_capture* capture, captured_stream stream, std::size_t max_bytes,
                       std::string& out)
{
    HANDLE file = stream == captured_stream::output ? capture->output : capture->errors;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        out.clear();
        return false;
    }
    const auto whole = static_cast<std::size_t>(size.QuadPart);
    return read_from(file, whole - std::min(whole, max_bytes), max_bytes, out);
}

// Windows frees part of a file in place only in a sparse file, which the capture's files
// are not: the file keeps everything.
void drop_captured_start(child_capture*, captured_stream, std::size_t) {}

void capture_release::operator()(child_capture* capture) const
{
    if (capture->output != INVALID_HANDLE_VALUE)
        CloseHandle(capture->output);
    if (capture->errors != INVALID_HANDLE_VALUE)
        CloseHandle(capture->errors);
    delete capture;
}

child_handle start_child(const std::string& program,
                         const std::optional<std::string>& parameters,
                         const std::string& directory, child_capture* capture)
{
    // The wide form of the request, so that program, parameters and directory reach the
    // child in every script the user writes them in (the ANSI form would turn UTF-8 into
    // the code page's characters).
    std::wstring wide_program = to_wide(program);
    std::wstring wide_parameters = parameters ? to_wide(*parameters) : std::wstring();
    std::wstring wide_directory = to_wide(directory);
    if (wide_program.empty())
        return nullptr;
    if (capture != nullptr)
        return start_captured_child(wide_program, wide_parameters, wide_directory, capture);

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
