// Environment, current directory and user identity on POSIX systems.
#include "platform/environment.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

std::optional<std::string> get_env_utf8(const std::string& name)
{
    const char* value = getenv(name.c_str());
    // An empty value is treated like an unset one, so callers never receive an empty string.
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

bool set_env_utf8(const std::string& name, const std::string& value)
{
    // The third argument 1 overwrites an existing value.
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

std::optional<std::string> get_current_dir_utf8()
{
    // Starts at 4096 bytes and doubles after every failure, up to 1 MiB: 4096, 8192 and so on to
    // 1048576. If that size also fails, there is no value.
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (buffer.size() >= (1u << 20))
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool change_current_dir_utf8(const std::string& path)
{
    return chdir(path.c_str()) == 0;
}

std::optional<std::string> program_folder_for_home()
{
    // Programs here are started in their home (a service's working directory, a desktop
    // entry's Path) and installed apart from it.
    return std::nullopt;
}

std::optional<std::string> current_user_name()
{
    // sysconf returns -1 when the system suggests no size, and 16384 bytes are used then.
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer was too small, so it is doubled up to 1 MiB. getuid names the real
    // user, not the effective one.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // found stays null when there is no entry or the lookup failed for another reason.
    if (found == nullptr || found->pw_name == nullptr || *found->pw_name == '\0')
        return std::nullopt;
    return std::string(found->pw_name);
}

std::string temporary_directory()
{
    // An empty TMPDIR also falls back to /tmp, because get_env_utf8 treats empty as unset.
    return get_env_utf8("TMPDIR").value_or("/tmp");
}
