// Fuzz target: special-folder names in configured paths, and the desktop's user-dirs
// file that names the documents and desktop folders.
#include <fuzzer/FuzzedDataProvider.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/separators.h"
#include "platform/special_folders.h"

namespace {

std::string home;
std::string user_dirs_file;
std::string user_dirs_written;  // what the file holds now; empty: no file

void set_user_dirs(const std::string& text)
{
    if (text == user_dirs_written)
        return;
    if (text.empty())
        unlink(user_dirs_file.c_str());
    else
        write_file(user_dirs_file, text);
    user_dirs_written = text;
}

std::string without_double_quotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

void check_expansion(const std::string& path, bool known_folders)
{
    std::string out;
    const int result = expand_special_folders(path, out);
    require(result == 0 || result == 2, "the expansion succeeds or names an unresolved folder");
    require(out == with_fixed_separators(out), "separators are the platform's");
    if (path.find('%') == std::string::npos)
        require(result == 0 && out == with_fixed_separators(without_double_quotes(path)),
                "without names the path loses only its double quotes");
    const std::size_t percents = static_cast<std::size_t>(std::count(path.begin(), path.end(), '%'));
    require(out.size() <= path.size() + 130 * percents, "each name gives at most 260 bytes");
    if (!known_folders)
        return;
    // The folders themselves hold no quote or percent sign here: a percent sign left is
    // the one that never closed, kept as written with the rest of the path.
    require(out.find('"') == std::string::npos, "no double quote remains");
    require(std::count(out.begin(), out.end(), '%') <= 1, "at most the unclosed percent sign remains");
    if (result == 0) {
        std::string again;
        require(expand_special_folders(out, again) == 0 && again == out, "expansion is stable");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = scratch_directory() + "/home";
    for (const char* folder : {"Documents", "Desktop", "Favorites", "config"})
        std::filesystem::create_directories(home + "/" + folder);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    user_dirs_file = home + "/config/user-dirs.dirs";
    fill_folder_table();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Half the inputs also write the user-dirs file; configured paths arrive as C strings.
    const bool with_user_dirs = input.ConsumeBool();
    set_user_dirs(with_user_dirs ? input.ConsumeRandomLengthString(512) : std::string());
    const std::string path = as_c_string(input.ConsumeRemainingBytesAsString());

    if (with_user_dirs) {
        for (const char* name : {"documents", "desktop"}) {
            std::string folder;
            const int result = lookup_special_folder(name, folder);
            require(result == 0 || result == -2 || result == -3, "a known name is looked up");
            std::error_code error;
            if (result == 0)
                require(!folder.empty() && folder.size() <= 260 &&
                            std::filesystem::is_directory(folder, error),
                        "a folder handed out is an existing directory of at most 260 bytes");
        }
    }
    check_expansion(path, !with_user_dirs || user_dirs_written.empty());
    return 0;
}
