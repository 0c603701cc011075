// The user's folders on POSIX desktops: the XDG user directories and the home directory.
#include "platform/special_folders.h"

#include <fstream>

#include "platform/environment.h"
#include "platform/files.h"

namespace {

// The value of XDG_<key>_DIR in user-dirs.dirs: a line such as
//   XDG_DOCUMENTS_DIR="$HOME/Documents"
// with a double-quoted value that is either "$HOME/..." or an absolute path, and "\"
// escaping the next character. Other lines are skipped; the last matching line counts.
std::optional<std::string> user_dirs_entry(const std::string& home, const std::string& key)
{
    std::optional<std::string> config_home = get_env_utf8("XDG_CONFIG_HOME");
    if (!config_home || (*config_home)[0] != '/')
        config_home = home + "/.config";
    std::ifstream file(*config_home + "/user-dirs.dirs");
    const std::string wanted = "XDG_" + key + "_DIR";
    std::optional<std::string> found;
    for (std::string line; std::getline(file, line);) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line.compare(i, wanted.size(), wanted) != 0)
            continue;
        i = line.find_first_not_of(" \t", i + wanted.size());
        if (i == std::string::npos || line[i] != '=')
            continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line[i] != '"')
            continue;
        ++i;
        std::string value;
        if (line.compare(i, 6, "$HOME/") == 0) {
            value = home + "/";
            i += 6;
        } else if (i >= line.size() || line[i] != '/') {
            continue;
        }
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value.push_back(line[i]);
        }
        found = value;
    }
    return found;
}

}  // namespace

std::optional<std::string> query_user_folder(int folder_kind)
{
    std::optional<std::string> home = get_env_utf8("HOME");
    if (!home)
        return std::nullopt;

    std::optional<std::string> folder;
    switch (folder_kind) {
    case folder_documents:
        folder = user_dirs_entry(*home, "DOCUMENTS").value_or(*home + "/Documents");
        break;
    case folder_desktop:
        folder = user_dirs_entry(*home, "DESKTOP").value_or(*home + "/Desktop");
        break;
    case folder_favorites:
        folder = *home + "/Favorites";
        break;
    case folder_profile:
        folder = *home;
        break;
    default:
        return std::nullopt;
    }
    // Like the system's own folder paths, no final separator except for the root.
    while (folder->size() > 1 && folder->back() == '/')
        folder->pop_back();
    if (query_path(*folder) != path_kind::directory)
        return std::nullopt;
    return folder;
}
