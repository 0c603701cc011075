// The process exit codes and the fixed texts that end a run, in one table.
#pragma once

// Exit codes of the process.
constexpr int exit_code_normal = 0;             // run finished, or shutdown requested
constexpr int exit_code_fatal = 1;              // any fatal error (its text says which)
constexpr int exit_code_user_abort = 2;         // window closed, or a failed command not continued
constexpr int exit_code_shutdown_canceled = 3;  // the shutdown countdown was cancelled
constexpr int exit_code_unsupported_os = 10;    // the operating system is too old
constexpr int exit_code_no_privileges = 11;     // backup, restore or shutdown rights not granted

// Texts of the run's ends; shown, logged and printed exactly as they stand.
constexpr const char* text_unsupported_os = "This application needs at least Windows 2000.";
constexpr const char* text_no_privileges = "Can't elevate privileges!";
constexpr const char* text_no_current_dir = "Can't read the current directory!";
constexpr const char* text_no_log_dir = "Can't create log directory!\nTried: %s";
constexpr const char* text_no_log_file = "Cannot write to log file!\nTried: %s";
constexpr const char* text_rsync_missing = "Cruicial file is missing! Please, reinstall!";
constexpr const char* text_no_temp_dir = "Temporary directory does not exists!";
constexpr const char* text_no_user_name = "Can't get current user name!";
constexpr const char* text_home_busy =
    "Another Quorvel run is already working in this home directory!\n"
    "This run ends without starting anything.\nHome: %s";
constexpr const char* text_no_home_lock = "Can't lock the home directory!\nTried: %s";
constexpr const char* text_no_config_dir = "Can't open user config directory!\nTried: %s";
constexpr const char* text_no_config_file = "Neviem najst konfiguracny subor!";
constexpr const char* text_no_gfx_mode = "Can't open GFX mode!";
constexpr const char* text_broken_datafile = "Broken datafile!";
constexpr const char* text_user_abort = "User abort.";
constexpr const char* text_shutdown_canceled = "Shutdown canceled by user.";
constexpr const char* text_shutdown_failed = "Failed to initiate shutdown!";
