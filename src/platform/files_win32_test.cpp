// Directories and files on Windows, with names beyond the ANSI code page.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(WindowsFiles, DirectoriesAndFilesWithWideNames)
{
    fs::path root = fs::temp_directory_path() / fs::path(u8"quorvel files ž€ 日本");
    fs::remove_all(root);
    fs::create_directories(root);
    std::u8string root_text = root.u8string();
    std::string base(root_text.begin(), root_text.end());

    EXPECT_EQ(ensure_directory(base + "\\new", false), directory_missing);
    EXPECT_EQ(ensure_directory(base + "\\new", true), directory_ok);
    EXPECT_EQ(ensure_directory(base + "\\new", false), directory_ok);
    EXPECT_EQ(ensure_directory(base + "\\a\\b", true), directory_missing);  // parent missing
    EXPECT_EQ(check_directory((base + "\\new\\").c_str()), directory_missing);
    EXPECT_EQ(check_directory(nullptr), directory_missing);

    std::ofstream(root / "rsync.exe") << "MZ";
    EXPECT_EQ(file_missing(base + "\\", "rsync.exe"), 0);
    EXPECT_EQ(file_missing(base, "new"), 1);
    EXPECT_EQ(ensure_directory(base + "\\rsync.exe", true), directory_not_a_dir);
    EXPECT_FALSE(remove_empty_directory(base));  // it holds new and rsync.exe
    EXPECT_TRUE(remove_empty_directory(base + "\\new"));
    EXPECT_EQ(ensure_directory(base + "\\new", false), directory_missing);
    fs::remove_all(root);
}
