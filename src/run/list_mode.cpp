// quorvel --list [<label> [<path>]]: what the server holds of the directories a run
// backs up, down to the versions of one file.
#include "run/list_mode.h"

#include <map>

#include "platform/text.h"
#include "run/directory_plan.h"
#include "run/list_report.h"
#include "run/restore_paths.h"
#include "run/retention.h"
#include "run/mode_startup.h"
#include "run/mode_text.h"
#include "run/run_state.h"
#include "run/server_copies.h"
#include "run/server_listing.h"

namespace {

// A directory a run would back up.
struct planned_directory {
    server_login login;      // where.label is the directory's label
    std::string local_path;  // the configured path, expanded
    int keep_days = 0;       // days a good run keeps dated copies; 0: for ever
};

std::vector<planned_directory> planned_directories()
{
    std::vector<planned_directory> directories;
    for (const configured_directory& directory : plan_every_directory())
        if (!directory.plan.refused)
            directories.push_back({{directory.plan.job, directory.entry.password},
                                   directory.plan.local_path, directory.plan.keep_days});
    return directories;
}

// The directories of that label: the exact label, else those equal to it with ASCII
// letters folded (as the run compares labels).
std::vector<planned_directory> with_label(const std::vector<planned_directory>& directories,
                                          const std::string& label)
{
    std::vector<planned_directory> exact, folded;
    for (const planned_directory& directory : directories) {
        if (directory.login.where.label == label)
            exact.push_back(directory);
        else if (equals_ignoring_ascii_case(directory.login.where.label, label))
            folded.push_back(directory);
    }
    return exact.empty() ? folded : exact;
}

[[noreturn]] void unknown_label(const std::vector<planned_directory>& directories,
                                const std::string& label)
{
    std::string text = "quorvel: no directory a run backs up has the label \"" +
                       shown_on_one_line(label) + "\".";
    if (directories.empty()) {
        text += " The configuration names none.";
    } else {
        text += " The labels are:";
        for (const planned_directory& directory : directories)
            text += "\n  " + shown_on_one_line(directory.login.where.label);
    }
    end_mode(exit_code::fatal, text);
}

// A server with no dated copies yet has no backups folder: rsync then lists nothing and
// ends with 23 (some files could not be read), which is no failure of the listing.
bool copies_listed(const server_listing& copies)
{
    return listed_whole(copies) || copies.result == exited_with(23);
}

// Names a folder that could not be listed, and rsync's reason, on standard error.
void cannot_list(const server_login& login, const std::string& folder, const server_listing& listing)
{
    print_error("quorvel: cannot list " + shown_on_one_line(daemon_address(login.where, folder)) +
                ": " + shown_on_one_line(listing.reason));
}

// What one server shows of all its directories: two listings, mirrors and dated copies.
struct server_view {
    server_listing mirrors;
    server_listing copies;
};

std::string location_of(const server_login& login, const std::string& inside = {})
{
    return daemon_address(login.where, mirrors_folder(login.where) + login.where.label + "/" + inside);
}

// Lists each directory's mirror and dated copies; a server is asked once for all its
// directories. A server that cannot be listed is named on standard error.
std::vector<listed_directory> list_directories(const std::vector<planned_directory>& directories,
                                               bool one_label, bool& all_listed)
{
    std::map<std::string, server_view> servers;
    std::vector<listed_directory> listed;
    all_listed = true;
    for (const planned_directory& directory : directories) {
        const server_login& login = directory.login;
        auto [view, first] = servers.try_emplace(server_key(login));
        if (first) {
            // One label: only its folders; every label: the folders one and two levels down.
            std::vector<std::vector<path_part>> mirrors = one_label ? mirror_paths(login.where.label)
                                                                    : std::vector<std::vector<path_part>>{{std::nullopt}};
            std::vector<std::vector<path_part>> copies =
                one_label ? dated_copy_paths(login.where.label)
                          : std::vector<std::vector<path_part>>{{std::nullopt, std::nullopt}};
            view->second.mirrors = list_server_folder(the_run.bin_dir, login, mirrors_folder(login.where),
                                                      mirrors, abort_requested);
            end_mode_if_stopped();
            view->second.copies = list_server_folder(the_run.bin_dir, login, backups_folder(login.where),
                                                     copies, abort_requested);
            end_mode_if_stopped();
            if (!listed_whole(view->second.mirrors))
                cannot_list(login, mirrors_folder(login.where), view->second.mirrors);
            else if (!copies_listed(view->second.copies))
                cannot_list(login, backups_folder(login.where), view->second.copies);
        }
        listed_directory entry;
        entry.label = login.where.label;
        entry.location = location_of(login);
        entry.listed = listed_whole(view->second.mirrors) && copies_listed(view->second.copies);
        entry.mirror = mirror_listed(view->second.mirrors.entries, login.where.label);
        entry.copies = dated_copy_names(view->second.copies.entries, login.where.label);
        // As a run starting now would choose them.
        entry.keep_days = directory.keep_days;
        entry.expiring = dated_copies_to_remove(entry.copies, the_run.start_time, directory.keep_days);
        all_listed = all_listed && entry.listed;
        listed.push_back(std::move(entry));
    }
    return listed;
}

[[noreturn]] void list_versions(const std::vector<planned_directory>& directories,
                                const std::string& written)
{
    std::string text;
    std::size_t found = 0;
    bool all_listed = true;
    std::string shown_path;
    for (const planned_directory& directory : directories) {
        // Relative to the directory's top, or a path of this machine inside it; never a
        // place outside the directory's own folders.
        std::optional<std::string> inside = wanted_path_inside(written, directory.local_path);
        if (!inside)
            end_mode(exit_code::fatal, "quorvel: \"" + shown_on_one_line(written) +
                                           "\" is no path inside the directory \"" +
                                           shown_on_one_line(directory.login.where.label) + "\".");
        shown_path = inside->empty() ? "." : *inside;
        const server_login& login = directory.login;
        server_listing mirror =
            list_server_folder(the_run.bin_dir, login, mirrors_folder(login.where),
                               mirror_paths(login.where.label, *inside), abort_requested);
        end_mode_if_stopped();
        server_listing copies =
            list_server_folder(the_run.bin_dir, login, backups_folder(login.where),
                               dated_copy_paths(login.where.label, *inside), abort_requested);
        end_mode_if_stopped();
        if (!listed_whole(mirror) || !copies_listed(copies)) {
            if (!listed_whole(mirror))
                cannot_list(login, mirrors_folder(login.where), mirror);
            else
                cannot_list(login, backups_folder(login.where), copies);
            all_listed = false;
            continue;
        }
        std::vector<file_version> versions =
            versions_of(mirror.entries, copies.entries, login.where.label, *inside);
        found += versions.size();
        if (!versions.empty())
            text += versions_report(login.where.label, shown_path, location_of(login, *inside),
                                    versions);
    }
    print_text(text);
    if (!all_listed)
        end_mode(exit_code::needs_attention);
    if (found == 0)
        end_mode(exit_code::fatal, "quorvel: the server holds no version of \"" +
                                       shown_on_one_line(shown_path) + "\" of \"" +
                                       shown_on_one_line(directories.front().login.where.label) +
                                       "\".");
    end_mode(exit_code::normal);
}

}  // namespace

void run_list_mode(const std::vector<std::string>& operands)
{
    if (operands.size() > 2)
        end_mode(exit_code::fatal, "quorvel: --list takes at most a label and a path inside its directory.");
    start_mode({});
    std::vector<planned_directory> directories = planned_directories();
    if (!operands.empty()) {
        std::vector<planned_directory> chosen = with_label(directories, operands[0]);
        if (chosen.empty())
            unknown_label(directories, operands[0]);
        directories = chosen;
        if (operands.size() == 2)
            list_versions(directories, operands[1]);
    }
    bool all_listed = true;
    std::vector<listed_directory> listed = list_directories(directories, !operands.empty(), all_listed);
    print_text(directories_report(listed));
    end_mode(all_listed ? exit_code::normal : exit_code::needs_attention);
}
