// quorvel --check: every problem of the configuration that a run would meet, found
// without starting a command or backing anything up.
#include "run/check_mode.h"

#include <algorithm>
#include <set>

#include "exec/command_line.h"
#include "exec/process.h"
#include "exec/rsync_path.h"
#include "platform/files.h"
#include "platform/text.h"
#include "run/config.h"
#include "run/config_check.h"
#include "run/config_keys.h"
#include "run/directory_plan.h"
#include "run/mode_startup.h"
#include "run/mode_text.h"
#include "run/outcome.h"
#include "run/retention.h"
#include "run/run_state.h"
#include "run/server_listing.h"
#include "run/switches.h"

namespace {

struct check_state {
    std::vector<config_line> lines;
    config_line_index index;
    std::vector<config_problem> problems;
    int directories = 0;  // that a run would back up
};

// The problem placed at the line that gives key in section, or at the section's own
// line when none does (the key is then missing there); [default]'s line when the value
// came from there.
config_problem problem_at(const check_state& check, const std::string& section,
                          const std::string& key, const std::string& what)
{
    const config_line* line = find_config_line(check.index, section, key);
    if (line == nullptr || line->value.empty()) {
        const config_line* fallback = find_config_line(check.index, "default", key);
        if (fallback != nullptr && !fallback->value.empty() &&
            std::find(std::begin(default_keys), std::end(default_keys), key) != std::end(default_keys))
            line = fallback;
    }
    if (line != nullptr)
        return {line->number, line->section, line->name, what};
    const config_line* opening = find_section_line(check.index, section);
    return {opening != nullptr ? opening->number : 0, opening != nullptr ? opening->name : "[" + section + "]",
            key, what};
}

// The key a refusal is about.
std::string key_of(refusal why)
{
    switch (why) {
    case refusal::bad_label:
    case refusal::label_used_twice:
        return "label";
    case refusal::host_missing:
        return "host";
    case refusal::share_missing:
        return "share";
    case refusal::bad_exclude_file:
        return "excludefrom";
    case refusal::bad_keepdays:
        return "keepdays";
    default:
        return "path";
    }
}

// What a refusal names after its words: the value of the key it is about, as the user
// knows it.
std::string refused_value(refusal why, const directory_entry& entry, const directory_plan& plan)
{
    switch (why) {
    case refusal::bad_label:
    case refusal::label_used_twice:
        return shown_on_one_line(entry.label);
    case refusal::bad_exclude_file:
        return shown_on_one_line(plan.exclude_file);
    case refusal::bad_keepdays:
        return "\"" + shown_on_one_line(entry.keepdays) + "\" is not a whole number of days from 0 to " +
               std::to_string(max_keep_days);
    default:
        return shown_on_one_line(plan.shown_path);
    }
}

// Yes/no values a run reads as off because they are neither: the section's own, or
// those [default] gives every directory.
void check_switches(check_state& check, const std::string& section)
{
    for (const unclear_switch& unclear : unclear_switches(section))
        check.problems.push_back(problem_at(check, section, unclear.key,
                                            "\"" + shown_on_one_line(unclear.value) +
                                                "\" is neither true nor false: a run reads it as false"));
}

void check_commands(check_state& check)
{
    for (std::string_view section : command_sections) {
        for (int index = 0; index < numbered_entries; ++index) {
            const std::string key = "cmd" + std::to_string(index);
            std::string command = config_value(std::string(section), key, "");
            if (command.empty())
                continue;
            std::optional<command_words> words = split_command_line(command);
            if (!words)
                continue;
            std::string what;
            switch (refusal_of(command, *words)) {
            case command_refusal::line_too_long:
                what = "longer than " + std::to_string(max_command_line_bytes) +
                       " bytes: a run refuses it";
                break;
            case command_refusal::program_too_long:
                what = "a program path longer than " + std::to_string(max_program_word_bytes) +
                       " bytes: a run refuses it";
                break;
            case command_refusal::unclosed_quote:
                what = "the quote before the program never closes: a run refuses it";
                break;
            case command_refusal::none:
                if (!program_can_start(words->program, the_run.home_dir))
                    what = "the program \"" + shown_on_one_line(words->program) +
                           "\" cannot be found or started";
                break;
            }
            if (!what.empty())
                check.problems.push_back(problem_at(check, std::string(section), key, what));
        }
    }
}

// A server destination and the first directory that uses it.
struct destination {
    server_login login;
    std::string section;
};

// Each destination once, in the order of the first directory that uses it.
struct destinations {
    std::vector<destination> in_order;
    std::set<std::string> seen;  // server_key of each
};

void check_directories(check_state& check, destinations& servers)
{
    destination_claims claims;
    const local_side local = this_machine();
    const run_context context = this_run_context();
    check_switches(check, std::string(default_section));
    for (int index = 0; index < numbered_entries; ++index) {
        const std::string section = "dir" + std::to_string(index);
        if (find_section_line(check.index, section) != nullptr)
            check_switches(check, section);
        directory_entry entry = read_directory_entry(section, the_run.defaults);
        std::optional<directory_plan> plan = plan_directory(entry, claims, local, context);
        if (!plan) {
            if (find_section_line(check.index, section) != nullptr)
                check.problems.push_back(problem_at(check, section, entry.path.empty() ? "path" : "label",
                                                    "missing or empty, so a run skips this directory"));
            continue;
        }
        if (plan->refused) {
            const refusal why = *plan->refused;
            check.problems.push_back(problem_at(check, section, key_of(why),
                                                outcome_text(refused(why)) + ": " +
                                                    refused_value(why, entry, *plan)));
            // A run shows the first refusal only; a bad keepdays is told too, so that it is
            // mended before the day the directory would otherwise run with it.
            if (why != refusal::bad_keepdays && !keep_days_of(entry.keepdays))
                check.problems.push_back(problem_at(
                    check, section, key_of(refusal::bad_keepdays),
                    outcome_text(refused(refusal::bad_keepdays)) + ": " +
                        refused_value(refusal::bad_keepdays, entry, *plan)));
            continue;
        }
        ++check.directories;
        if (config_value(section, "password", "").empty() &&
            config_value("default", "password", "").empty())
            check.problems.push_back(problem_at(
                check, section, "password",
                "none given here or in [default]: rsync is handed the built-in fallback password"));
        server_login login{plan->job, entry.password};
        login.where.label.clear();
        if (servers.seen.insert(server_key(login)).second)
            servers.in_order.push_back({login, section});
    }
}

void check_servers(check_state& check, const destinations& servers)
{
    for (const destination& server : servers.in_order) {
        const std::string folder = mirrors_folder(server.login.where);
        server_listing listing =
            list_server_folder(the_run.bin_dir, server.login, folder, {}, abort_requested);
        end_mode_if_stopped();
        if (listed_whole(listing))
            continue;
        check.problems.push_back(problem_at(
            check, server.section, "host",
            "cannot list " + shown_on_one_line(daemon_address(server.login.where, folder)) + ": " +
                shown_on_one_line(listing.reason)));
    }
}

}  // namespace

void run_check_mode(const std::vector<std::string>& operands)
{
    if (!operands.empty())
        end_mode(exit_code::fatal, "quorvel: --check takes no other argument (" +
                                       shown_on_one_line(operands.front()) + ").");
    check_state check;
    start_mode({.rsync_required = false}, &check.lines);
    check.index = index_config_lines(check.lines);
    check.problems = check_config_names(check.lines);

    const bool rsync_ready = program_can_start(rsync_program_name(), the_run.bin_dir) &&
                             !file_missing(the_run.bin_dir, rsync_program_name());
    if (!rsync_ready)
        check.problems.push_back(
            {0, "", "", "missing or cannot be started", "bin/" + std::string(rsync_program_name())});

    check_commands(check);
    destinations servers;
    check_directories(check, servers);
    if (rsync_ready)
        check_servers(check, servers);

    // In the file's order, so that an editor can go down the list.
    std::stable_sort(check.problems.begin(), check.problems.end(),
                     [](const config_problem& a, const config_problem& b) { return a.line < b.line; });
    // A value every directory takes from [default] is one problem at its one line, however
    // many directories take it.
    std::vector<std::string> lines;
    for (const config_problem& problem : check.problems) {
        std::string line = format_problem(problem);
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    text += counted(check.directories, "directory", "directories") + " to back up, " +
            counted(lines.size(), "problem", "problems") + ".\n";
    print_text(text);
    end_mode(lines.empty() ? exit_code::normal : exit_code::needs_attention);
}
