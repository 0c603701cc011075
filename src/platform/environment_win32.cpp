// Environment, current directory and user identity on Windows, through the
// wide-character calls so that any name or value survives.
#include "platform/environment.h"

#include <windows.h>

#include <stdlib.h>
#include <direct.h>

#include <vector>

#include "platform/wide_text_win32.h"

std::optional<std::string> get_env_utf8(const std::string& name)
{
    std::wstring wide_name = to_wide(name);
    if (wide_name.empty())
        return std::nullopt;
    const wchar_t* value = _wgetenv(wide_name.c_str());
    std::string text = from_wide(value);
    if (text.empty())
        return std::nullopt;
    return text;
}

bool set_env_utf8(const std::string& name, const std::string& value)
{
    std::wstring wide_name = to_wide(name);
    if (wide_name.empty())
        return false;
    // An empty value removes the variable: Windows has no empty variables.
    std::wstring wide_value = to_wide(value);
    return SetEnvironmentVariableW(wide_name.c_str(),
                                   wide_value.empty() ? nullptr : wide_value.c_str()) != 0;
}

std::optional<std::string> get_current_dir_utf8()
{
    // MAX_PATH first, as the system's own folders fit in it; a longer directory gets a
    // larger buffer rather than no answer.
    std::vector<wchar_t> buffer(MAX_PATH);
    while (_wgetcwd(buffer.data(), static_cast<int>(buffer.size())) == nullptr) {
        if (buffer.size() >= 32768)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    std::string text = from_wide(buffer.data());
    if (text.empty())
        return std::nullopt;
    return text;
}

bool change_current_dir_utf8(const std::string& path)
{
    std::wstring wide = to_wide(path);
    return !wide.empty() && SetCurrentDirectoryW(wide.c_str()) != 0;
}

std::optional<std::string> program_folder_for_home()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0)
            return std::nullopt;
        if (got < buffer.size())
            break;
        if (buffer.size() >= 32768)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    std::wstring path(buffer.data());
    std::size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring::npos)
        return std::nullopt;
    // A drive root keeps its separator ("D:\"), as the current directory does there.
    path.erase(last > 2 ? last : last + 1);
    std::string text = from_wide(path.c_str());
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> current_user_name()
{
    // The token's user, not USERNAME: the environment is the caller's to set, and it
    // must not choose whose configuration (and passwords) the run reads.
    wchar_t name[257] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!GetUserNameW(name, &size))
        return std::nullopt;
    std::string text = from_wide(name);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string temporary_directory()
{
    return get_env_utf8("TEMP").value_or(std::string());
}
