// The process environment, current directory and the identity of the running user.
#pragma once

#include <optional>
#include <string>

// The variable's value; no value when it is unset or empty.
std::optional<std::string> get_env_utf8(const std::string& name);

// Sets a variable for this process and every child it starts afterwards; false on failure.
bool set_env_utf8(const std::string& name, const std::string& value);

// The absolute current directory; no value when it cannot be read.
std::optional<std::string> get_current_dir_utf8();

// Makes the folder the current directory; false when it cannot.
bool change_current_dir_utf8(const std::string& path);

// The folder that holds the running program, where the home is looked for when the
// current directory has no configuration (a Windows shortcut or scheduled task without
// a "Start in" folder starts the program in the system's folder); no value on systems
// where the home is always the current directory, or when it cannot be read.
std::optional<std::string> program_folder_for_home();

// The login name of the real user, from the system's user database (never from the
// environment, which the caller controls); no value when there is no entry.
std::optional<std::string> current_user_name();

// The directory for temporary files that the user's session names, or the system
// default when it names none.
std::string temporary_directory();
