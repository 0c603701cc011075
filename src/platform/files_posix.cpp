// The path query and directory creation on POSIX systems.
#include "platform/files.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

bool make_directory(const std::string& path, directory_access access)
{
    // The per-user configuration directory holds server passwords: only its owner enters.
    mode_t mode = access == directory_access::owner_only ? 0700 : 0755;
    if (mkdir(path.c_str(), mode) != 0)
        return false;
    // The process umask may have narrowed the mode; owner_only must not be widened by it,
    // but 0755 is what a shared log directory should have whatever the umask.
    chmod(path.c_str(), mode);
    return true;
}

path_kind query_path(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return path_kind::missing;
    if (S_ISDIR(info.st_mode))
        return path_kind::directory;
    if (!S_ISREG(info.st_mode))
        return path_kind::special_file;
    std::size_t slash = path.find_last_of('/');
    std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    if (name_start < path.size() && path[name_start] == '.')
        return path_kind::hidden_file;
    return path_kind::visible_file;
}

std::FILE* open_text_file(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

bool remove_file(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return false;
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool directory_is_empty(const std::string& path)
{
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return false;
    bool empty = true;
    errno = 0;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    // A listing cut short by an error proves nothing.
    if (errno != 0)
        empty = false;
    closedir(directory);
    return empty;
}

bool remove_empty_directory(const std::string& path)
{
    return rmdir(path.c_str()) == 0;
}
