// Reading what the server holds with a dry run of a pull.
#include "run/server_files.h"

#include <cstdio>

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"
#include "run/restore_arguments.h"
#include "run/run_state.h"

namespace {

// A reading only asks: a server that does not take the connection within ten seconds is
// reported as not answering. Every item is shown (-ii), whatever the local folder holds.
constexpr const char* reading_options =
    "-n -ii -a -8 --contimeout=10 --timeout=600 --from0";

}  // namespace

// True only when every nonempty line reports a missing entry (a link_stat or change_dir failure
// with "No such file or directory") or is rsync's aftermath of one, and at least one such report
// is present; the aftermath lines alone, or any other line, give false.
bool says_only_missing_entries(const std::string& errors)
{
    bool any_missing = false;
    for (std::string_view line : text_lines(errors)) {
        if (line.empty())
            continue;
        bool missing = (line.find("link_stat") != std::string::npos ||
                        line.find("change_dir") != std::string::npos) &&
                       line.find("No such file or directory") != std::string::npos;
        bool aftermath = line.starts_with("rsync error: some files/attrs were not transferred") ||
                         line.find("read error: Connection reset by peer") != std::string::npos;
        if (!missing && !aftermath)
            return false;
        any_missing = any_missing || missing;
    }
    return any_missing;
}

// Each name is written with the '\0' that ends c_str (size + 1 bytes), the form --from0 reads;
// after a short write nothing more is written, and a failed close also gives false.
bool write_entry_list(const std::string& path, const std::vector<std::string>& entries)
{
    // Binary: a line break inside a name must reach rsync as it stands.
    std::FILE* file = open_text_file(path, "wb");
    if (file == nullptr)
        return false;
    bool written = true;
    for (const std::string& entry : entries)
        written = written && std::fwrite(entry.c_str(), 1, entry.size() + 1, file) == entry.size() + 1;
    return std::fclose(file) == 0 && written;
}

server_files read_server_files(const server_login& login, const std::vector<std::string>& entries,
                               bool recursive, const std::string& list_file,
                               const std::string& empty_folder)
{
    server_files files;
    std::string list_form;
    // Without a list rsync is not run: the result stands as a failure to start, with a message
    // naming the list file.
    if (!write_entry_list(list_file, entries) || to_rsync_path(list_file, false, list_form) != 0) {
        files.result = run_failed_to_start;
        files.errors = "the list of wanted paths cannot be written: " + list_file;
        return files;
    }
    // -r lists everything below the wanted paths and -d only the paths themselves; the module top
    // is the source of the dry-run pull and empty_folder its destination.
    std::string arguments = std::string(reading_options) + (recursive ? " -r" : " -d") + " " +
                            quote_argument(std::string("--out-format=") + rsync_item_format) +
                            " " + quote_argument("--files-from=" + list_form) + " " +
                            quote_argument(place_of(login.where).module_top) + " " +
                            quote_argument(empty_folder);
    // rsync takes the daemon password from RSYNC_PASSWORD, so it never appears in the arguments.
    set_env_utf8("RSYNC_PASSWORD", login.password);
    captured_output captured;
    files.result = run_program_capturing(rsync_program_name(), arguments, the_run.bin_dir,
                                         abort_requested, captured);
    // The list file is removed whatever rsync's result.
    remove_file(list_file);
    files.errors = captured.errors;
    // Output lines that parse_rsync_item rejects are dropped; only parsed items are kept.
    for (std::string_view line : text_lines(captured.output)) {
        if (std::optional<rsync_item> item = parse_rsync_item(line))
            files.items.push_back(std::move(*item));
    }
    // Exit code 23 is rsync's partial transfer; it still counts as read when the errors only say
    // that some wanted entries do not exist, for example a path deleted on the server.
    files.read = files.result == exited_with(0) ||
                 (files.result == exited_with(23) && says_only_missing_entries(captured.errors));
    return files;
}

std::string failure_reason(const server_files& files)
{
    return listing_failure_reason(files.result, files.errors);
}
