// Start-up of a run, step by step in the order the run depends on.
#include "run/startup.h"

#include <allegro.h>

#include "exec/rsync_path.h"
#include "platform/app_log.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/lost_display.h"
#include "platform/old_logs.h"
#include "platform/os_version.h"
#include "platform/separators.h"
#include "platform/standard_error.h"
#include "platform/stop_requests.h"
#include "run/config.h"
#include "run/exit.h"
#include "run/home.h"
#include "run/privileges.h"
#include "run/run_start.h"
#include "run/run_state.h"
#include "screen/screen.h"

namespace {

void end_run_at(const startup_step& failed)
{
    if (failed)
        end_run(failed->reason, failed->detail);
}

}  // namespace

startup_step find_home()
{
    std::optional<std::string> home = enter_home_folder();
    if (!home)
        return startup_failure{exit_reason::no_current_dir, {}};
    the_run.home_dir = *home;
    the_run.log_dir = with_fixed_separators(the_run.home_dir + "/log");
    the_run.bin_dir = with_fixed_separators(the_run.home_dir + "/bin/");
    return std::nullopt;
}

startup_step open_home_log()
{
    if (ensure_directory(the_run.log_dir, true) != directory_ok)
        return startup_failure{exit_reason::no_log_dir, the_run.log_dir};
    the_run.app_log_file = with_fixed_separators(the_run.log_dir + "/quorvel.log");
    if (!open_app_log(the_run.app_log_file, true))
        return startup_failure{exit_reason::no_log_file, the_run.app_log_file};
    return std::nullopt;
}

startup_step check_rsync()
{
    if (file_missing(the_run.bin_dir, rsync_program_name()))
        return startup_failure{exit_reason::rsync_missing, {}};
    return std::nullopt;
}

startup_step check_temporary_directory()
{
    std::string temp = temporary_directory();
    if (check_directory(temp.c_str()) != directory_ok)
        return startup_failure{exit_reason::no_temp_dir, {}};
    return std::nullopt;
}

startup_step find_configuration()
{
    std::optional<std::string> user = current_user_name();
    if (!user)
        return startup_failure{exit_reason::no_user_name, {}};
    the_run.config_dir = with_fixed_separators(the_run.home_dir + "/config/" + *user);
    if (ensure_directory(the_run.config_dir, true, directory_access::owner_only) != directory_ok)
        return startup_failure{exit_reason::no_config_dir, the_run.config_dir};
    std::string config_file = the_run.config_dir + "/config.txt";
    if (!plain_file_exists(config_file))
        return startup_failure{exit_reason::no_config_file, {}};
    the_run.config_file = with_fixed_separators(config_file);
    log_line("Found configfile: %s", the_run.config_file.c_str());
    return std::nullopt;
}

void start_up(const run_flags& flags)
{
    // Nothing the run opens may take the place of a standard stream it was started without.
    keep_standard_streams_open();
    // Silent before anything can fail: a run nobody watches never waits for a click.
    the_run.silent_mode = flags.silent_mode;

    the_run.start_time = current_utc_time();
    initialise_system(on_close_button);
    // After the library's start-up, which puts in handlers of its own that end the
    // process at once: Ctrl-C, a service manager's stop, a closed terminal and a display
    // that goes away now ask the run to stop as the close button does, and the run then
    // ends without a dialog.
    route_stop_requests_to(on_outside_stop);
    route_lost_display_to(on_outside_stop);

    if (!operating_system_supported())
        end_run(exit_reason::unsupported_os);

    if (!enable_privileges(run_privileges))
        end_run(exit_reason::no_privileges);

    the_run.shutdown_when_finished = flags.shutdown_when_finished;
    the_run.strict = flags.strict;

    end_run_at(find_home());
    end_run_at(open_home_log());
    end_run_at(hold_home(start_stamp::names_files));
    // Under the lock, so that two runs never remove the same files.
    if (int removed = remove_old_dated_logs(the_run.log_dir, dated_log_keep_days); removed > 0)
        log_line("Removed %d rsync logs not written for %d days", removed, dated_log_keep_days);
    end_run_at(check_rsync());
    end_run_at(check_temporary_directory());
    end_run_at(find_configuration());
    load_configuration(the_run.config_file);
    the_run.defaults = read_server_defaults();
}
