// Finding and tidying rsync's reason in the lines of its log.
#include "run/rsync_reason.h"

#include <initializer_list>

#include "platform/text.h"
#include "run/itemized.h"

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the message starts after "YYYY/MM/DD hh:mm:ss [pid] ", or nothing when the line
// does not start so (a line rsync did not write, or a piece of one).
std::optional<std::size_t> message_start(std::string_view line)
{
    static constexpr std::string_view stamp = "0000/00/00 00:00:00 [";
    if (line.size() <= stamp.size())
        return std::nullopt;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        if (stamp[i] == '0' ? !is_digit(line[i]) : line[i] != stamp[i])
            return std::nullopt;
    }
    std::size_t i = stamp.size();
    const std::size_t digits_start = i;
    while (i < line.size() && is_digit(line[i]))
        ++i;
    if (i == digits_start || line.substr(i, 2) != "] ")
        return std::nullopt;
    return i + 2;
}

bool starts_with(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// A role in brackets as rsync puts it before some messages: "[sender] ", "[Receiver] ".
std::size_t role_length(std::string_view text)
{
    if (text.empty() || text[0] != '[')
        return 0;
    std::size_t end = text.find("] ");
    if (end == std::string_view::npos || end < 2 || end > 20)
        return 0;
    for (std::size_t i = 1; i < end; ++i) {
        char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return 0;
    }
    return end + 2;
}

std::string_view without_marker(std::string_view message)
{
    for (std::string_view marker : {"@ERROR: ", "@ERROR ", "@ERROR:", "ERROR: ", "WARNING: ",
                                    "rsync: "}) {
        if (starts_with(message, marker)) {
            message.remove_prefix(marker.size());
            break;
        }
    }
    message.remove_prefix(role_length(message));
    return message;
}

void replace_all(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::optional<std::string_view> error_message_of_log_line(std::string_view line)
{
    std::optional<std::size_t> start = message_start(line);
    if (!start)
        return std::nullopt;
    std::string_view message = line.substr(*start);
    // rsync's closing line names the exit code in words, which the outcome already shows.
    if (starts_with(message, "rsync error: ") || starts_with(message, "rsync warning: "))
        return std::nullopt;
    for (std::string_view form : {"@ERROR", "ERROR: ", "WARNING: ", "rsync: ",
                                  "file has vanished: ", "IO error encountered"}) {
        if (starts_with(message, form))
            return message;
    }
    if (role_length(message) > 0)
        return message;
    return std::nullopt;
}

std::optional<std::string> shown_reason(std::string_view message, const std::string& password)
{
    std::string_view kept = without_marker(message);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\r' || kept.back() == '\n'))
        kept.remove_suffix(1);
    // rsync writes a byte it deems unprintable as "\#" and three octal digits (in its log
    // file even the second byte of "É"): the bytes come back, so that a name reads as the
    // user wrote it; what is still no printable character is then shown as "?".
    const std::string raw = without_rsync_escapes(kept);
    std::string text;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t start = i;
        const char32_t c = decode_utf8(raw, i);
        const bool malformed = c == 0xFFFD && raw.compare(start, i - start, "\xEF\xBF\xBD") != 0;
        if (malformed || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 ||
            c == 0x2029)
            text += '?';
        else
            text.append(raw, start, i - start);
    }
    // A password could only come back from a server or a configuration mistake; it is
    // hidden before the text is cut, so no cut leaves a piece of it.
    replace_all(text, password, "****");
    if (text.empty())
        return std::nullopt;
    return cut_on_character(text, max_reason_bytes);
}
