// The user's folders on Windows, from the shell.
#include "platform/special_folders.h"

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/files.h"

TEST(WindowsSpecialFolders, SpecialFoldersComeFromTheShell)
{
    fill_folder_table();
    std::string profile;
    ASSERT_EQ(lookup_special_folder("profile", profile), 0);
    EXPECT_EQ(profile[1], ':');
    EXPECT_EQ(check_directory(profile.c_str()), directory_ok);
    std::string out;
    EXPECT_EQ(lookup_special_folder("PROFILE", out), 0);
    EXPECT_EQ(out, profile);
    EXPECT_EQ(lookup_special_folder("UserProfile", out), -1);
    // Windows' own variables, in the letter case users write them.
    EXPECT_EQ(expand_special_folders("%USERPROFILE%\\x", out), 0);
    EXPECT_EQ(out, get_env_utf8("USERPROFILE").value_or("?") + "\\x");
    EXPECT_EQ(expand_special_folders("%Quorvel_Surely_Unset%\\x", out), 2);
    EXPECT_EQ(expand_special_folders("%profile%/a/b", out), 0);
    EXPECT_EQ(out, profile + "\\a\\b");
}
