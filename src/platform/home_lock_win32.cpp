// The home lock on Windows: LockFileEx on a file held open for the life of the process;
// Windows drops the lock when the process ends, however it ends.
#include "platform/home_lock.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace {

// Open until the process ends: closing it would drop the lock.
HANDLE lock_file = INVALID_HANDLE_VALUE;

constexpr DWORD max_note_bytes = 256;

bool rewind(HANDLE file)
{
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

home_lock_result take_home_lock(const std::string& path)
{
    std::wstring wide = to_wide(path);
    if (wide.empty())
        return home_lock_result::failed;
    // Not inherited by children; a link in the file's place is opened as itself and
    // refused below, like a directory or a device.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return home_lock_result::failed;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(file);
        return home_lock_result::failed;
    }
    OVERLAPPED whole_file{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &whole_file)) {
        bool busy = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(file);
        return busy ? home_lock_result::held_elsewhere : home_lock_result::failed;
    }
    lock_file = file;
    return home_lock_result::taken;
}

std::string read_home_lock_note()
{
    if (lock_file == INVALID_HANDLE_VALUE || !rewind(lock_file))
        return std::string();
    char buffer[max_note_bytes];
    DWORD got = 0;
    if (!ReadFile(lock_file, buffer, sizeof buffer, &got, nullptr))
        return std::string();
    return std::string(buffer, got);
}

bool write_home_lock_note(const std::string& text)
{
    if (lock_file == INVALID_HANDLE_VALUE || !rewind(lock_file) || !SetEndOfFile(lock_file))
        return false;
    DWORD put = 0;
    return WriteFile(lock_file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
           put == text.size();
}

void release_home_lock()
{
    if (lock_file == INVALID_HANDLE_VALUE)
        return;
    // Windows drops the lock of a closed handle only when it gets round to it; unlocked
    // first, the next run finds the home free at once.
    OVERLAPPED whole_file{};
    UnlockFileEx(lock_file, 0, MAXDWORD, MAXDWORD, &whole_file);
    CloseHandle(lock_file);
    lock_file = INVALID_HANDLE_VALUE;
}
