// The home's run lock and the note it keeps.
#include "platform/home_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace fs = std::filesystem;

TEST(HomeLock, SecondHolderIsRefusedAndOddFilesFail)
{
    fs::path dir = fresh_test_directory("quorvel-lock-test");
    fs::create_directories(dir / "a-directory");
    // Windows lets only some accounts make links; where none can be made, that case is left out.
    std::error_code no_link;
    fs::create_symlink(dir / "elsewhere", dir / "a-link", no_link);

    EXPECT_EQ(take_home_lock((dir / "missing" / "quorvel.lock").string()), home_lock_result::failed);
    EXPECT_EQ(take_home_lock((dir / "a-directory").string()), home_lock_result::failed);
    if (!no_link) {
        EXPECT_EQ(take_home_lock((dir / "a-link").string()), home_lock_result::failed);
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    }

    std::string path = (dir / "quorvel.lock").string();
    ASSERT_EQ(take_home_lock(path), home_lock_result::taken);
    // flock belongs to the open file: a second opening, even in this process, is refused.
    EXPECT_EQ(take_home_lock(path), home_lock_result::held_elsewhere);

    EXPECT_EQ(read_home_lock_note(), "");
    ASSERT_TRUE(write_home_lock_note("2026-12-03 04:05:06\n"));
    ASSERT_TRUE(write_home_lock_note("short\n"));
    EXPECT_EQ(read_home_lock_note(), "short\n");
    // Released, the lock can be taken anew at once: the next run need not wait for this
    // process to be gone.
    release_home_lock();
    EXPECT_EQ(read_home_lock_note(), "");
    ASSERT_EQ(take_home_lock(path), home_lock_result::taken);
    EXPECT_EQ(read_home_lock_note(), "short\n");
    release_home_lock();
    fs::remove_all(dir);
}
