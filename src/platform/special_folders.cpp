// The special-folder table, its lookup and the expansion of configured paths.
#include "platform/special_folders.h"

#include <map>

#include "platform/environment.h"
#include "platform/separators.h"
#include "platform/text.h"

namespace {

// Longest folder name between the percent signs that is looked up.
constexpr std::size_t max_folder_name_bytes = 259;
// Longest folder path handed out.
constexpr std::size_t max_folder_path_bytes = 260;

std::map<std::string, int> folder_table;

// A %name% in a path: the special folder of that name, else the environment variable of
// that name (%USERPROFILE%, %OneDrive%, $HOME as %HOME%). A special folder the system
// does not give is no reason to read a variable instead.
bool resolve_name(const std::string& name, std::string& out)
{
    int folder = lookup_special_folder(name, out);
    if (folder != -1)
        return folder == 0;
    std::optional<std::string> value = get_env_utf8(name);
    if (!value)
        return false;
    out.clear();
    // As in the configured text: no path holds a double quote.
    for (char c : *value)
        if (c != '"')
            out.push_back(c);
    return true;
}

}  // namespace

void fill_folder_table()
{
    folder_table.insert_or_assign("documents", folder_documents);
    folder_table.insert_or_assign("desktop", folder_desktop);
    folder_table.insert_or_assign("favorites", folder_favorites);
    folder_table.insert_or_assign("profile", folder_profile);
}

int lookup_special_folder(const std::string& name, std::string& out)
{
    // %DOCUMENTS% is what Windows users write as readily as %documents%.
    auto entry = folder_table.find(ascii_lowercase(name));
    if (entry == folder_table.end())
        return -1;
    std::optional<std::string> folder = query_user_folder(entry->second);
    if (!folder)
        return -2;
    if (folder->size() > max_folder_path_bytes)
        return -3;
    out = *folder;
    return 0;
}

int expand_special_folders(const std::string& path, std::string& out)
{
    int result = 0;
    bool in_name = false;
    std::string name;
    out.clear();
    for (char c : path) {
        if (c == '%') {
            if (!in_name) {
                in_name = true;
                name.clear();
                continue;
            }
            std::string folder;
            if (name.size() > max_folder_name_bytes || !resolve_name(name, folder)) {
                result = 2;
                break;
            }
            out += folder;
            in_name = false;
            name.clear();
        } else if (c == '"') {
            // No path can hold a double quote on Windows; apostrophes are common in folder
            // names and are kept.
            continue;
        } else if (in_name) {
            name.push_back(c);
        } else {
            out.push_back(c);
        }
    }
    // A % that never closes opened no name: it and the rest of the path are literal
    // (C:\Sales\100% done).
    if (result == 0 && in_name)
        out += "%" + name;
    fix_separators(out);
    return result;
}
