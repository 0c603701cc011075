// Reading an rsync client log while rsync appends to it, and the progress line.
#include "run/rsync_progress.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/text.h"
#include "run/outcome.h"
#include "run/rsync_reason.h"

namespace {

// Enough of a line to see its date, time, process id and item code, or the whole of
// a reason the program shows.
constexpr std::size_t kept_line_bytes = max_reason_bytes + 64;

// The most read in one call: the caller waits for it before it looks at the abort flag.
constexpr std::size_t most_bytes_per_read = 4u << 20;

// "2026/12/13 05:04:41 [26706] <f+++++++++ name": the item code follows the first "] ".
bool itemizes_a_file(std::string_view line)
{
    // The item code starts after the first "] ", the one that closes the process id.
    std::size_t end_of_prefix = line.find("] ");
    // The leading digit demands the date prefix, so a bare "<f..." line, such as the second half
    // of a name with a raw line break, counts as no file.
    if (end_of_prefix == std::string_view::npos || line.empty() || line[0] < '0' || line[0] > '9')
        return false;
    std::string_view item = line.substr(end_of_prefix + 2);
    // The item code is 11 characters followed by a blank: direction, f for a file, then nine
    // attribute flags. For example "<f+++++++++ a" passes, while "cd+++..." and the cut "<f+++" do
    // not.
    return item.size() > 11 && (item[0] == '<' || item[0] == '>') && item[1] == 'f' &&
           item[11] == ' ';
}

std::filesystem::path native_path(const std::string& utf8)
{
    // Builds the path from the UTF-8 bytes, so names outside ASCII open the same file wherever the
    // native narrow encoding differs.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string two_digits(std::uint64_t n)
{
    // Pads to two digits: 5 gives "05", 59 stays "59".
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

void take_log_bytes(rsync_log_lines& lines, std::string_view bytes)
{
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view piece = bytes.substr(0, end);
        if (lines.line_start.size() < kept_line_bytes)
            lines.line_start.append(piece.substr(0, kept_line_bytes - lines.line_start.size()));
        // Without a newline, the partial line waits in line_start for the next call.
        if (end == std::string_view::npos)
            return;
        // A line that itemizes a file is never checked for an error, and once an error is kept,
        // later lines are not checked either.
        if (itemizes_a_file(lines.line_start)) {
            ++lines.files_sent;
        } else if (!lines.first_error) {
            if (std::optional<std::string_view> message = error_message_of_log_line(lines.line_start))
                lines.first_error = std::string(*message);
        }
        lines.line_start.clear();
        bytes.remove_prefix(end + 1);
    }
}

rsync_log_follower follow_rsync_log(const std::string& path)
{
    rsync_log_follower follower;
    follower.path = path;
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(native_path(path), error);
    // When the size cannot be read (for example, the log does not exist yet), offset 0 makes
    // everything later written count as this run's.
    follower.offset = error ? 0 : size;
    return follower;
}

bool read_new_log_lines(rsync_log_follower& follower)
{
    // The stream opens lazily. A failed open leaves file empty, so the next call tries again.
    if (!follower.file) {
        std::ifstream file(native_path(follower.path), std::ios::binary);
        if (!file)
            return false;
        file.seekg(static_cast<std::streamoff>(follower.offset));
        if (!file)
            return false;
        follower.file = std::move(file);
    }
    std::ifstream& file = *follower.file;
    // Reading past the end last time set the stream's end flag; rsync may have written
    // since.
    file.clear();
    // Seeking to where the last read ended drops what the stream kept of the end it saw,
    // so that what rsync appended since is read on every system.
    file.seekg(static_cast<std::streamoff>(follower.offset));
    std::string buffer(64 << 10, '\0');
    // Reads 64 KiB at a time until nothing comes or about 4 MiB have been taken. What is left
    // waits for the next call.
    for (std::size_t total = 0; total < most_bytes_per_read;) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::size_t got = static_cast<std::size_t>(file.gcount());
        if (got == 0)
            break;
        take_log_bytes(follower.lines, std::string_view(buffer.data(), got));
        follower.offset += got;
        total += got;
    }
    return true;
}

std::string appended_log_text(const rsync_log_follower& follower, std::size_t most_bytes)
{
    // A separate stream reads from the follower's current offset, leaving the follower's own
    // stream and offset untouched.
    std::ifstream file(native_path(follower.path), std::ios::binary);
    file.seekg(static_cast<std::streamoff>(follower.offset));
    if (!file)
        return std::string();
    std::string text(most_bytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Shrinks the text to what was actually there.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

namespace {

std::vector<std::string_view> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        // Splits on blanks only: runs of blanks yield no empty words, and tabs stay inside words.
        std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        // min turns npos into the end of the text for the last word.
        std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

bool made_of(std::string_view word, std::string_view characters)
{
    // An empty word never counts as made of the characters.
    return !word.empty() && word.find_first_not_of(characters) == std::string_view::npos;
}

// "7.35MB/s", "0.00kB/s", "123.45GB/s", "512B/s".
bool is_rate(std::string_view word)
{
    constexpr std::string_view per_second = "B/s";
    // At least one character must come before "B/s", so "B/s" alone is rejected.
    if (word.size() <= per_second.size() || word.substr(word.size() - per_second.size()) != per_second)
        return false;
    std::string_view number = word.substr(0, word.size() - per_second.size());
    // At most one unit letter is removed before checking the number.
    if (!number.empty() && std::string_view("kKMGTP").find(number.back()) != std::string_view::npos)
        number.remove_suffix(1);
    // made_of runs first, so front() is never called on an empty number: "512B/s" passes, while
    // ".MB/s" fails on its leading dot.
    return made_of(number, "0123456789.") && number.front() != '.';
}

}  // namespace

std::optional<file_in_flight> file_in_flight_of(std::string_view output_tail)
{
    // Only the text after the last carriage return is the current report.
    const std::size_t last_return = output_tail.rfind('\r');
    if (last_return == std::string_view::npos)
        return std::nullopt;
    std::string_view report = output_tail.substr(last_return + 1);
    // A newline after the report means the file has finished and the next one has not started
    // moving.
    if (report.find('\n') != std::string_view::npos)
        return std::nullopt;
    // Bytes, percentage, rate and time to go; a closing report adds "(xfr#...".
    std::vector<std::string_view> words = words_of(report);
    // A closing report has extra words ("(xfr#2," "to-chk=0/3)"), so only exactly four words mean
    // a file still moving.
    if (words.size() != 4)
        return std::nullopt;
    std::string_view bytes = words[0], percent = words[1];
    // The length limits keep stoi well within an int: the percentage has at most three digits.
    if (!made_of(bytes, "0123456789,") || bytes.front() == ',' || bytes.size() > 32 ||
        percent.size() < 2 || percent.size() > 4 || percent.back() != '%' ||
        !made_of(percent.substr(0, percent.size() - 1), "0123456789") || !is_rate(words[2]) ||
        words[2].size() > 16 || !made_of(words[3], "0123456789:"))
        return std::nullopt;
    const int share = std::stoi(std::string(percent.substr(0, percent.size() - 1)));
    // A value such as "280%" gives 280 and is rejected.
    if (share > 100)
        return std::nullopt;
    return file_in_flight{std::string(bytes), share, std::string(words[2])};
}

void read_rest_of_log(rsync_log_follower& follower, std::uintmax_t most_bytes)
{
    const std::uintmax_t start = follower.offset;
    for (;;) {
        // Stops when a read fails, brings nothing new, or the bytes since start reach most_bytes.
        // One read can take up to about 4 MiB, so the total may pass most_bytes by that much.
        const std::uintmax_t before = follower.offset;
        if (!read_new_log_lines(follower) || follower.offset == before ||
            follower.offset - start >= most_bytes)
            return;
    }
}

namespace {

// m:ss, or h:mm:ss from an hour on.
std::string elapsed_text(std::uint64_t elapsed_seconds)
{
    // For example, 3725 gives 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05"; 135 gives
    // "2:15".
    const std::uint64_t hours = elapsed_seconds / 3600;
    const std::uint64_t minutes = elapsed_seconds / 60 % 60;
    const std::uint64_t seconds = elapsed_seconds % 60;
    std::string time = hours > 0 ? std::to_string(hours) + ":" + two_digits(minutes)
                                 : std::to_string(minutes);
    return time + ":" + two_digits(seconds);
}

}  // namespace

std::string busy_wait_text(int next_try, std::uint64_t elapsed_seconds)
{
    return "Waiting for the busy server... try " + std::to_string(next_try) + ", " +
           elapsed_text(elapsed_seconds);
}

std::string progress_text(std::optional<std::uint64_t> files_sent, std::uint64_t elapsed_seconds,
                          const std::optional<file_in_flight>& sending)
{
    const std::string time = elapsed_text(elapsed_seconds);
    std::string text = std::string(running_text) + " ";
    if (files_sent)
        text += with_thousands(*files_sent) + (*files_sent == 1 ? " file" : " files") + " sent, ";
    text += time;
    if (sending)
        text += " - " + sending->bytes + " bytes (" + std::to_string(sending->percent) + "%), " +
                sending->rate;
    return text;
}
