// The process exit codes, and why a run ends: each reason's code and text together, in
// one table that the places ending a run name.
#pragma once

#include <cstddef>
#include <string>

// Exit codes of the process.
enum class exit_code : int {
    normal = 0,             // run finished, or shutdown requested; a help or version answer
    fatal = 1,              // any fatal error (its text says which), or arguments not understood
    user_abort = 2,         // window closed, or a failed command not continued
    shutdown_canceled = 3,  // the shutdown countdown was cancelled
    needs_attention = 4,    // a mode found something to look at (a problem, a server not listed);
                            // a run with --strict in which a directory failed
    unsupported_os = 10,    // the operating system is too old (Windows only)
    no_privileges = 11,     // backup, restore or shutdown rights not granted
};

// Every exit code, in increasing order.
constexpr exit_code all_exit_codes[] = {
    exit_code::normal,          exit_code::fatal,          exit_code::user_abort,
    exit_code::shutdown_canceled, exit_code::needs_attention, exit_code::unsupported_os,
    exit_code::no_privileges,
};

constexpr int exit_status(exit_code code)
{
    return static_cast<int>(code);
}

// The code of a run that got to its end (the final wait, or the power-off requested): 0,
// so that scripts relying on it see no change, unless the run was started with --strict
// and a directory failed; then 4, so that a scheduler shows the backup as failed.
constexpr exit_code finished_run_code(bool strict, int failed_directories)
{
    return strict && failed_directories > 0 ? exit_code::needs_attention : exit_code::normal;
}

// Why a run ends early or with a message.
enum class exit_reason {
    unsupported_os,
    no_privileges,
    no_current_dir,
    no_log_dir,
    no_log_file,
    home_busy,
    no_home_lock,
    rsync_missing,
    no_temp_dir,
    no_user_name,
    no_config_dir,
    no_config_file,
    no_gfx_mode,
    broken_datafile,
    user_abort,
    shutdown_canceled,
    shutdown_failed,
};

struct exit_reason_entry {
    exit_reason reason;
    exit_code code;
    // Shown, logged and printed exactly as it stands; "%s" marks where the reason's detail
    // (a path) goes.
    const char* text;
};

// In the order of exit_reason.
constexpr exit_reason_entry exit_reasons[] = {
    {exit_reason::unsupported_os, exit_code::unsupported_os,
     "This application needs at least Windows 2000."},
    {exit_reason::no_privileges, exit_code::no_privileges, "Can't elevate privileges!"},
    {exit_reason::no_current_dir, exit_code::fatal, "Can't read the current directory!"},
    {exit_reason::no_log_dir, exit_code::fatal, "Can't create log directory!\nTried: %s"},
    {exit_reason::no_log_file, exit_code::fatal, "Cannot write to log file!\nTried: %s"},
    {exit_reason::home_busy, exit_code::fatal,
     "Another Quorvel run is already working in this home directory!\n"
     "This run ends without starting anything.\nHome: %s"},
    {exit_reason::no_home_lock, exit_code::fatal, "Can't lock the home directory!\nTried: %s"},
    {exit_reason::rsync_missing, exit_code::fatal, "Cruicial file is missing! Please, reinstall!"},
    {exit_reason::no_temp_dir, exit_code::fatal, "Temporary directory does not exists!"},
    {exit_reason::no_user_name, exit_code::fatal, "Can't get current user name!"},
    {exit_reason::no_config_dir, exit_code::fatal, "Can't open user config directory!\nTried: %s"},
    {exit_reason::no_config_file, exit_code::fatal, "Neviem najst konfiguracny subor!"},
    {exit_reason::no_gfx_mode, exit_code::fatal, "Can't open GFX mode!"},
    {exit_reason::broken_datafile, exit_code::fatal, "Broken datafile!"},
    {exit_reason::user_abort, exit_code::user_abort, "User abort."},
    {exit_reason::shutdown_canceled, exit_code::shutdown_canceled, "Shutdown canceled by user."},
    {exit_reason::shutdown_failed, exit_code::fatal, "Failed to initiate shutdown!"},
};

constexpr bool exit_reasons_in_order()
{
    for (std::size_t i = 0; i < std::size(exit_reasons); ++i)
        if (static_cast<std::size_t>(exit_reasons[i].reason) != i)
            return false;
    return true;
}
static_assert(exit_reasons_in_order(), "exit_reasons is indexed by exit_reason");

constexpr const exit_reason_entry& exit_reason_entry_of(exit_reason reason)
{
    return exit_reasons[static_cast<std::size_t>(reason)];
}

// The reason's text with the detail in place of its "%s" (a text without one ignores the
// detail), cut at 4095 bytes on a whole character.
std::string exit_reason_text(exit_reason reason, const std::string& detail);
