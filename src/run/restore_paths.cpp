// Paths inside a configured directory, made safe before anything reaches rsync.
#include "run/restore_paths.h"

#include <vector>

#include "platform/text.h"

namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// "C:" at the start: a Windows drive path, absolute even when a separator does not follow.
bool starts_with_drive(const std::string& text)
{
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

bool is_absolute(const std::string& text)
{
    return (!text.empty() && is_separator(text[0])) || starts_with_drive(text);
}

// The names of the path with "." and ".." worked out; none when ".." climbs above the
// first name.
std::optional<std::vector<std::string>> resolved_names(const std::string& text)
{
    std::vector<std::string> names;
    for (const std::string& name : split_nonempty(text, "/\\")) {
        if (name == ".")
            continue;
        if (name == "..") {
            if (names.empty())
                return std::nullopt;
            names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    return names;
}

bool same_drive_letter(const std::string& a, const std::string& b)
{
    return ascii_lowercase(a) == ascii_lowercase(b);
}

std::string joined(const std::vector<std::string>& names, std::size_t from)
{
    std::string path;
    for (std::size_t i = from; i < names.size(); ++i) {
        if (!path.empty())
            path += '/';
        path += names[i];
    }
    return path;
}

}  // namespace

std::optional<std::string> wanted_path_inside(const std::string& written,
                                                 const std::string& local_root)
{
    if (written.find('\0') != std::string::npos)
        return std::nullopt;
    std::optional<std::vector<std::string>> names = resolved_names(written);
    if (!names)
        return std::nullopt;
    if (!is_absolute(written))
        return joined(*names, 0);

    std::optional<std::vector<std::string>> root = resolved_names(local_root);
    if (!root || !is_absolute(local_root) || root->size() > names->size())
        return std::nullopt;
    for (std::size_t i = 0; i < root->size(); ++i) {
        // A drive letter names one drive in either letter case; every other name must
        // match byte for byte.
        bool drive = i == 0 && starts_with_drive(local_root);
        if (drive ? !same_drive_letter((*root)[i], (*names)[i]) : (*root)[i] != (*names)[i])
            return std::nullopt;
    }
    return joined(*names, root->size());
}

std::string parent_inside(const std::string& inside_path)
{
    std::size_t slash = inside_path.rfind('/');
    return slash == std::string::npos ? std::string() : inside_path.substr(0, slash);
}

bool within(const std::string& path, const std::string& wanted)
{
    if (wanted.empty())
        return true;
    return path.compare(0, wanted.size(), wanted) == 0 &&
           (path.size() == wanted.size() || path[wanted.size()] == '/');
}
