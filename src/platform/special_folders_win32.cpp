// The user's folders on Windows, from the shell's folder table.
#include "platform/special_folders.h"

#include <windows.h>

#include <shlobj.h>

#include "platform/wide_text_win32.h"

std::optional<std::string> query_user_folder(int folder_kind)
{
    wchar_t path[MAX_PATH] = {};
    // The current location, without creating the folder.
    if (SHGetFolderPathW(nullptr, folder_kind, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return std::nullopt;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    std::string text = from_wide(path);
    if (text.empty())
        return std::nullopt;
    return text;
}
