// The run's home folder.
#include "run/home.h"

#include "platform/environment.h"
#include "platform/files.h"

std::string choose_home(const std::string& current_dir, bool current_dir_has_config,
                        const std::optional<std::string>& program_folder)
{
    // No offered program folder means the current directory is always the home.
    if (current_dir_has_config || !program_folder)
        return current_dir;
    return *program_folder;
}

std::optional<std::string> enter_home_folder()
{
    std::optional<std::string> current = get_current_dir_utf8();
    if (!current)
        return std::nullopt;
    const bool has_config =
        check_directory(with_fixed_separators(*current + "/config").c_str()) == directory_ok;
    std::string home = choose_home(*current, has_config, program_folder_for_home());
    // The directory changes only when the home differs; failing to enter it yields no value.
    if (home != *current && !change_current_dir_utf8(home))
        return std::nullopt;
    return home;
}
