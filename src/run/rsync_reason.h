// rsync's own reason for a directory that failed: the first error line rsync writes to
// its log during the job, made fit to be shown, printed and logged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Longest reason the program keeps; a longer one is cut on a whole character.
constexpr std::size_t max_reason_bytes = 1000;

// The message of one line of rsync's log ("YYYY/MM/DD hh:mm:ss [pid] message") when it
// is one of rsync's error or warning reports: a daemon's refusal ("@ERROR: ..."), a
// message of its own ("rsync: ...", "ERROR: ...", "WARNING: ...", "[sender] ..."), a
// vanished file. Nothing for items, statistics, other notes, and for rsync's closing
// "rsync error: ... (code N)" line, which only restates the exit code.
std::optional<std::string_view> error_message_of_log_line(std::string_view line);

// The message as the program shows it: rsync's marker ("@ERROR: ", "ERROR: ",
// "WARNING: ", "rsync: ") and a role in brackets ("[sender] ") dropped, trailing blanks
// and line ends removed, each control character and each malformed UTF-8 sequence made
// "?", every occurrence of the password made "****" (a reason is never a way to see a
// password), and cut at max_reason_bytes on a whole character. Nothing when no text is
// left.
std::optional<std::string> shown_reason(std::string_view message, const std::string& password);
