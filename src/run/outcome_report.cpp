// The outcome report of a run: its text, its variables and where they go.
#include "run/outcome_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/app_log.h"
#include "platform/environment.h"
#include "platform/standard_error.h"
#include "platform/text.h"
#include "run/outcome.h"
#include "run/rsync_arguments.h"

namespace {

// Begins each standard-error line; the log lines below are written without it.
constexpr const char* line_prefix = "quorvel: ";

std::string hex_escape(const char* form, unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, form, value);
    return buffer;
}

// The escape for the character text[start, end) decoded as c, or no value when it
// stands for itself inside quotes.
std::optional<std::string> escape_of(const std::string& text, std::size_t start,
                                     std::size_t end, char32_t c)
{
    // The short escapes come before the control-character test, so a newline gives \n, not \x0A.
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    if (c < 0x20 || c == 0x7F)
        return hex_escape("\\x%02X", c);
    if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029)
        return hex_escape("\\u%04X", c);
    // A decoded 0xFFFD whose bytes are not its own three-byte encoding is shown byte by byte as
    // \xHH, so "cut\xC3" gives \xC3, while a real 0xFFFD stands for itself.
    if (c == 0xFFFD && text.compare(start, end - start, "\xEF\xBF\xBD") != 0) {
        std::string bytes;
        for (std::size_t k = start; k < end; ++k)
            bytes += hex_escape("\\x%02X", static_cast<unsigned char>(text[k]));
        return bytes;
    }
    return std::nullopt;
}

// How a failed command ended, as its report line says it.
std::string how_command_ended(const run_result& result)
{
    switch (result.end) {
    case run_end::exited:
        // Statuses from first_windows_error_status up print as 8-digit hex, e.g. 0xC0000005; the
        // 16-byte buffer holds 0x, the digits and the terminator.
        if (result.code >= first_windows_error_status) {
            char status[16];
            std::snprintf(status, sizeof status, "0x%08X", static_cast<unsigned>(result.code));
            return std::string("ended with status ") + status;
        }
        return "exit code " + std::to_string(result.code);
    case run_end::killed_by_signal:
        return "killed by signal " + std::to_string(result.code);
    case run_end::failed_to_start: return "could not be started";
    case run_end::exit_unreadable: return "exit code unreadable";
    case run_end::aborted: return "stopped";
    case run_end::no_program: return "no program";
    }
    return "";
}

}  // namespace

// Escapes and decides on quotes in one pass, but returns text untouched when no quotes are needed;
// so a backslash outside a Windows path, doubled in escaped, need not force quotes: /srv/a\b comes
// back as it was, while /srv/a\b c is quoted with the backslash doubled.
std::string one_line_text(const std::string& text, bool always_quoted)
{
    // In a Windows path (on a drive or a network share) the backslash is the separator:
    // doubled, it would no longer read as the path the user wrote.
    const bool windows_path = (text.size() >= 2 && text[1] == ':') ||
                              (text.size() >= 2 && text[0] == '\\' && text[1] == '\\');
    std::string escaped;
    bool quote = always_quoted || text.empty();
    // No increment here: decode_utf8 moves i past one character, so [start, i) holds that
    // character's bytes.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        char32_t c = decode_utf8(text, i);
        // A Windows path's separator is copied single and leaves the quote decision alone.
        if (windows_path && c == '\\') {
            escaped.push_back('\\');
        } else if (std::optional<std::string> escape = escape_of(text, start, i, c)) {
            escaped += *escape;
            // Bare text escapes nothing, so a backslash there is only a backslash.
            quote = quote || c != '\\';
        } else {
            // A blank needs no escape but is the one such character that forces quotes, so my
            // photos comes back in quotes.
            escaped.append(text, start, i - start);
            quote = quote || c == ' ';
        }
    }
    return quote ? "\"" + escaped + "\"" : text;
}

std::string directory_failure_text(const directory_failure& failure)
{
    // Label always quoted, path only when needed: dir3 "photos" /srv/photos: Error in socket I/O
    // (10), the number being errorcode.
    std::string text = failure.section + " " + one_line_text(failure.label, true) + " " +
                       one_line_text(failure.local_path, false) + ": " +
                       outcome_text(failure.result) + " (" +
                       std::to_string(errorcode(failure.result)) + ")";
    // The reason is one safe line already (shown_reason), and the line's last field.
    if (failure.reason)
        text += ": " + *failure.reason;
    return text;
}

std::string command_failure_text(const command_failure& failure)
{
    // The program is always quoted, so an empty one shows as "".
    return failure.section + " cmd" + std::to_string(failure.index) + " " +
           one_line_text(failure.program, true) + ": " + how_command_ended(failure.result);
}

std::string outcome_report_text(int succeeded, int failed,
                                const std::vector<directory_failure>& failures,
                                const std::vector<command_failure>& commands)
{
    // Label, path and program go through one_line_text, so each failure adds one line after the
    // summary, in the order of the vectors.
    std::string report = line_prefix + std::to_string(succeeded) + " succeeded, " +
                         std::to_string(failed) + " failed.\n";
    for (const directory_failure& failure : failures)
        report += line_prefix + directory_failure_text(failure) + "\n";
    for (const command_failure& failure : commands)
        report += line_prefix + command_failure_text(failure) + "\n";
    return report;
}

int failed_commands_of(const std::vector<command_failure>& commands, const std::string& section)
{
    // Sections must match exactly; the report counts "prerun" with it.
    return static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                          [&](const command_failure& c) { return c.section == section; }));
}

std::string failed_labels_text(const std::vector<directory_failure>& failures)
{
    std::string labels;
    for (const directory_failure& failure : failures) {
        // Blanks go only between labels, so no failures give an empty string.
        if (!labels.empty())
            labels += ' ';
        labels += quote_if_needed(failure.label);
    }
    return labels;
}

void report_directory_outcomes()
{
    write_standard_error(outcome_report_text(the_run.succeeded, the_run.failed, the_run.failures,
                                             the_run.command_failures));
    // Set right after the write, so report_command_failure prints failures recorded from now on by
    // itself.
    the_run.outcome_reported = true;
    // The log alone tells the outcome too; the exit lines follow it.
    log_line("Finished. %d succeeded, %d failed.", the_run.succeeded, the_run.failed);
    for (const directory_failure& failure : the_run.failures)
        log_line("%s", directory_failure_text(failure).c_str());
    // QUORVEL_PRERUN_FAILED counts only failures recorded under the section "prerun".
    set_env_utf8("QUORVEL_SUCCEEDED", std::to_string(the_run.succeeded));
    set_env_utf8("QUORVEL_FAILED", std::to_string(the_run.failed));
    set_env_utf8("QUORVEL_FAILED_LABELS", failed_labels_text(the_run.failures));
    set_env_utf8("QUORVEL_PRERUN_FAILED",
                 std::to_string(failed_commands_of(the_run.command_failures, "prerun")));
}

void report_command_failure(const command_failure& failure)
{
    // Always recorded: one from before the report is among its lines, and each stays in
    // the_run.command_failures for the prerun count.
    the_run.command_failures.push_back(failure);
    if (the_run.outcome_reported)
        write_standard_error(line_prefix + command_failure_text(failure) + "\n");
}
