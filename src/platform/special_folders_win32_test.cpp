// The user's folders on Windows, from the shell.
#include "platform/special_folders.h"

#include <gtest/gtest.h>

#include "platform/files.h"

TEST(WindowsSpecialFolders, SpecialFoldersComeFromTheShell)
{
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
