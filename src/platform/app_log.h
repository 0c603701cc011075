// The application log: one timestamped line per call, appended to quorvel.log and
// closed again at once, so other programs always read whole lines.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/format_check.h"

// Sets the log path (separators fixed), writes the banner line of 67 asterisks and then
// "Application start". Appends when append is true, else truncates. False when the file
// cannot be opened or is no plain file (a pipe, a device); the caller decides what that
// means for the run.
bool open_app_log(const std::string& path, bool append);

// Formats the message (cut at 4095 bytes, trailing line breaks removed) and appends it
// with a UTC timestamp. Before open_app_log, or when the file is missing or cannot be
// opened, the line is discarded; the file is never created here.
void log_line(const char* format, ...) QUORVEL_PRINTF_FORMAT(1, 2);

// The bytes log_line writes for a message at the given time:
// "YYYY-MM-DD hh:mm:ss - message\n", with the message's trailing CR and LF removed.
std::string format_log_line(const utc_time& when, std::string message);
