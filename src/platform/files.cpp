// Existence tests through the library's file layer, so that "a file" means the same
// (visible, not a directory) on every platform.
#include "platform/files.h"

#include <allegro.h>

#include <vector>

namespace {

std::vector<char> writable_copy(const std::string& text)
{
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

}  // namespace

bool plain_file_exists(const std::string& path)
{
    std::vector<char> fixed = writable_copy(path);
    fix_filename_slashes(fixed.data());
    return exists(fixed.data()) != 0;
}

int file_missing(const std::string& directory, const std::string& name)
{
    // One "/" is always inserted; a doubled separator is harmless to the test.
    return plain_file_exists(directory + "/" + name) ? 0 : 1;
}

int ensure_directory(const std::string& path, bool create, directory_access access)
{
    int attributes = 0;
    if (!path.empty() && file_exists(path.c_str(), -1, &attributes))
        return (attributes & FA_DIREC) ? directory_ok : directory_not_a_dir;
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
