// The rights of a process that the operating system grants: reading and writing any
// file for backups and restores, and switching the machine off.
#pragma once

#include <vector>

// A right the run asks for; each maps to one right of the operating system.
enum class process_right {
    read_any_file,   // backups read files whatever their permissions
    write_any_file,  // restores write files whatever their permissions
    shut_down,       // the machine may be switched off
};

// Names the process whose rights are changed.
struct process_handle {
    long long id = 0;
};

// The running process.
process_handle current_process();

// Enables every right for the process in one step, so that the child programs it starts
// afterwards hold them too. False when a right is not granted to the process at all (none
// is changed then), when the process is not one whose rights can be changed here, or when
// the system refuses; an empty list is true.
bool enable_process_rights(process_handle process, const std::vector<process_right>& rights);
