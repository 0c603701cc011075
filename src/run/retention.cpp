// Keeping dated copies for a number of days: the value, the choice of folders to remove,
// and the argument texts of the rsync runs that list and remove them.
#include "run/retention.h"

// Every argument that may hold a wildcard is written in double quotes: a Cygwin rsync on
// Windows would otherwise expand it against the local files before rsync saw it.

#include <algorithm>
#include <utility>

#include "run/as_of.h"
#include "platform/text.h"

namespace {

constexpr long long seconds_per_day = 24 * 60 * 60;

// The one pattern of a dated folder's name in rsync's filter rules.
constexpr const char* stamp_pattern =
    "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]_[0-9][0-9][0-9][0-9][0-9][0-9]";

// The time a dated folder's name stamps; no value for a name that is not exactly a stamp.
std::optional<utc_time> stamp_time(const std::string& name)
{
    if (!is_dated_folder_name(name))
        return std::nullopt;
    const auto field = [&](std::size_t at, std::size_t size) {
        return std::stoi(name.substr(at, size));
    };
    utc_time t;
    t.year = field(0, 4);
    t.month = field(5, 2);
    t.day = field(8, 2);
    t.hour = field(11, 2);
    t.minute = field(13, 2);
    t.second = field(15, 2);
    return t;
}

bool holds_wildcard(const std::string& text)
{
    return text.find_first_of("*?[") != std::string::npos;
}

// The text with a backslash before each wildcard character and backslash.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A filter pattern that matches the text exactly: rsync reads backslashes as escapes
// only in a pattern that holds a wildcard, so only such a pattern is escaped.
std::string exact_pattern(const std::string& text)
{
    return holds_wildcard(text) ? escaped(text) : text;
}

// The daemon matches each component of a path it is given that holds a wildcard
// against the folder's entries (with backslash escapes), and takes the others as they
// are: each component is written so that it names itself alone.
std::string exact_daemon_path(const std::vector<std::string>& components)
{
    std::string path;
    for (const std::string& component : components)
        path += "/" + exact_pattern(component);
    return path;
}

// The components from the module's top down to backup/<label>: the hostpath's, then
// "backup" and the label, as the backup run's --backup-dir names them.
std::vector<std::string> folder_components(const rsync_job_settings& job)
{
    std::vector<std::string> components = split_nonempty(job.hostpath, "/");
    components.push_back("backup");
    components.push_back(job.label);
    return components;
}

// "[login@]host::module": --backup-dir is taken from the top of the module, whatever
// folder the share names below it.
std::string module_address(const rsync_job_settings& job)
{
    std::string address = job.login.empty() ? "" : job.login + "@";
    return address + job.host + "::" + job.share.substr(0, job.share.find('/'));
}

std::string time_limits_and_log(const std::string& log_file)
{
    return std::string(rsync_time_limits) + " --log-file=" + quote_argument(log_file);
}

// The message of a log line, after rsync's "date time [pid] ".
std::string_view message_of(std::string_view line)
{
    const std::size_t end_of_prefix = line.find("] ");
    return end_of_prefix == std::string_view::npos ? std::string_view()
                                                   : line.substr(end_of_prefix + 2);
}

// Skips count words (runs of non-blanks) and the blanks after each.
std::string_view after_words(std::string_view text, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::size_t word_end = text.find(' ');
        if (word_end == std::string_view::npos)
            return std::string_view();
        text.remove_prefix(word_end);
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    }
    return text;
}

}  // namespace

std::optional<int> keep_days_of(const std::string& written)
{
    if (written.empty())
        return 0;
    if (written.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::size_t first_digit = std::min(written.find_first_not_of('0'), written.size());
    const std::string digits = written.substr(first_digit);
    if (digits.size() > 5)
        return std::nullopt;
    const int days = digits.empty() ? 0 : std::stoi(digits);
    if (days > max_keep_days)
        return std::nullopt;
    return days;
}

std::vector<std::string> dated_copies_to_remove(const std::vector<std::string>& names,
                                                const utc_time& start, int keep_days)
{
    if (keep_days <= 0)
        return {};
    const long long start_seconds = utc_seconds(start);
    // Stamped after the run's start, a folder comes from a clock that was wrong: it is
    // never old enough, and never counts as the newest copy.
    std::vector<std::pair<long long, std::string>> dated;
    for (const std::string& name : names) {
        const std::optional<utc_time> stamped = stamp_time(name);
        if (stamped && utc_seconds(*stamped) <= start_seconds)
            dated.emplace_back(utc_seconds(*stamped), name);
    }
    std::sort(dated.begin(), dated.end());
    if (!dated.empty())
        dated.pop_back();  // the newest copy stays, however old it is
    std::vector<std::string> removed;
    const long long oldest_kept = start_seconds - keep_days * seconds_per_day;
    for (const auto& [seconds, name] : dated)
        if (seconds < oldest_kept)
            removed.push_back(name);
    return removed;
}

std::string dated_copies_listing_arguments(const rsync_job_settings& job,
                                           const std::string& log_file)
{
    std::string text = "--list-only -r " + time_limits_and_log(log_file);
    std::string folder;
    for (const std::string& component : folder_components(job)) {
        folder += "/" + component;
        text += " " + quote_argument("--include=" + exact_pattern(folder + "/"));
    }
    // The stamp's classes make the pattern a wildcard one: the folder is escaped always.
    text += " " + quote_argument("--include=" + escaped(folder + "/") + stamp_pattern + "/");
    text += " " + quote_argument("--exclude=*") + " " + quote_argument(module_address(job) + "/");
    return text;
}

std::vector<std::string> dated_folders_listed(const rsync_job_settings& job,
                                              std::string_view log_lines)
{
    const std::size_t depth = folder_components(job).size() + 1;
    std::vector<std::string> names;
    for (std::string_view line : text_lines(log_lines)) {
        // "drwxr-xr-x          4,096 2026/12/13 09:45:30 ann/backup/docs/<stamp>"
        const std::string_view entry = message_of(line);
        if (entry.size() < 10 || entry[0] != 'd')
            continue;
        const std::string path(after_words(entry, 4));
        const std::vector<std::string> components = split_nonempty(path, "/");
        if (components.size() == depth && is_dated_folder_name(components.back()))
            names.push_back(components.back());
    }
    return names;
}

std::vector<std::string> dated_folders_removed(std::string_view log_lines)
{
    std::vector<std::string> names;
    for (std::string_view line : text_lines(log_lines)) {
        // "*deleting   <stamp>/": the folder itself, after what it held.
        const std::string_view message = message_of(line);
        if (message.rfind("*deleting ", 0) != 0)
            continue;
        const std::string name(after_words(message, 1));
        if (name.size() > 1 && name.back() == '/' &&
            is_dated_folder_name(name.substr(0, name.size() - 1)))
            names.push_back(name.substr(0, name.size() - 1));
    }
    return names;
}

std::string dated_copies_removal_arguments(const rsync_job_settings& job,
                                           const std::string& empty_folder,
                                           const std::string& log_file,
                                           const std::vector<std::string>& names)
{
    std::string text = "-r --delete " + time_limits_and_log(log_file);
    // "name/***" is the folder and all it holds, and never a file of that name. Every
    // other entry is excluded, and so kept: rsync deletes no excluded entry.
    for (const std::string& name : names)
        text += " " + quote_argument("--include=/" + name + "/***");
    text += " " + quote_argument("--exclude=*") + " " + quote_argument(empty_folder) + " " +
            quote_argument(module_address(job) + exact_daemon_path(folder_components(job)) + "/");
    return text;
}

std::string text_after_removals(const std::string& words, int removed)
{
    if (removed <= 0)
        return words;
    return words + " (" + std::to_string(removed) +
           (removed == 1 ? " dated copy removed)" : " dated copies removed)");
}
