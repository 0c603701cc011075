/*
 * Exercises the restore marker in a scratch folder under the system's temporary directory. The
 * tests leave the marker, find it, read its note back and remove it. They also cover a directory
 * that bears the marker's name, and a folder that does not exist.
 */
#include "run/restore_marker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct scratch_folder {
    // The name joins gtest's random seed and the current test's name, so each test works in its
    // own folder.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quorvel-marker-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    scratch_folder() { std::filesystem::create_directories(path); }
    // Removing everything on destruction also cleans up after an ASSERT ends a test early.
    ~scratch_folder() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(RestoreMarker, LeftFoundAndRemoved)
{
    scratch_folder folder;
    const std::string dir = folder.path.string();
    EXPECT_FALSE(holds_restore_marker(dir));
    EXPECT_TRUE(remove_restore_marker(dir));  // nothing there: nothing left

    ASSERT_TRUE(leave_restore_marker(dir, "restore of \"docs\" unfinished\n"));
    EXPECT_TRUE(holds_restore_marker(dir));
    {
        // Closed again before the removal: Windows removes no file that is open.
        std::ifstream in(folder.path / restore_marker_name);
        std::string first_line;
        std::getline(in, first_line);
        EXPECT_EQ(first_line, "restore of \"docs\" unfinished");
    }

    EXPECT_TRUE(remove_restore_marker(dir));
    EXPECT_FALSE(holds_restore_marker(dir));
}

TEST(RestoreMarker, AFolderByTheMarkersNameCountsAndIsNeverRemoved)
{
    scratch_folder folder;
    std::filesystem::create_directory(folder.path / restore_marker_name);
    EXPECT_TRUE(holds_restore_marker(folder.path.string()));
    // A directory by the marker's name still counts as a marker, but removal reports failure and
    // leaves it in place.
    EXPECT_FALSE(remove_restore_marker(folder.path.string()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path / restore_marker_name));
}

TEST(RestoreMarker, NoMarkerInAFolderThatIsNotThere)
{
    scratch_folder folder;
    // The parent folder is missing, so writing fails and no marker can be found there afterwards.
    EXPECT_FALSE(leave_restore_marker((folder.path / "missing").string(), "x"));
    EXPECT_FALSE(holds_restore_marker((folder.path / "missing").string()));
}
