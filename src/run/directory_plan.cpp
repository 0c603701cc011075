// Planning one directory job: reading its section, working out its rsync job and
// applying the refusals in their order.
#include "run/directory_plan.h"

#include <filesystem>

#include "exec/command_line.h"
#include "exec/rsync_path.h"
#include "platform/files.h"
#include "platform/mounts.h"
#include "platform/special_folders.h"
#include "platform/text.h"
#include "run/config.h"
#include "run/config_keys.h"
#include "run/destinations.h"
#include "run/mode_text.h"
#include "run/restore_marker.h"
#include "run/switches.h"
#include "run/retention.h"

namespace {

// The exclude file as configured, its folder names expanded and a relative path taken
// from the user's configuration folder; nothing when a folder name does not expand.
std::optional<std::string> exclude_file_path(const std::string& configured,
                                             const local_side& local, const run_context& context)
{
    std::optional<std::string> expanded = local.expand_path(configured);
    if (!expanded)
        return std::nullopt;
    // A path from the top of a drive ("\lists\ex.lst" on Windows) is no more relative to
    // the configuration folder than a full one.
    const std::filesystem::path path(std::u8string(expanded->begin(), expanded->end()));
    if (path.has_root_path())
        return expanded;
    return context.config_dir + "/" + *expanded;
}

// Every text the entry gives, as far as this machine lets it be worked out; nothing is
// refused yet.
directory_plan describe(const directory_entry& entry, const std::string& local_path,
                        const local_side& local, const run_context& context)
{
    directory_plan plan;
    plan.local_path = local_path;
    plan.shown_path = plan.local_path;
    rsync_job_settings& job = plan.job;
    job.label = entry.label;
    job.host = entry.host;
    job.share = entry.share;
    job.hostpath = entry.hostpath;
    job.login = entry.login;
    job.keep_backups = switched_on(entry.backup);
    job.cross_mounts = switched_on(entry.crossmounts);
    job.hard_links = switched_on(entry.hardlinks);
    job.acls = switched_on(entry.acls);
    job.xattrs = switched_on(entry.xattrs);
    job.sparse = switched_on(entry.sparse);
    job.source = local.rsync_path(plan.local_path, true).value_or("");
    plan.keep_days = keep_days_of(entry.keepdays).value_or(0);
    plan.log_path = rsync_log_name(context.log_dir, entry.label, context.start_time);
    job.log_file = local.rsync_path(plan.log_path, false).value_or("");
    // An empty pattern excludes nothing.
    for (const std::string& pattern : split_parameters(entry.exclude))
        if (!pattern.empty())
            job.excludes.push_back(pattern);
    if (!entry.excludefrom.empty()) {
        std::optional<std::string> file = exclude_file_path(entry.excludefrom, local, context);
        plan.exclude_file = file.value_or(entry.excludefrom);
        if (file)
            job.exclude_file = local.rsync_path(*file, false).value_or("");
    }
    plan.arguments = build_rsync_arguments(job, context.start_time);
    return plan;
}

// Claims the entry's server folder; false when an earlier entry holds it already. Only
// an entry naming a host and a share has a folder to claim.
bool claim_destination(const rsync_job_settings& job, destination_claims& claims)
{
    if (job.host.empty() || job.share.empty())
        return true;
    return claims.insert(destination_key(job)).second;
}

bool exclude_file_usable(const directory_plan& plan, const local_side& local)
{
    const std::optional<std::uintmax_t> size = local.readable_file_size(plan.exclude_file);
    return size && *size <= max_exclude_file_bytes && !plan.job.exclude_file.empty();
}

// The first refusal that applies, in the order the run has always looked at them. A new
// refusal is one line here, at its place in the order.
std::optional<refusal> first_refusal(const directory_entry& entry, bool path_expanded,
                                     directory_plan& plan, destination_claims& claims,
                                     const local_side& local)
{
    // A folder name that does not expand (a typo, or a folder this machine does not
    // have) would leave the directory unsaved while the run reports success.
    if (!path_expanded)
        return refusal::bad_directory;
    // A label that would not name a folder of its own below actual/ would mirror into
    // (and delete from) other directories' copies, or outside actual/ altogether.
    if (!label_is_safe(entry.label))
        return refusal::bad_label;
    const bool claimed_earlier = !claim_destination(plan.job, claims);
    // rsync never starts with anything but the directory itself.
    if (!local.is_directory(plan.local_path) || plan.job.source.empty())
        return refusal::bad_directory;
    plan.shown_path = plan.job.source;
    // Half restored: mirrored now, it would delete from the server all that has not come
    // back yet.
    if (local.holds_restore_marker(plan.local_path))
        return refusal::unfinished_restore;
    // Mirrored with --delete, an empty source (a disk not mounted on its mount point)
    // would empty the server's copy.
    if (!switched_on(entry.allowempty) && local.is_empty_directory(plan.local_path))
        return refusal::source_empty;
    if (entry.host.empty())
        return refusal::host_missing;
    if (entry.share.empty())
        return refusal::share_missing;
    // rsync mirrors with --delete: a second directory mirroring into the same folder
    // would delete the first one's copy.
    if (claimed_earlier)
        return refusal::label_used_twice;
    // A list of patterns the user wrote is never silently left out.
    if (!plan.exclude_file.empty() && !exclude_file_usable(plan, local))
        return refusal::bad_exclude_file;
    // A guess at what a keepdays value means could remove copies the user wants kept.
    if (!keep_days_of(entry.keepdays))
        return refusal::bad_keepdays;
    // Too long to hand over whole: refused rather than cut into another meaning.
    if (plan.job.log_file.empty() || plan.arguments.size() > max_rsync_arguments)
        return refusal::bad_directory;
    return std::nullopt;
}

}  // namespace

directory_entry read_directory_entry(const std::string& section, const server_defaults& defaults)
{
    directory_entry entry;
    entry.section = section;
    entry.path = config_value(section, "path", "");
    entry.label = config_value(section, "label", "");
    if (entry.path.empty() || entry.label.empty())
        return entry;
    entry.host = config_value(section, "host", defaults.host);
    entry.share = config_value(section, "share", defaults.share);
    entry.hostpath = config_value(section, "hostpath", defaults.hostpath);
    entry.login = config_value(section, "login", defaults.login);
    entry.password = config_value(section, "password", defaults.password);
    entry.backup = config_value(section, "backup", "");
    auto with_default = [&](const char* key) {
        return config_value(section, key, config_value("default", key, ""));
    };
    entry.allowempty = with_default("allowempty");
    entry.exclude = with_default("exclude");
    entry.excludefrom = with_default("excludefrom");
    entry.crossmounts = with_default("crossmounts");
    entry.hardlinks = with_default("hardlinks");
    entry.acls = with_default("acls");
    entry.xattrs = with_default("xattrs");
    entry.sparse = with_default("sparse");
    entry.keepdays = config_value(section, "keepdays", config_value("default", "keepdays", ""));
    return entry;
}

local_side this_machine()
{
    local_side local;
    local.expand_path = [](const std::string& configured) -> std::optional<std::string> {
        std::string expanded;
        if (expand_special_folders(configured, expanded) != 0)
            return std::nullopt;
        return expanded;
    };
    local.is_directory = [](const std::string& local_path) {
        return check_directory(local_path.c_str()) == directory_ok;
    };
    local.holds_restore_marker = [](const std::string& local_path) {
        return holds_restore_marker(local_path);
    };
    local.rsync_path = [](const std::string& local_path,
                          bool final_slash) -> std::optional<std::string> {
        std::string form;
        if (to_rsync_path(local_path, final_slash, form) != 0)
            return std::nullopt;
        return form;
    };
    local.is_empty_directory = directory_is_empty;
    local.readable_file_size = readable_file_size;
    local.mounts_not_crossed = mount_points_not_crossed;
    return local;
}

run_context this_run_context()
{
    return {the_run.log_dir, the_run.start_time, the_run.config_dir};
}

std::optional<directory_plan> plan_directory(const directory_entry& entry,
                                             destination_claims& claims,
                                             const local_side& local,
                                             const run_context& context)
{
    if (entry.path.empty() || entry.label.empty())
        return std::nullopt;
    const std::optional<std::string> expanded = local.expand_path(entry.path);
    directory_plan plan = describe(entry, expanded.value_or(entry.path), local, context);
    plan.refused = first_refusal(entry, expanded.has_value(), plan, claims, local);
    if (!plan.refused && !plan.job.cross_mounts)
        plan.mounts_not_crossed = local.mounts_not_crossed(plan.local_path);
    return plan;
}

std::vector<configured_directory> plan_every_directory()
{
    const run_context context = this_run_context();
    const local_side local = this_machine();
    destination_claims claims;
    std::vector<configured_directory> directories;
    for (int index = 0; index < numbered_entries; ++index) {
        directory_entry entry = read_directory_entry("dir" + std::to_string(index), the_run.defaults);
        if (std::optional<directory_plan> plan = plan_directory(entry, claims, local, context))
            directories.push_back({std::move(entry), std::move(*plan)});
    }
    return directories;
}

const configured_directory* directory_labelled(const std::vector<configured_directory>& all,
                                               const std::string& label)
{
    const configured_directory* folded = nullptr;
    for (const configured_directory& directory : all) {
        if (directory.entry.label == label)
            return &directory;
        if (folded == nullptr && equals_ignoring_ascii_case(directory.entry.label, label))
            folded = &directory;
    }
    return folded;
}

std::string unknown_label_text(const std::vector<configured_directory>& all,
                               const std::string& label)
{
    std::string text = "no directory has the label \"" + shown_on_one_line(label) + "\".";
    text += all.empty() ? " The configuration names none." : " The labels are:";
    for (const configured_directory& directory : all)
        text += "\n  " + shown_on_one_line(directory.entry.label);
    return text;
}
