// Old dated logs on Windows, where no service of the system ages them out: the run
// removes them itself.
#include "platform/old_logs.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

int remove_old_dated_logs(const std::string& folder, int keep_days)
{
    // Only *.log names are listed; is_dated_log_name then keeps the dated ones among them.
    std::wstring pattern = to_wide(folder + "\\*.log");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME now_time{};
    GetSystemTimeAsFileTime(&now_time);
    // File times count 100-nanosecond steps.
    const ULONGLONG now = (static_cast<ULONGLONG>(now_time.dwHighDateTime) << 32) | now_time.dwLowDateTime;
    // Same 100-nanosecond units as the file times: 90 days is 90 × 86400 × 10^7 = 77 760 000 000
    // 000 steps.
    const ULONGLONG kept_for = static_cast<ULONGLONG>(keep_days) * 24 * 3600 * 10000000ULL;
    int removed = 0;
    do {
        // In a do-while loop, continue jumps to the FindNextFileW condition, so a skipped entry
        // still moves the search on.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        std::string name = from_wide(found.cFileName);
        if (!is_dated_log_name(name))
            continue;
        const ULONGLONG written = (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                                  found.ftLastWriteTime.dwLowDateTime;
        // A file whose deletion fails is not counted, and the search carries on with the next
        // name.
        if (written + kept_for < now && DeleteFileW(to_wide(folder + "\\" + name).c_str()))
            removed += 1;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}
