// The Windows twins of the platform helpers, run under Windows (or Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exec/rsync_path.h"
#include "platform/capabilities.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/os_version.h"
#include "platform/special_folders.h"
#include "screen/shown_path.h"

namespace fs = std::filesystem;

// The cygdrive prefix and the drive colon go ("/cygdrive/c/" shows as "c\"), the bare prefix shows
// as ".\", a drive path only gets backslashes, and an empty path stays empty.
TEST(WindowsPlatform, ShownPathReadsTheDriveFormBack)
{
    struct { const char* path; const char* shown; } cases[] = {
        {"/cygdrive/c/Users/joe/Documents/", "c\\Users\\joe\\Documents\\"},
        {"/cygdrive/", ".\\"},
        {"C:/Data/Docs", "C:\\Data\\Docs"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown_path(c.path), c.shown) << c.path;
}

// A drive path becomes the cygdrive form with a lower-case drive letter, here with a trailing
// slash; a UNC share and a relative path both give a negative result.
TEST(WindowsPlatform, RsyncTakesTheCygdriveForm)
{
    EXPECT_STREQ(rsync_program_name(), "rsync.exe");
    std::string out;
    EXPECT_EQ(to_rsync_path("Z:\\home\\ann\\My Files", true, out), 0);
    EXPECT_EQ(out, "/cygdrive/z/home/ann/My Files/");
    EXPECT_LT(to_rsync_path("\\\\server\\share", true, out), 0);
    EXPECT_LT(to_rsync_path("relative\\path", false, out), 0);
}

// The working directory comes back in drive form with backslashes only. The temporary directory
// must pass check_directory, and the clock must give a plausible year.
TEST(WindowsPlatform, EnvironmentDirectoryAndUser)
{
    std::optional<std::string> cwd = get_current_dir_utf8();
    ASSERT_TRUE(cwd);
    ASSERT_GE(cwd->size(), 3u);
    EXPECT_EQ((*cwd)[1], ':');
    EXPECT_EQ(cwd->find('/'), std::string::npos);
    EXPECT_TRUE(current_user_name());
    EXPECT_FALSE(get_env_utf8("QUORVEL_SURELY_UNSET_VARIABLE"));
    EXPECT_EQ(check_directory(temporary_directory().c_str()), directory_ok);
    EXPECT_TRUE(operating_system_supported());
    EXPECT_GE(current_utc_time().year, 2024);
}

// The root's name holds non-ASCII characters, so every call below has to convert between UTF-8 and
// wide text; base is the root's UTF-8 form.
TEST(WindowsPlatform, DirectoriesAndFilesWithWideNames)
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
    // A trailing separator makes check_directory report an existing directory as missing, and a
    // null pointer is reported the same way.
    EXPECT_EQ(check_directory((base + "\\new\\").c_str()), directory_missing);
    EXPECT_EQ(check_directory(nullptr), directory_missing);

    // With rsync.exe present, file_missing gives 0 for that file and 1 for the directory "new",
    // and ensure_directory refuses to treat the file as a directory.
    std::ofstream(root / "rsync.exe") << "MZ";
    EXPECT_EQ(file_missing(base + "\\", "rsync.exe"), 0);
    EXPECT_EQ(file_missing(base, "new"), 1);
    EXPECT_EQ(ensure_directory(base + "\\rsync.exe", true), directory_not_a_dir);
    fs::remove_all(root);
}

TEST(WindowsPlatform, SpecialFoldersComeFromTheShell)
{
    // The table must be filled before any lookup. Expanding %profile% inserts the shell's path and
    // turns the forward slashes into backslashes.
    fill_folder_table();
    std::string profile;
    ASSERT_EQ(lookup_special_folder("profile", profile), 0);
    EXPECT_EQ(profile[1], ':');
    EXPECT_EQ(check_directory(profile.c_str()), directory_ok);
    std::string out;
    EXPECT_EQ(lookup_special_folder("Profile", out), -1);
    EXPECT_EQ(expand_special_folders("%profile%/a/b", out), 0);
    EXPECT_EQ(out, profile + "\\a\\b");
}

TEST(WindowsPlatform, TheRunsPrivilegesCanBeEnabled)
{
    // Wine's administrator token holds all three; on Windows an administrator's does.
    EXPECT_TRUE(enable_process_rights(current_process(),
                                      {process_right::read_any_file, process_right::write_any_file,
                                       process_right::shut_down}));
}
