// The one-run-at-a-time hold on a home directory: an advisory lock on a file, which the
// system drops when the process ends, however it ends, and a short note kept in it.
#pragma once

#include <string>

enum class home_lock_result {
    taken,           // this process holds the lock until it ends
    held_elsewhere,  // another process holds it now
    failed,          // the lock file cannot be opened or locked
};

// Opens the lock file (creating it when missing; a link or a special file is refused) and
// locks it without waiting. Lock and file stay open until the process ends; children
// never inherit them, so a command left running by a killed run holds nothing.
home_lock_result take_home_lock(const std::string& path);

// The text kept in the lock file this process holds; empty when there is none.
std::string read_home_lock_note();

// Replaces the text kept in the lock file this process holds; false when it cannot.
bool write_home_lock_note(const std::string& text);

// Drops the lock this process holds, for a run that is about to end: the next run need
// not wait for the process to be gone. Nothing happens when no lock is held.
void release_home_lock();
