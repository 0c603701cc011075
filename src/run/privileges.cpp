// Privilege names, their rights, and enabling them for the run.
#include "run/privileges.h"

#include "platform/app_log.h"
#include "platform/text.h"

namespace {

// A row of the name table: the exact spelling of a privilege and the right it stands for.
struct privilege_name {
    const char* name;
    process_right right;
};

// look_up_privilege searches these rows in order with an exact, case-sensitive comparison, so a
// name absent from this table is unknown.
constexpr privilege_name privilege_names[] = {
    {"SeBackupPrivilege", process_right::read_any_file},
    {"SeRestorePrivilege", process_right::write_any_file},
    {"SeShutdownPrivilege", process_right::shut_down},
};

}  // namespace

std::vector<std::string> split_privilege_list(const std::string& list)
{
    return split_nonempty(list, ",; ");
}

std::optional<process_right> look_up_privilege(const std::string& name)
{
    for (const privilege_name& entry : privilege_names)
        if (name == entry.name)
            return entry.right;
    return std::nullopt;
}

bool enable_process_privileges(process_handle process, const std::string& list)
{
    // Rights are gathered first and enabled together in one call below, so an unknown name
    // anywhere in the list returns false before any right changes.
    std::vector<process_right> rights;
    for (const std::string& name : split_privilege_list(list)) {
        std::optional<process_right> right = look_up_privilege(name);
        if (!right) {
            // The loop stops at the first unknown name, so later names are never looked up or
            // logged. For example, "A;B;C" with B unknown logs FOUND A, then Can't find B.
            log_line("Privileges: Can't find %s", name.c_str());
            return false;
        }
        log_line("Privileges: FOUND %s", name.c_str());
        rights.push_back(*right);
    }
    // A failed enable returns without a log line of its own.
    if (!enable_process_rights(process, rights))
        return false;
    log_line("Privileges: SUCCESS");
    return true;
}

bool enable_privileges(const std::string& list)
{
    return enable_process_privileges(current_process(), list);
}
