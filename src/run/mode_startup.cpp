// Start and end of the modes beside the backup run.
#include "run/mode_startup.h"

#include <cstdlib>

#include "platform/app_log.h"
#include "platform/special_folders.h"
#include "platform/standard_error.h"
#include "platform/standard_output.h"
#include "platform/stop_requests.h"
#include "run/config.h"
#include "run/exit.h"
#include "run/privileges.h"
#include "run/run_start.h"
#include "run/run_state.h"
#include "run/startup.h"

namespace {

void end_at(const startup_step& failed)
{
    if (failed)
        end_mode(exit_reason_entry_of(failed->reason).code,
                 exit_reason_text(failed->reason, failed->detail));
}

}  // namespace

void start_mode(const mode_needs& needs, std::vector<config_line>* lines)
{
    // Nothing the mode opens may take the place of a standard stream it was started
    // without; on Windows its text goes to the console it was started from.
    use_parent_console();
    const bool output_open = standard_output_open();
    keep_standard_streams_open();
    if (!output_open)
        end_mode(exit_code::fatal, "quorvel: standard output is closed: there is nowhere to "
                                   "write what this mode finds.");
    // No dialog, ever: a mode's words go to standard error.
    the_run.silent_mode = true;
    the_run.start_time = current_utc_time();
    fill_folder_table();
    route_stop_requests_to(on_close_button);

    if (needs.raises_rights && !enable_privileges(run_privileges))
        end_at(startup_failure{exit_reason::no_privileges, {}});
    end_at(find_home());
    if (needs.holds_home) {
        end_at(open_home_log());
        end_at(hold_home(needs.stamp));
    }
    if (needs.rsync_required)
        end_at(check_rsync());
    end_at(check_temporary_directory());
    end_at(find_configuration());
    load_configuration(the_run.config_file, lines);
    the_run.defaults = read_server_defaults();
}

void end_mode(exit_code code, const std::string& message)
{
    if (!message.empty()) {
        write_standard_error(message + "\n");
        log_line("Exit message: %s", message.c_str());
    }
    log_line("Application exit with errorcode %d", exit_status(code));
    std::exit(exit_status(code));
}

void end_mode_if_stopped()
{
    if (abort_was_requested())
        end_mode(exit_reason_entry_of(exit_reason::user_abort).code,
                 exit_reason_text(exit_reason::user_abort, {}));
}

void print_text(const std::string& text)
{
    if (!text.empty() && !write_standard_output(text))
        end_mode(exit_code::fatal,
                 "quorvel: standard output is closed or nobody reads it any more; what was "
                 "not written is left out.");
}

void print_error(const std::string& line)
{
    write_standard_error(line + "\n");
}
