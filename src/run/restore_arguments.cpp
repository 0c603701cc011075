// Building the argument texts of restore pulls.
#include "run/restore_arguments.h"

#include "platform/text.h"
#include "run/itemized.h"
#include "run/restore_marker.h"

std::string kept_aside_suffix(const std::string& stamp)
{
    return ".before-restore-" + stamp;
}

namespace {

// The names of the path joined by "/", without empty ones and "." ("/./" would mark where
// the local path begins).
std::string folder_of(const std::vector<std::string>& names, std::size_t from)
{
    std::string folder;
    for (std::size_t i = from; i < names.size(); ++i) {
        if (names[i] == ".")
            continue;
        if (!folder.empty())
            folder += '/';
        folder += names[i];
    }
    return folder;
}

std::string joined(const std::string& parent, const std::string& below)
{
    return parent.empty() ? below : parent + "/" + below;
}

}  // namespace

server_place place_of(const rsync_job_settings& job)
{
    // The run's own texts, so that the restore looks where the run writes: the module is
    // the first name after "::", and the mirror's folder ends in "/actual/<label>/".
    const std::string destination = rsync_destination(job);
    const std::string in_module = destination.substr(destination.find("::") + 2);
    const std::string mirrors = in_module.substr(0, in_module.size() - job.label.size() - 9);
    std::vector<std::string> names = split_nonempty(mirrors, "/");
    server_place place;
    place.module_top = destination.substr(0, destination.find("::") + 2) +
                       (names.empty() ? std::string() : names[0]) + "/";
    place.mirrors_parent = folder_of(names, 1);
    const std::string backups = backup_folder(job.hostpath, job.label, utc_time{});
    place.backups_parent =
        folder_of(split_nonempty(backups.substr(0, backups.rfind("/backup/" + job.label + "/")), "/"), 0);
    return place;
}

std::string copy_below_place(const std::string& label, const std::string& dated_folder)
{
    if (dated_folder.empty())
        return "actual/" + label;
    return "backup/" + label + "/" + dated_folder;
}

std::string copy_parent(const server_place& place, const std::string& dated_folder)
{
    return dated_folder.empty() ? place.mirrors_parent : place.backups_parent;
}

std::string copy_folder(const server_place& place, const std::string& label,
                        const std::string& dated_folder)
{
    return joined(copy_parent(place, dated_folder), copy_below_place(label, dated_folder));
}

std::string dated_copies_folder(const server_place& place, const std::string& label)
{
    return joined(place.backups_parent, "backup/" + label);
}

std::string listed_entry(const std::string& before_mark, const std::string& after_mark)
{
    // Below the module's top itself, an entry needs no mark: it lands at its own path.
    if (before_mark.empty())
        return "./" + after_mark;
    return "./" + before_mark + "/./" + after_mark;
}

std::string restore_arguments(const restore_pull& pull)
{
    std::string text = restore_fixed_options;
    text += " " + quote_if_needed(std::string("--exclude=") + restore_marker_name);
    text += " " + quote_argument(std::string("--out-format=") + rsync_item_format);
    if (pull.dry_run)
        text += " -n";
    if (pull.progress)
        text += " --info=progress2";
    text += " --backup " + quote_argument("--suffix=" + kept_aside_suffix(pull.stamp));
    if (!pull.files_from.empty()) {
        text += " --from0 " + quote_argument("--files-from=" + pull.files_from);
        if (pull.recursive)
            text += " -r";
    }
    text += " " + quote_argument(pull.source) + " " + quote_argument(pull.destination);
    return text;
}
