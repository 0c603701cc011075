// The restore: which directory and paths, from which copies, into which folder, and the
// pulls that bring them back.
#include "run/restore_mode.h"

#include <algorithm>
#include <map>
#include <set>

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/special_folders.h"
#include "platform/standard_output.h"
#include "platform/text.h"
#include "run/as_of.h"
#include "run/directory_plan.h"
#include "run/destinations.h"
#include "run/mode_startup.h"
#include "run/mode_text.h"
#include "run/outcome.h"
#include "run/outcome_report.h"
#include "run/restore_arguments.h"
#include "run/restore_marker.h"
#include "run/restore_paths.h"
#include "run/restore_report.h"
#include "run/run_state.h"
#include "run/server_files.h"
#include "run/transfer_progress.h"

namespace {

// What one restore works with, once the request is understood.
struct restore_job {
    server_login login;               // the directory's server; where.label is its label
    server_place place;               // where its copies lie in the module
    std::string label;
    std::string local_path;           // the configured path, expanded ("" when it does not)
    std::string destination;          // the folder restored into
    std::string destination_form;     // rsync's form of it, final "/"
    std::vector<std::string> wanted;  // paths below the top; none: the whole directory
    std::string stamp;                // the restore's start, as a dated folder is named
    bool dry_run = false;
    std::string again;                // the command that runs this restore again
    // The folder was empty and one pull fills it: a new item meets nothing there, so
    // nothing of another kind was kept aside for it.
    bool new_items_meet_nothing = false;
};

// One pull: files of one copy (a dated folder, or "" for the mirror).
struct pull_group {
    std::string dated_folder;
    std::vector<std::string> paths;  // below the top; none: everything
    bool recursive = true;           // listed folders bring everything below them
};

std::string quoted(const std::string& text)
{
    return "\"" + shown_on_one_line(text) + "\"";
}

[[noreturn]] void refuse(const std::string& why)
{
    end_mode(exit_code::fatal, "quorvel: " + why);
}

// The server settings as the run would refuse them. A directory that is missing here, or
// holds a restore's marker, is what a restore is for.
void check_server_settings(const std::vector<configured_directory>& all,
                           const configured_directory& chosen)
{
    const directory_entry& entry = chosen.entry;
    auto refused_as = [&](refusal why) {
        refuse("cannot restore " + quoted(entry.label) + ": " + outcome_text(refused(why)));
    };
    if (!label_is_safe(entry.label))
        refused_as(refusal::bad_label);
    if (entry.host.empty())
        refused_as(refusal::host_missing);
    if (entry.share.empty())
        refused_as(refusal::share_missing);
    // Its folder on the server belongs to the first directory that names it.
    for (const configured_directory& earlier : all) {
        if (&earlier == &chosen)
            break;
        if (!earlier.entry.host.empty() && !earlier.entry.share.empty() &&
            destination_key(earlier.plan.job) == destination_key(chosen.plan.job))
            refused_as(refusal::label_used_twice);
    }
}

// The folder restored into: --to (its %name% folders expanded, a relative one below the
// current folder), else the directory's own path. A folder, or nothing yet.
void choose_destination(restore_job& job, const restore_request& request)
{
    if (request.to) {
        std::string expanded, form;
        if (expand_special_folders(*request.to, expanded) != 0)
            refuse("--to " + quoted(*request.to) + ": a %name% in it names no folder here.");
        job.destination = to_rsync_path(expanded, false, form) == 0
                              ? expanded
                              : with_fixed_separators(the_run.home_dir + "/" + expanded);
    } else if (job.local_path.empty()) {
        refuse("the path of " + quoted(job.label) +
               " names a folder this computer does not have; restore it with --to <folder>.");
    } else {
        job.destination = job.local_path;
    }
    if (to_rsync_path(job.destination, true, job.destination_form) != 0)
        refuse("cannot restore into " + quoted(job.destination) + ": not a full path.");
    path_kind kind = query_path(job.destination);
    if (kind != path_kind::missing && kind != path_kind::directory)
        refuse("cannot restore into " + quoted(job.destination) + ": it is a file, not a folder.");
}

// The wanted paths below the directory's top, each once and none below another; none at
// all when the whole directory is wanted.
void choose_paths(restore_job& job, const restore_request& request)
{
    std::vector<std::string> paths;
    for (const std::string& written : request.paths) {
        std::optional<std::string> inside = wanted_path_inside(written, job.local_path);
        if (!inside)
            refuse(quoted(written) + " is no path inside the directory " + quoted(job.label) +
                   (job.local_path.empty() ? "" : " (" + shown_on_one_line(job.local_path) + ")") +
                   ": name it relative to the directory.");
        if (inside->empty())
            return;
        paths.push_back(*inside);
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths)
        if (job.wanted.empty() || !within(path, job.wanted.back()))
            job.wanted.push_back(path);
}

// The command that runs this restore again, as a user types it.
std::string restore_again(const restore_request& request)
{
    std::string command = "quorvel --restore " + one_line_text(request.label, false);
    if (request.to)
        command += " --to " + one_line_text(*request.to, false);
    if (request.as_of_stamp)
        command += " --as-of " + *request.as_of_stamp;
    if (!request.paths.empty())
        command += " --";
    for (const std::string& path : request.paths)
        command += " " + one_line_text(path, false);
    return command;
}

restore_job prepare(const restore_request& request)
{
    std::vector<configured_directory> all = plan_every_directory();
    const configured_directory* labelled = directory_labelled(all, request.label);
    if (labelled == nullptr)
        refuse(unknown_label_text(all, request.label));
    const configured_directory& chosen = *labelled;
    check_server_settings(all, chosen);
    restore_job job;
    job.label = chosen.entry.label;
    job.login = {chosen.plan.job, chosen.entry.password};
    job.place = place_of(chosen.plan.job);
    std::string expanded;
    if (expand_special_folders(chosen.entry.path, expanded) == 0)
        job.local_path = expanded;
    job.stamp = format_utc(the_run.start_time, utc_text_form::folder_stamp);
    job.dry_run = request.dry_run;
    job.again = restore_again(request);
    choose_destination(job, request);
    choose_paths(job, request);
    return job;
}

// The list of entries rsync reads: in the log folder, which this restore alone uses while
// it holds the home's lock.
std::string list_file()
{
    return with_fixed_separators(the_run.log_dir + "/restore-entries.list");
}

// A local folder that a reading only names: a dry run writes nothing there.
std::string untouched_folder(const restore_job& job)
{
    std::string form;
    to_rsync_path(with_fixed_separators(temporary_directory() + "/quorvel-reading-" + job.stamp),
                  true, form);
    return form;
}

// The address of a copy, as the restore names it to its user (never with the password).
std::string server_folder(const restore_job& job, const std::string& dated_folder)
{
    return job.place.module_top + copy_folder(job.place, job.label, dated_folder) + "/";
}

server_files read_or_end(const restore_job& job, const std::vector<std::string>& entries,
                         bool recursive)
{
    server_files files = read_server_files(job.login, entries, recursive, list_file(),
                                           untouched_folder(job));
    end_mode_if_stopped();
    if (!files.read)
        refuse("cannot read the server's copies of " + quoted(job.label) + ": " +
               failure_reason(files));
    return files;
}

std::string no_mirror_text(const restore_job& job)
{
    return "the server holds no copy of " + quoted(job.label) + " (" +
           shown_on_one_line(server_folder(job, "")) + ").";
}

// Latest: from the mirror, all of it or the wanted paths, each of which it must hold. The
// whole directory is not read first: reading 20,000 names costs as much as a quarter of
// pulling them, and the pull itself tells a missing mirror (mirror_was_missing).
std::vector<pull_group> latest_copies(const restore_job& job)
{
    if (job.wanted.empty())
        return {{"", {}, true}};
    const std::string mirror = copy_folder(job.place, job.label, "");
    std::vector<std::string> entries;
    for (const std::string& path : job.wanted)
        entries.push_back(listed_entry(mirror, path));
    server_files files = read_or_end(job, entries, false);
    std::string missing;
    for (const std::string& path : job.wanted)
        if (std::none_of(files.items.begin(), files.items.end(),
                         [&](const rsync_item& item) { return item.path == path; }))
            missing += "\n  " + shown_on_one_line(path);
    if (!missing.empty())
        refuse("the server's copy of " + quoted(job.label) + " (" +
               shown_on_one_line(server_folder(job, "")) + ") does not hold:" + missing);
    return {{"", job.wanted, true}};
}

// The names of the directory's dated copies on the server.
std::vector<std::string> dated_copies(const restore_job& job)
{
    server_files files =
        read_or_end(job, {listed_entry(dated_copies_folder(job.place, job.label), "")}, false);
    std::vector<std::string> names;
    for (const rsync_item& item : files.items)
        if (item.type == 'd' && item.path != ".")
            names.push_back(item.path);
    return names;
}

// What each copy holds below the wanted paths, by copy ("" the mirror): one reading of
// them all, each item's path beginning with its copy's folder below the place.
std::map<std::string, std::vector<std::string>> files_held(const restore_job& job,
                                                           const std::vector<std::string>& sources)
{
    std::vector<std::string> entries;
    for (const std::string& source : sources)
        for (const std::string& path : job.wanted.empty() ? std::vector<std::string>{""} : job.wanted)
            entries.push_back(listed_entry(copy_parent(job.place, source),
                                           copy_below_place(job.label, source) +
                                               (path.empty() ? "" : "/" + path)));
    server_files files = read_or_end(job, entries, true);
    std::map<std::string, std::vector<std::string>> held;
    for (const rsync_item& item : files.items) {
        if (item.type == 'd')
            continue;
        for (const std::string& source : sources) {
            const std::string prefix = copy_below_place(job.label, source) + "/";
            if (item.path.compare(0, prefix.size(), prefix) == 0)
                held[source].push_back(item.path.substr(prefix.size()));
        }
    }
    return held;
}

// Each wanted file from the earliest dated copy at or after the time that holds it, else
// from the mirror: one pull for each copy that gives a file.
std::vector<pull_group> copies_as_of(const restore_job& job, const std::string& stamp)
{
    std::vector<std::string> names = dated_copies(job);
    if (names.empty())
        refuse("the server keeps no dated copies of " + quoted(job.label) +
               " (a run keeps them with backup = true): nothing is known of it as of " + stamp +
               ". Without --as-of the latest copy comes back.");
    std::vector<std::string> folders = dated_folders_from(names, stamp);
    std::vector<std::string> sources = folders;
    sources.push_back("");
    std::map<std::string, std::vector<std::string>> held = files_held(job, sources);
    std::vector<as_of_choice> chosen = choose_as_of_copies(folders, held, held[""]);
    std::string missing;
    for (const std::string& path : job.wanted)
        if (std::none_of(chosen.begin(), chosen.end(),
                         [&](const as_of_choice& choice) { return within(choice.path, path); }))
            missing += "\n  " + shown_on_one_line(path);
    if (!missing.empty() || chosen.empty())
        refuse("neither the mirror nor a dated copy of " + quoted(job.label) + " at or after " +
               stamp + " holds" + (missing.empty() ? std::string(" a file.") : ":" + missing));
    std::vector<pull_group> groups;
    for (const as_of_choice& choice : chosen) {
        if (groups.empty() || groups.back().dated_folder != choice.dated_folder)
            groups.push_back({choice.dated_folder, {}, false});
        groups.back().paths.push_back(choice.path);
    }
    return groups;
}

// The lines of one pull as rsync's output arrives in pieces: each item's lines at once,
// and (on a terminal) the progress line kept below them.
struct pull_output {
    const restore_job* job = nullptr;
    restore_tally* tally = nullptr;
    bool dry_run = false;
    bool quiet = false;                  // counted, not printed
    std::string pending;                 // the start of a line not yet ended
    std::vector<std::string> new_items;  // written where nothing of theirs was, so far
    transfer_progress progress;
    bool on_terminal = false;
};

std::string local_path_of(const restore_job& job, const std::string& path)
{
    return with_fixed_separators(job.destination + "/" + path);
}

// The lines of one item of rsync's output (none for anything else), counted.
std::string take_line(pull_output& out, const std::string& line)
{
    if (take_progress_record(out.progress, line))
        return {};
    std::optional<rsync_item> item = parse_rsync_item(line);
    if (!item)
        return {};
    bool replaces = replaces_local_file(*item);
    // A dry run sees what a new item would meet; a real one, what rsync kept aside.
    if (!replaces && item_is_new(*item)) {
        if (out.dry_run)
            replaces = query_path(local_path_of(*out.job, item->path)) != path_kind::missing &&
                       item->type != 'd';
        else if (!out.job->new_items_meet_nothing)
            out.new_items.push_back(item->path);
    }
    return restore_item_lines(*out.tally, *item, replaces, kept_aside_suffix(out.job->stamp),
                              out.dry_run);
}

// Takes a piece of rsync's output and prints the lines of the items it completes at once,
// then the progress line below them.
void take_output(pull_output& out, const std::string& piece)
{
    out.pending += piece;
    std::string lines;
    std::size_t start = 0;
    for (;;) {
        // rsync ends a progress record with a carriage return, every other line with a
        // line feed.
        std::size_t end = out.pending.find_first_of("\r\n", start);
        if (end == std::string::npos)
            break;
        lines += take_line(out, out.pending.substr(start, end - start));
        start = end + 1;
    }
    out.pending.erase(0, start);
    if (out.quiet)
        return;
    if (!lines.empty())
        lines = progress_cleared(out.progress) + lines;
    if (out.on_terminal)
        lines += progress_line(out.progress, out.tally->files);
    print_text(lines);
}

// After a real pull: the new items that met something of another kind there (a file
// where a folder arrived), which rsync kept aside too.
void report_kept_aside_new_items(pull_output& out)
{
    const std::string suffix = kept_aside_suffix(out.job->stamp);
    for (const std::string& path : out.new_items) {
        if (query_path(local_path_of(*out.job, path + suffix)) == path_kind::missing)
            continue;
        rsync_item kept;
        kept.type = 'd';
        kept.path = path;
        print_text(restore_item_lines(*out.tally, kept, true, suffix, false));
    }
}

struct pull_end {
    run_result result;
    std::string errors;
};

pull_end run_pull(const restore_job& job, const pull_group& group, bool dry_run,
                  restore_tally& tally, bool show)
{
    const std::string copy = copy_folder(job.place, job.label, group.dated_folder);
    std::vector<std::string> entries;
    for (const std::string& path : group.paths)
        entries.push_back(listed_entry(copy, path));
    if (group.paths.empty())
        entries.push_back(listed_entry(copy, ""));
    restore_pull pull;
    pull.source = job.place.module_top;
    pull.recursive = group.recursive;
    pull.destination = job.destination_form;
    pull.stamp = job.stamp;
    pull.dry_run = dry_run;
    if (!write_entry_list(list_file(), entries) ||
        to_rsync_path(list_file(), false, pull.files_from) != 0)
        refuse("cannot write the list of wanted paths: " + list_file());
    pull_output out{&job, &tally, dry_run, !show};
    out.on_terminal = show && standard_output_is_terminal();
    pull.progress = out.on_terminal;
    set_env_utf8("RSYNC_PASSWORD", job.login.password);
    captured_output captured;
    run_result result = run_program_capturing(
        rsync_program_name(), restore_arguments(pull), the_run.bin_dir, abort_requested,
        captured, [&](const std::string& piece) { take_output(out, piece); });
    remove_file(list_file());
    take_output(out, "\n");
    if (show) {
        print_text(progress_cleared(out.progress));
        if (!dry_run)
            report_kept_aside_new_items(out);
    }
    return {result, captured.errors};
}

std::string header(const restore_job& job, const restore_request& request)
{
    std::string text = std::string(job.dry_run ? "Would restore " : "Restoring ") + quoted(job.label);
    if (request.as_of_stamp)
        text += " as of " + *request.as_of_stamp;
    else
        text += " from " + shown_on_one_line(server_folder(job, ""));
    text += " into " + shown_on_one_line(job.destination) + "\n";
    if (request.as_of_stamp)
        text += std::string(text_as_of_creations) + "\n";
    return text;
}

// The folder to restore into, made when missing, with the marker that a run heeds.
void mark_destination(const restore_job& job)
{
    if (!make_directories(job.destination, directory_access::everyone_reads))
        refuse("cannot make the folder " + quoted(job.destination) + " to restore into.");
    std::string note = "A restore into this folder started " + job.stamp +
                       " (UTC) and has not finished. A backup run leaves the folder alone while "
                       "this file is here. Run the same restore again to finish it:\n  " +
                       job.again + "\n";
    if (!leave_restore_marker(job.destination, note))
        refuse("cannot write into " + quoted(job.destination) + " (the restore's marker " +
               restore_marker_name + " could not be made there).");
}

// The items rsync's error lines say it could not put in place (something else stands
// there): rsync never itemizes them.
void add_unmade_items(const std::string& errors, std::set<std::string>& unmade)
{
    for (std::string_view line : text_lines(errors))
        if (std::optional<std::string> path = unmade_item_path(line))
            unmade.insert(*path);
}

// After pulls that did not finish: what would still be written, read with dry runs of the
// same pulls (nothing printed), and what could not be put in place; none when the server
// could not be read again.
std::optional<std::set<std::string>> still_missing(const restore_job& job,
                                                   const std::vector<pull_group>& groups,
                                                   std::set<std::string> unmade)
{
    restore_tally remaining;
    for (const pull_group& group : groups) {
        pull_end end = run_pull(job, group, true, remaining, false);
        end_mode_if_stopped();
        if (end.result != exited_with(0) && end.result != exited_with(23) &&
            end.result != exited_with(24))
            return std::nullopt;
        add_unmade_items(end.errors, unmade);
    }
    unmade.insert(remaining.written.begin(), remaining.written.end());
    return unmade;
}

// A pull of the whole mirror that found no mirror: rsync says only that its folder is
// missing, and nothing came.
bool mirror_was_missing(const pull_group& group, const pull_end& end, const restore_tally& tally)
{
    return group.dated_folder.empty() && group.paths.empty() && end.result == exited_with(23) &&
           says_only_missing_entries(end.errors) && tally.files == 0;
}

// The folder that holds the path: the path up to its last separator ("" for none).
std::string folder_above(const std::string& path)
{
    const std::size_t end = path.find_last_of("/\\");
    return end == std::string::npos || end == 0 ? std::string() : path.substr(0, end);
}

// What the folder restored into was before the restore marked it.
struct destination_before {
    bool folder = false;
    bool marker = false;      // an earlier restore's, unfinished
    std::string highest_missing;  // the first folder mark_destination has to make ("" none)
};

destination_before look_at_destination(const restore_job& job)
{
    const path_kind kind = query_path(job.destination);
    destination_before before;
    before.folder = kind == path_kind::directory;
    before.marker = holds_restore_marker(job.destination);
    if (kind != path_kind::missing)
        return before;
    before.highest_missing = job.destination;
    for (std::string above = folder_above(job.destination);
         !above.empty() && query_path(above) == path_kind::missing; above = folder_above(above))
        before.highest_missing = above;
    return before;
}

// Takes back what mark_destination did when nothing was restored: the marker, unless an
// earlier restore left it, and the folders it made, from the deepest up.
void unmark_destination(const restore_job& job, const destination_before& before)
{
    if (!before.marker)
        remove_restore_marker(job.destination);
    if (before.highest_missing.empty())
        return;
    for (std::string folder = job.destination; folder.size() >= before.highest_missing.size();
         folder = folder_above(folder))
        if (!remove_empty_directory(folder) && query_path(folder) != path_kind::missing)
            return;
}

[[noreturn]] void end_unfinished(const restore_job& job, const std::vector<pull_group>& groups,
                                 const restore_tally& tally, const std::string& reason,
                                 const std::set<std::string>& unmade)
{
    std::optional<std::set<std::string>> missing = still_missing(job, groups, unmade);
    std::string marker = "The marker " + shown_on_one_line(restore_marker_path(job.destination)) +
                         " stays, so that no run mirrors the folder half restored. Run the "
                         "restore again to finish it: " + job.again;
    if (!missing)
        end_mode(exit_code::fatal, "quorvel: the restore of " + quoted(job.label) +
                                       " did not finish: " + reason + ". " + marker);
    std::uint64_t back = 0;
    for (const std::string& path : tally.written)
        back += missing->count(path) == 0 ? 1 : 0;
    std::string lines;
    for (const std::string& path : *missing)
        lines += "not restored " + shown_on_one_line(path) + "\n";
    print_text(lines + restore_partial_summary(back, missing->size(), tally.kept_aside) + "\n");
    end_mode(exit_code::fatal, "quorvel: " + counted(missing->size(), "file", "files") + " of " +
                                   quoted(job.label) + " did not come back (" + reason + "). " +
                                   marker);
}

}  // namespace

void run_restore_mode(const restore_request& request)
{
    start_mode({.rsync_required = true,
                .holds_home = true,
                .stamp = start_stamp::names_files,
                .raises_rights = true});
    restore_job job = prepare(request);
    std::vector<pull_group> groups =
        request.as_of_stamp ? copies_as_of(job, *request.as_of_stamp) : latest_copies(job);
    print_text(header(job, request));
    const destination_before before = look_at_destination(job);
    job.new_items_meet_nothing =
        groups.size() == 1 && (!before.folder || directory_is_empty(job.destination));
    if (!job.dry_run)
        mark_destination(job);
    restore_tally tally;
    std::set<std::string> unmade;
    std::string failure;  // the first pull's that did not finish
    for (const pull_group& group : groups) {
        pull_end end = run_pull(job, group, job.dry_run, tally, true);
        if (mirror_was_missing(group, end, tally)) {
            if (!job.dry_run)
                unmark_destination(job, before);
            refuse(no_mirror_text(job));
        }
        for (const std::string& line : split_nonempty(end.errors, "\n"))
            print_error(line);
        end_mode_if_stopped();
        add_unmade_items(end.errors, unmade);
        if (end.result == exited_with(0))
            continue;
        if (failure.empty())
            failure = listing_failure_reason(end.result, end.errors);
        // Some files missing: the other copies' still come. The server gone: nothing will.
        if (end.result != exited_with(23) && end.result != exited_with(24))
            break;
    }
    if (!failure.empty() && job.dry_run)
        end_mode(exit_code::fatal, "quorvel: the dry run of " + quoted(job.label) +
                                       " found what would not come back: " + failure);
    if (!failure.empty())
        end_unfinished(job, groups, tally, failure, unmade);
    if (!job.dry_run && !remove_restore_marker(job.destination))
        end_mode(exit_code::fatal, "quorvel: everything came back, but the marker " +
                                       shown_on_one_line(restore_marker_path(job.destination)) +
                                       " could not be removed: delete it, or runs leave the folder alone.");
    print_text(restore_summary(tally, job.dry_run) + "\n");
    end_mode(exit_code::normal);
}
