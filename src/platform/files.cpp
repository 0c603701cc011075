// Existence tests and directory creation, on top of the system's path query.
#include "platform/files.h"

#include <filesystem>

bool plain_file_exists(const std::string& path)
{
    return query_path(with_fixed_separators(path)) == path_kind::visible_file;
}

int file_missing(const std::string& directory, const std::string& name)
{
    // One "/" is always inserted; a doubled separator is harmless to the test.
    return plain_file_exists(directory + "/" + name) ? 0 : 1;
}

int ensure_directory(const std::string& path, bool create, directory_access access)
{
    path_kind kind = path.empty() ? path_kind::missing : query_path(path);
    if (kind == path_kind::directory)
        return directory_ok;
    if (kind != path_kind::missing)
        return directory_not_a_dir;
    if (!create || path.empty())
        return directory_missing;
    return make_directory(path, access) ? directory_ok : directory_missing;
}

int check_directory(const char* path)
{
    if (path == nullptr)
        return directory_missing;
    return ensure_directory(path, false);
}

bool make_directories(const std::string& path, directory_access access)
{
    // Each folder from the top down; a prefix that is only a drive ("C:") or the root
    // is there already.
    for (std::size_t i = 1; i < path.size(); ++i) {
        if ((path[i] != '/' && path[i] != '\\') || path[i - 1] == ':' || path[i - 1] == '/' ||
            path[i - 1] == '\\')
            continue;
        if (ensure_directory(path.substr(0, i), true, access) != directory_ok)
            return false;
    }
    return ensure_directory(path, true, access) == directory_ok;
}

std::optional<std::uintmax_t> readable_file_size(const std::string& path)
{
    // A pipe is never opened: reading it could wait for ever.
    const path_kind kind = query_path(path);
    if (kind != path_kind::visible_file && kind != path_kind::hidden_file)
        return std::nullopt;
    std::FILE* file = open_text_file(path, "rb");
    if (file == nullptr)
        return std::nullopt;
    std::fclose(file);
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::file_size(std::u8string(path.begin(), path.end()), error);
    if (error)
        return std::nullopt;
    return size;
}
