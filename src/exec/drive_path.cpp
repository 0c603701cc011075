// The text conversions of local paths into rsync's path forms.
#include "exec/drive_path.h"

namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// Appends "/" + component for every non-empty component of text[from..], split at the
// characters for which is_split is true.
template <typename Split>
void append_components(const std::string& text, std::size_t from, Split is_split,
                       std::string& out)
{
    std::size_t i = from;
    while (i < text.size()) {
        while (i < text.size() && is_split(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !is_split(text[i]))
            ++i;
        if (i > start)
            out.append("/").append(text, start, i - start);
    }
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
    append_components(input, 3, is_separator, out);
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
    append_components(input, 0, [](char c) { return c == '/'; }, out);
    if (out.empty() || trailing_separator)
        out.push_back('/');
    return 0;
}
