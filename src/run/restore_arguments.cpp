// Building the argument texts of restore pulls.
#include "run/restore_arguments.h"

#include "platform/text.h"
#include "run/itemized.h"
#include "run/restore_marker.h"

std::string kept_aside_suffix(const std::string& stamp)
{
    return ".before-restore-" + stamp;
}

server_place place_of(const rsync_job_settings& job)
{
    // The module is the first name after "::"; the rest of the path is the folder in it.
    std::vector<std::string> names = split_nonempty(job.share + job.hostpath, "/");
    server_place place;
    if (!job.login.empty())
        place.module_top += job.login + "@";
    place.module_top += job.host + "::" + (names.empty() ? std::string() : names[0]) + "/";
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == ".")
            continue;  // "/./" would mark where the local path begins
        if (!place.folder.empty())
            place.folder += '/';
        place.folder += names[i];
    }
    return place;
}

std::string copy_below_place(const std::string& label, const std::string& dated_folder)
{
    if (dated_folder.empty())
        return "actual/" + label;
    return dated_copies_below_place(label) + "/" + dated_folder;
}

std::string dated_copies_below_place(const std::string& label)
{
    return "backup/" + label;
}

std::string in_place(const server_place& place, const std::string& below)
{
    return place.folder.empty() ? below : place.folder + "/" + below;
}

std::string copy_folder(const server_place& place, const std::string& label,
                        const std::string& dated_folder)
{
    return in_place(place, copy_below_place(label, dated_folder));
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
    text += " --backup " + quote_argument("--suffix=" + kept_aside_suffix(pull.stamp));
    if (!pull.files_from.empty()) {
        text += " --from0 " + quote_argument("--files-from=" + pull.files_from);
        if (pull.recursive)
            text += " -r";
    }
    text += " " + quote_argument(pull.source) + " " + quote_argument(pull.destination);
    return text;
}
