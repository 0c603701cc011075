// The privileges a run needs (backup, restore, shutdown): their names and the request
// for them at start-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/capabilities.h"

// The names of a privilege list in order. Names are separated by ",", ";" and blanks;
// a run of separators counts as one and empty names disappear.
std::vector<std::string> split_privilege_list(const std::string& list);

// The right a privilege name stands for: "SeBackupPrivilege", "SeRestorePrivilege" and
// "SeShutdownPrivilege", spelled exactly so; no value for any other name.
std::optional<process_right> look_up_privilege(const std::string& name);

// Enables every privilege of the list on the process in one step and returns true when
// all are enabled. Logs "Privileges: FOUND %s" for each known name and "Privileges:
// SUCCESS" at the end. An unknown name logs "Privileges: Can't find %s" and gives false
// before anything is changed; a privilege the process is not granted gives false
// without a line of its own.
bool enable_process_privileges(process_handle process, const std::string& list);

// enable_process_privileges on the running process.
bool enable_privileges(const std::string& list);

// The privileges a run raises: reading every file, writing every file, powering off.
constexpr const char* run_privileges = "SeBackupPrivilege,SeShutdownPrivilege,SeRestorePrivilege";
