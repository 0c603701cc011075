// Listing a daemon's folders with rsync and reading what it prints.
#include "run/server_listing.h"

#include <algorithm>

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "run/itemized.h"

namespace {

// Asking needs no patience: a server that has not taken the connection, or has not
// said anything, within ten seconds is reported as not answering.
constexpr const char* listing_options = "--list-only --contimeout=10 --timeout=10";

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The next field of blank-separated text at pos; pos moves past it (not past the blanks
// after it).
std::string_view next_field(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && is_blank(line[pos]))
        ++pos;
    std::size_t start = pos;
    while (pos < line.size() && !is_blank(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

bool all_digits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "drwxr-xr-x  4,096 2026/12/13 09:21:13 name": the size may hold the locale's digit
// separators; exactly one blank stands between the time and the name, which may begin
// with blanks of its own.
std::optional<server_entry> parse_entry(std::string_view line)
{
    std::size_t pos = 0;
    std::string_view mode = next_field(line, pos);
    std::string_view size = next_field(line, pos);
    std::string_view date = next_field(line, pos);
    std::string_view time = next_field(line, pos);
    if (mode.size() < 10 || date.size() != 10 || time.size() != 8 || pos >= line.size() ||
        !is_blank(line[pos]))
        return std::nullopt;
    std::string digits;
    for (char c : size)
        if (c != ',' && c != '.' && c != '\'')
            digits += c;
    if (!all_digits(digits) || digits.size() > 19 || date[4] != '/' || date[7] != '/' ||
        time[2] != ':' || time[5] != ':')
        return std::nullopt;
    server_entry entry;
    entry.kind = mode[0];
    entry.size = std::stoull(digits);
    entry.modified = std::string(date) + " " + std::string(time);
    std::replace(entry.modified.begin(), entry.modified.end(), '/', '-');
    entry.path = without_rsync_escapes(line.substr(pos + 1));
    if (entry.path.empty())
        return std::nullopt;
    return entry;
}

bool has_wildcard(const std::string& text)
{
    return text.find_first_of("*?[") != std::string::npos;
}

// rsync reads a backslash as an escape only in a name or pattern that holds a wildcard;
// then every special character must be escaped to stand for itself.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '*' || c == '?' || c == '[')
            out += '\\';
        out += c;
    }
    return out;
}

std::string literal_name(const std::string& text)
{
    return has_wildcard(text) ? escaped(text) : text;
}

// One argument of the text, quoted when it holds a blank or a quote, and also when it
// holds a wildcard: a Cygwin-based rsync expands unquoted wildcards in its command line.
std::string argument(const std::string& text)
{
    return has_wildcard(text) ? quote_argument(text) : quote_if_needed(text);
}

// "/a/b/" for a folder on the way, "/a/b/c" for what the path names; a part without a
// name matches any one entry.
std::string include_pattern(const std::vector<path_part>& parts, std::size_t count, bool on_the_way)
{
    bool wildcard = false;
    for (std::size_t i = 0; i < count; ++i)
        wildcard = wildcard || !parts[i] || has_wildcard(*parts[i]);
    std::string pattern;
    for (std::size_t i = 0; i < count; ++i)
        pattern += "/" + (!parts[i] ? std::string("*") : wildcard ? escaped(*parts[i]) : *parts[i]);
    return on_the_way ? pattern + "/" : pattern;
}

}  // namespace

std::vector<server_entry> parse_listing(std::string_view text)
{
    std::vector<server_entry> entries;
    for (std::string_view line : text_lines(text)) {
        std::optional<server_entry> entry = parse_entry(line);
        if (entry && entry->path != ".")
            entries.push_back(std::move(*entry));
    }
    return entries;
}

std::string listing_arguments(const server_login& login, const std::string& folder,
                              const std::vector<std::vector<path_part>>& wanted)
{
    std::string text = listing_options;
    if (!wanted.empty()) {
        std::vector<std::string> patterns;
        for (const std::vector<path_part>& parts : wanted)
            for (std::size_t count = 1; count <= parts.size(); ++count) {
                std::string pattern = include_pattern(parts, count, count < parts.size());
                if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
                    patterns.push_back(pattern);
            }
        text += " -r";
        for (const std::string& pattern : patterns)
            text += " " + argument("--include=" + pattern);
        text += " " + argument("--exclude=*");
    }
    return text + " " + argument(daemon_address(login.where, literal_name(folder)));
}

server_listing list_server_folder(const std::string& bin_dir, const server_login& login,
                                  const std::string& folder,
                                  const std::vector<std::vector<path_part>>& wanted,
                                  const std::atomic<bool>& abort_flag)
{
    server_listing listing;
    set_env_utf8("RSYNC_PASSWORD", login.password);
    captured_output captured;
    listing.result = run_program_capturing(rsync_program_name(),
                                           listing_arguments(login, folder, wanted), bin_dir,
                                           abort_flag, captured);
    listing.entries = parse_listing(captured.output);
    if (!listed_whole(listing))
        listing.reason = listing_failure_reason(listing.result, captured.errors);
    return listing;
}

std::string server_key(const server_login& login)
{
    return ascii_lowercase(login.where.host) + '\0' + login.where.share + '\0' +
           login.where.hostpath + '\0' + login.where.login + '\0' + login.password;
}

bool listed_whole(const server_listing& listing)
{
    return listing.result == exited_with(0);
}

std::string listing_failure_reason(const run_result& result, const std::string& errors)
{
    switch (result.end) {
    case run_end::failed_to_start:
    case run_end::no_program:
        return "rsync could not be started";
    case run_end::exit_unreadable:
        return "rsync's exit code could not be read";
    case run_end::aborted:
        return "stopped";
    case run_end::killed_by_signal:
    case run_end::exited:
        break;
    }
    std::string summary;
    std::size_t start = 0;
    while (start < errors.size()) {
        std::size_t end = errors.find('\n', start);
        if (end == std::string::npos)
            end = errors.size();
        std::string line = errors.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || is_blank(line.back())))
            line.pop_back();
        if (line.empty())
            continue;
        if (line.rfind("rsync error: ", 0) != 0)
            return line;
        if (summary.empty())
            summary = line;
    }
    if (!summary.empty())
        return summary;
    if (result.end == run_end::killed_by_signal)
        return "rsync was killed by signal " + std::to_string(result.code);
    return "rsync ended with code " + std::to_string(result_number(result));
}
