// The text conversions of local paths into rsync's path forms.
#include "exec/drive_path.h"

#include "platform/text.h"

namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// Appends "/" + component for every non-empty component of the text.
void append_components(const std::string& text, const char* separators, std::string& out)
{
    for (const std::string& component : split_nonempty(text, separators))
        out.append("/").append(component);
}

bool is_network_path(const std::string& path)
{
    return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

// Where the root of a network path ends: after "\\server\share"; npos without a share.
std::size_t network_root_end(const std::string& path)
{
    std::size_t server_end = path.find_first_of("/\\", 2);
    if (server_end == 2 || server_end == std::string::npos)
        return std::string::npos;
    std::size_t share_start = server_end + 1;
    if (share_start >= path.size() || is_separator(path[share_start]))
        return std::string::npos;
    std::size_t share_end = path.find_first_of("/\\", share_start);
    return share_end == std::string::npos ? path.size() : share_end;
}

}  // namespace

int to_cygdrive_path(const std::string& input, bool trailing_separator, std::string& out)
{
    // The prefix comes first, so that a refused path leaves exactly it behind.
    out = "/cygdrive/";
    if (input.size() < 3)
        return drive_path_too_short;
    if (input[1] != ':' || !is_separator(input[2]))
        return drive_path_refused;

    char drive = input[0];
    // Only ASCII capitals change: the drive "letter" is not checked to be a letter.
    if (drive >= 'A' && drive <= 'Z')
        drive = static_cast<char>(drive - 'A' + 'a');
    out.push_back(drive);
    append_components(input.substr(3), "/\\", out);
    if (trailing_separator)
        out.push_back('/');
    return 0;
}

int to_posix_rsync_path(const std::string& input, bool trailing_separator, std::string& out)
{
    out.clear();
    if (input.empty())
        return drive_path_too_short;
    // A relative path would be taken relative to rsync's working directory (bin), never
    // the directory the user meant.
    if (input[0] != '/')
        return drive_path_refused;

    // A backslash is an ordinary file-name character here, not a separator.
    append_components(input, "/", out);
    if (out.empty() || trailing_separator)
        out.push_back('/');
    return 0;
}

int to_windows_rsync_path(const std::string& input, bool trailing_separator, std::string& out)
{
    std::vector<std::string> names = split_nonempty(input, "/\\");
    if (!names.empty() && (names.back().back() == '.' || names.back().back() == ' ')) {
        out.clear();
        return drive_path_refused;
    }
    if (!is_network_path(input)) {
        int result = to_cygdrive_path(input, trailing_separator, out);
        if (result != 0)
            out.clear();
        return result;
    }
    out.clear();
    if (network_root_end(input) == std::string::npos)
        return drive_path_refused;
    out = "/";
    append_components(input, "/\\", out);
    if (trailing_separator)
        out.push_back('/');
    return 0;
}

std::string without_final_separators(const std::string& windows_path)
{
    std::size_t end = windows_path.size();
    while (end > 0 && is_separator(windows_path[end - 1]))
        --end;
    // A drive root: "D:" alone would name the drive's current directory.
    if (end == 2 && windows_path[1] == ':' && windows_path.size() > 2)
        return windows_path.substr(0, 3);
    // A share root: the share itself is reached only with its separator.
    if (is_network_path(windows_path) && end < windows_path.size() &&
        network_root_end(windows_path) == end)
        return windows_path.substr(0, end + 1);
    return windows_path.substr(0, end);
}
