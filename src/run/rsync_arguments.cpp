// Building the rsync argument text.
#include "run/rsync_arguments.h"


#include "platform/text.h"
#include "run/itemized.h"
#include "run/restore_marker.h"

std::string quote_argument(const std::string& text)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote would escape it.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string quote_if_needed(const std::string& text)
{
    if (text.find_first_of(" \t\"") == std::string::npos)
        return text;
    return quote_argument(text);
}

std::string rsync_log_name(const std::string& log_dir, const std::string& label,
                           const utc_time& start)
{
    return log_dir + "/" + label + "-" + format_utc(start, utc_text_form::date) + ".log";
}

namespace {

// "/<hostpath>/backup/" in the module.
std::string backups_in_module(const std::string& hostpath)
{
    // A hostpath written without its leading slash gets one; any other stays as written.
    std::string in_module = hostpath.empty() || hostpath.front() == '/' ? hostpath : "/" + hostpath;
    return in_module + "/backup/";
}

}  // namespace

std::string backup_folder(const std::string& hostpath, const std::string& label,
                          const utc_time& start)
{
    return backups_in_module(hostpath) + label + "/" +
           format_utc(start, utc_text_form::folder_stamp) + "/";
}

std::string daemon_address(const rsync_job_settings& job, const std::string& folder)
{
    return (job.login.empty() ? std::string() : job.login + "@") + job.host + "::" + folder;
}

std::string mirrors_folder(const rsync_job_settings& job)
{
    return module_folder(job.share, job.hostpath) + "/actual/";
}

std::string backups_folder(const rsync_job_settings& job)
{
    // rsync takes the module's name up to the first "/" of what follows "::".
    std::string joined = module_folder(job.share, job.hostpath);
    std::string module = joined.substr(0, joined.find('/'));
    return module + backups_in_module(job.hostpath);
}

namespace {

// -H, -A, -X and -S as the job asks, each with a blank before it.
std::string switch_options(const rsync_job_settings& job)
{
    std::string text;
    const std::pair<bool, const char*> added[] = {
        {job.hard_links, " -H"}, {job.acls, " -A"}, {job.xattrs, " -X"}, {job.sparse, " -S"}};
    for (auto [on, option] : added)
        if (on)
            text += option;
    return text;
}

}  // namespace

std::string rsync_options(const rsync_job_settings& job)
{
    std::string text = rsync_fixed_options;
    // The first word of the fixed options ends in x, rsync's --one-file-system.
    if (job.cross_mounts)
        text.erase(text.find(' ') - 1, 1);
    text += switch_options(job);
    return text;
}

std::string selection_options(const rsync_job_settings& job)
{
    std::string text = quote_if_needed(std::string("--exclude=") + restore_marker_name);
    for (const std::string& pattern : job.excludes)
        text += " " + quote_if_needed("--exclude=" + pattern);
    if (!job.exclude_file.empty())
        text += " --exclude-from=" + quote_argument(job.exclude_file);
    return text;
}

std::string build_rsync_arguments(const rsync_job_settings& job, const utc_time& start)
{
    std::string text = rsync_options(job);
    text += " --log-file=" + quote_argument(job.log_file);
    if (job.keep_backups)
        text += " --backup " + quote_if_needed("--backup-dir=" + backup_folder(job.hostpath, job.label, start));
    text += " " + selection_options(job);
    text += " " + quote_argument(job.source) + " ";
    text += quote_if_needed(rsync_destination(job));
    return text;
}

std::string module_folder(const std::string& share, const std::string& hostpath)
{
    if (!share.empty() && !hostpath.empty() && share.back() != '/' && hostpath.front() != '/')
        return share + "/" + hostpath;
    return share + hostpath;
}

std::string rsync_destination(const rsync_job_settings& job)
{
    return daemon_address(job, mirrors_folder(job) + job.label + "/");
}

namespace {

// The daemon reads a name holding *, ? or [ in a path it is given as a pattern (and then
// a backslash as an escape): such a name is written with each of them escaped, so that it
// names only itself.
std::string literal_path(const std::string& path)
{
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(start, end - start);
        if (name.find_first_of("*?[") != std::string::npos) {
            for (char c : name) {
                if (c == '*' || c == '?' || c == '[' || c == '\\')
                    out += '\\';
                out += c;
            }
        } else {
            out += name;
        }
        if (end < path.size())
            out += '/';
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string comparison_arguments(const rsync_job_settings& job)
{
    std::string text = job.cross_mounts ? "-n -c -a" : "-n -c -a -x";
    text += switch_options(job);
    text += " -8 --delete --stats --partial-dir=.rsync-partial --contimeout=10 --timeout=600 ";
    text += quote_argument(std::string("--out-format=") + rsync_item_format);
    text += " " + selection_options(job);
    text += " " + quote_argument(job.source) + " ";
    // The module's name is never a pattern; the folders below it may look like one.
    std::string destination = rsync_destination(job);
    std::size_t module_end = destination.find('/', destination.find("::") + 2);
    if (module_end != std::string::npos)
        destination = destination.substr(0, module_end + 1) +
                      literal_path(destination.substr(module_end + 1));
    return text + quote_argument(destination);
}
