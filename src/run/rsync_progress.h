// The progress of one rsync run, read from the client log rsync appends to (one line
// per item with -i), so that the running box can show how far a long backup has got.
// It works alike wherever rsync runs, since it reads a file rather than rsync's output.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

// Counts the files in the log lines fed to it and keeps the first error rsync reports.
// Lines arrive in pieces of any size; a line of any length or content is taken without
// harm (only its start is looked at).
struct rsync_log_lines {
    std::uint64_t files_sent = 0;
    std::optional<std::string> first_error;  // its message, as rsync_reason.h finds it
    std::string line_start;  // the start of the line not yet ended
};

// Reads the bytes: every completed line that itemizes a file transfer ("<f" or ">f"
// after rsync's "date time [pid] " prefix) counts one file; the first completed line
// that reports an error (error_message_of_log_line) is kept, its first kilobyte or so.
void take_log_bytes(rsync_log_lines& lines, std::string_view bytes);

// The log of one rsync run, followed from where it ended when the run started.
struct rsync_log_follower {
    std::string path;
    std::uintmax_t offset = 0;  // where the next read begins: first, where this run's lines begin
    std::optional<std::ifstream> file;
    rsync_log_lines lines;
};

// Starts following the log at path: what it holds now belongs to earlier runs. A log
// that does not exist yet is looked for again at each read.
rsync_log_follower follow_rsync_log(const std::string& path);

// Reads what rsync has appended since the last call (at most a few MiB at a time, so a
// call stays short) and counts it. The file once opened stays open, so a log deleted or
// replaced meanwhile is still read where rsync writes it. False while the log cannot be
// opened.
bool read_new_log_lines(rsync_log_follower& follower);

// What rsync has appended to the log since the follower began, at most most_bytes of it;
// empty when the log cannot be read. The follower itself is not moved.
std::string appended_log_text(const rsync_log_follower& follower, std::size_t most_bytes);

// The file rsync is sending now, as its own progress output (--progress on its standard
// output) last showed it.
struct file_in_flight {
    std::string bytes;  // bytes of it sent so far, as rsync writes them: "8,421,376"
    int percent = 0;
    std::string rate;   // as rsync writes it: "7.35MB/s"
    bool operator==(const file_in_flight&) const = default;
};

// The report after the last carriage return of rsync's progress output (the tail of it
// is enough): "   8,421,376  28%    7.35MB/s    0:00:02". Nothing when that report is
// the closing one of a file ("... (xfr#2, to-chk=0/3)"), when a line follows it (the
// next file has not started moving), or when it is cut or not in that form.
std::optional<file_in_flight> file_in_flight_of(std::string_view output_tail);

// Reads what rsync appended and is still unread, at most about most_bytes of it: the
// rest of the log once rsync has ended, so that its last lines are seen too.
void read_rest_of_log(rsync_log_follower& follower, std::uintmax_t most_bytes);

// The running box's second line: "Working... 1,234 files sent, 2:15" (the time as
// m:ss, or h:mm:ss from an hour on); "Working... 2:15" when the count is unknown. A file
// in flight follows: "Working... 3 files sent, 2:15 - 8,421,376 bytes (28%), 7.35MB/s".
std::string progress_text(std::optional<std::uint64_t> files_sent, std::uint64_t elapsed_seconds,
                          const std::optional<file_in_flight>& sending = std::nullopt);

// The running box's second line while the directory waits for a busy server before its
// next try: "Waiting for the busy server... try 2, 0:05".
std::string busy_wait_text(int next_try, std::uint64_t elapsed_seconds);
