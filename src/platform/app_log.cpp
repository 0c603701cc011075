// The application log writer.
#include "platform/app_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/files.h"
#include "platform/separators.h"
#include "platform/text.h"

namespace {

std::string log_path;

}  // namespace

bool open_app_log(const std::string& path, bool append)
{
    log_path = with_fixed_separators(path);

    // A pipe or device in the file's place is no log: opening a pipe would wait for a
    // reader for ever, and log_line would discard every line anyway.
    if (query_path(log_path) == path_kind::special_file)
        return false;
    std::FILE* file = open_text_file(log_path, append ? "a" : "w");
    if (file == nullptr)
        return false;
    std::fputs(std::string(67, '*').append("\n").c_str(), file);
    std::fclose(file);
    log_line("Application start");
    return true;
}

std::string format_log_line(const utc_time& when, std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return format_utc(when, utc_text_form::date_and_time) + " - " + message + "\n";
}

void log_line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = vformat_cut(max_message_bytes, format, args);
    va_end(args);
    utc_time now = current_utc_time();

    // A deleted log stays deleted until the next run opens it again.
    if (log_path.empty() || !plain_file_exists(log_path))
        return;
    std::FILE* file = open_text_file(log_path, "a");
    if (file == nullptr)
        return;
    std::string line = format_log_line(now, std::move(message));
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}
