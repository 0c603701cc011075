// The environment, current directory and user on Windows.
#include "platform/environment.h"

#include <gtest/gtest.h>

#include "platform/files.h"

TEST(WindowsEnvironment, DirectoryUserVariablesAndTemporaryDirectory)
{
    std::optional<std::string> cwd = get_current_dir_utf8();
    ASSERT_TRUE(cwd);
    // Three characters is the shortest drive path, a root such as "C:\".
    ASSERT_GE(cwd->size(), 3u);
    EXPECT_EQ((*cwd)[1], ':');
    // The directory must come back with backslash separators only.
    EXPECT_EQ(cwd->find('/'), std::string::npos);
    EXPECT_TRUE(current_user_name());
    EXPECT_FALSE(get_env_utf8("QUORVEL_SURELY_UNSET_VARIABLE"));
    // An empty TEMP would give an empty path here, and the check would fail.
    EXPECT_EQ(check_directory(temporary_directory().c_str()), directory_ok);
}
