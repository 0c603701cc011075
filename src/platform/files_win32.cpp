// The path query and directory creation on Windows, with the wide-character calls.
#include "platform/files.h"

#include <windows.h>

#include <direct.h>

#include "platform/wide_text.h"

bool make_directory(const std::string& path, directory_access)
{
    // A new folder takes the access of its parent, as every folder of the user's does;
    // the per-user configuration folder lies below the home folder, whose owner decides.
    std::wstring wide = to_wide(path);
    return !wide.empty() && _wmkdir(wide.c_str()) == 0;
}

path_kind query_path(const std::string& path)
{
    std::wstring wide = to_wide(path);
    if (wide.empty())
        return path_kind::missing;
    // As the library's existence test sees it: a path that ends in a separator names
    // nothing, a drive root included.
    if (wide.back() == L'\\' || wide.back() == L'/')
        return path_kind::missing;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return path_kind::missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return path_kind::directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return path_kind::special_file;
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        return path_kind::hidden_file;
    return path_kind::visible_file;
}

std::FILE* open_text_file(const std::string& path, const char* mode)
{
    // fopen would read the UTF-8 path in the ANSI code page.
    std::wstring wide_path = to_wide(path);
    std::wstring wide_mode = to_wide(mode);
    if (wide_path.empty() || wide_mode.empty())
        return nullptr;
    return _wfopen(wide_path.c_str(), wide_mode.c_str());
}

bool remove_file(const std::string& path)
{
    std::wstring wide = to_wide(path);
    if (wide.empty())
        return false;
    if (DeleteFileW(wide.c_str()))
        return true;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool remove_empty_directory(const std::string& path)
{
    std::wstring wide = to_wide(path);
    return !wide.empty() && RemoveDirectoryW(wide.c_str());
}
