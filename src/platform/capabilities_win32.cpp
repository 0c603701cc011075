// Process rights as Windows privileges on the process token.
#include "platform/capabilities.h"

#include <windows.h>

#include <cstdlib>

#include "platform/system_answers.h"

namespace {

const char* privilege_of(process_right right)
{
    switch (right) {
    case process_right::read_any_file:
        return "SeBackupPrivilege";
    case process_right::write_any_file:
        return "SeRestorePrivilege";
    case process_right::shut_down:
        return "SeShutdownPrivilege";
    }
    // Reached only for a value outside the enumeration.
    return "SeShutdownPrivilege";
}

}  // namespace

process_handle current_process()
{
    // GetCurrentProcess gives a pseudo-handle, carried in id and turned back into a HANDLE for
    // OpenProcessToken.
    return {reinterpret_cast<long long>(GetCurrentProcess())};
}

bool enable_process_rights(process_handle process, const std::vector<process_right>& rights)
{
    // Room for every entry; TOKEN_PRIVILEGES declares one.
    std::size_t size = sizeof(TOKEN_PRIVILEGES) + rights.size() * sizeof(LUID_AND_ATTRIBUTES);
    // calloc zeroes the block, so PrivilegeCount and every entry start cleared.
    auto* set = static_cast<TOKEN_PRIVILEGES*>(std::calloc(1, size));
    if (set == nullptr)
        return false;

    HANDLE token = nullptr;
    if (!OpenProcessToken(reinterpret_cast<HANDLE>(process.id),
                          TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        std::free(set);
        return false;
    }
    DWORD count = 0;
    for (process_right right : rights) {
        LUID id{};
        // A privilege name the system does not know ends the call before any privilege is changed,
        // with the token closed and the block freed.
        if (!LookupPrivilegeValueA(nullptr, privilege_of(right), &id)) {
            CloseHandle(token);
            std::free(set);
            return false;
        }
        set->Privileges[count].Luid = id;
        set->Privileges[count].Attributes = SE_PRIVILEGE_ENABLED;
        ++count;
    }
    // The count is set only after every entry is filled; an empty list leaves it at zero.
    set->PrivilegeCount = count;

    // AdjustTokenPrivileges can report success while leaving some privileges unassigned, which
    // shows only in the last error, so both are passed on.
    bool adjusted = AdjustTokenPrivileges(token, FALSE, set, 0, nullptr, nullptr) != 0;
    // Read at once: the next call may change it.
    DWORD last_error = GetLastError();
    CloseHandle(token);
    std::free(set);
    return privileges_all_assigned(adjusted, last_error);
}
