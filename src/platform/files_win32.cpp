// The path query and directory creation on Windows, with the wide-character calls.
#include "platform/files.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "exec/drive_path.h"
#include "platform/system_answers.h"
#include "platform/wide_text_win32.h"

namespace {

// The security identifier of the account this process runs as, in its "S-..." form.
std::string account_sid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::string();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::string text;
    wchar_t* sid_text = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid_text)) {
        text = from_wide(sid_text);
        LocalFree(sid_text);
    }
    CloseHandle(token);
    return text;
}

}  // namespace

bool make_directory(const std::string& path, directory_access access)
{
    std::wstring wide = to_wide(path);
    if (wide.empty())
        return false;
    if (access == directory_access::everyone_reads)
        return CreateDirectoryW(wide.c_str(), nullptr) != 0;
    // The per-user configuration folder holds the server password: only its account,
    // Administrators and SYSTEM may open it, whatever the home's own access list allows.
    // Without a rule that can be made, no folder is made either.
    std::wstring rule = to_wide(owner_only_access_rule(account_sid()));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (rule.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                            rule.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    bool made = CreateDirectoryW(wide.c_str(), &attributes) != 0;
    LocalFree(descriptor);
    return made;
}

path_kind query_path(const std::string& path)
{
    std::wstring wide = to_wide(path);
    if (wide.empty())
        return path_kind::missing;
    // A final separator changes nothing about a folder (a whole drive is "D:\\"), and
    // names no file.
    const bool folder_only = wide.back() == L'\\' || wide.back() == L'/';
    if (folder_only)
        wide = to_wide(without_final_separators(path));
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (folder_only && attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return path_kind::missing;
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

bool directory_is_empty(const std::string& path)
{
    std::wstring wide = to_wide(path);
    if (wide.empty())
        return false;
    if (wide.back() != L'\\' && wide.back() != L'/')
        wide += L'\\';
    wide += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool empty = true;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            empty = false;
            break;
        }
    } while (FindNextFileW(search, &found));
    // A listing cut short by an error proves nothing.
    if (empty && GetLastError() != ERROR_NO_MORE_FILES)
        empty = false;
    FindClose(search);
    return empty;
}

bool remove_empty_directory(const std::string& path)
{
    std::wstring wide = to_wide(path);
    return !wide.empty() && RemoveDirectoryW(wide.c_str());
}
