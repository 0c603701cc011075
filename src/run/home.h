// Which folder is the run's home: the current directory, or on Windows the program's own
// folder when the program was started somewhere else (a shortcut or a scheduled task
// without a "Start in" folder runs in C:\Windows\System32).
#pragma once

#include <optional>
#include <string>

// The home for a start in current_dir: the current directory when it holds a config
// folder or when no program folder is offered, else the program's folder.
std::string choose_home(const std::string& current_dir, bool current_dir_has_config,
                        const std::optional<std::string>& program_folder);

// Finds the home as choose_home does and makes it the current directory, so that the
// commands of the run start there too; no value when the current directory cannot be
// read, or the program's folder cannot be entered.
std::optional<std::string> enter_home_folder();
