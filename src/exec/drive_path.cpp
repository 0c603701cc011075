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
