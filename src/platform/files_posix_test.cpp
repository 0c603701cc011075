// Existence tests and directory creation on POSIX systems: plain, visible files; the
// owner-only mode of new per-user directories.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

// Each test gets a directory in the system temporary folder holding a subdirectory, a plain file,
// a hidden file and a named pipe. TearDown removes all of it.
class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time apart.
        root = fs::temp_directory_path() / ("quorvel-files-test-" + std::to_string(getpid()));
        fs::create_directories(root / "dir");
        std::ofstream(root / "file") << "x";
        std::ofstream(root / ".hidden") << "x";
        // The FIFO is a special file, used to check that it is neither counted as a file nor
        // opened.
        mkfifo((root / "pipe").c_str(), 0600);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string at(const char* name) { return (root / name).string(); }
    fs::path root;
};

TEST_F(FilesTest, FileMissingCountsOnlyPlainVisibleFiles)
{
    // A trailing separator gives a doubled slash after the inserted "/", and the lookup still
    // finds the file.
    std::string dir_with_separator = root.string() + "/";
    EXPECT_EQ(file_missing(dir_with_separator, "file"), 0);
    EXPECT_EQ(file_missing(root.string(), "file"), 0);
    EXPECT_EQ(file_missing(root.string(), "dir"), 1);
    EXPECT_EQ(file_missing(root.string(), ".hidden"), 1);
    // A pipe is not a plain file, so it counts as missing.
    EXPECT_EQ(file_missing(root.string(), "pipe"), 1);
    EXPECT_EQ(file_missing(root.string(), "nothing"), 1);
}

TEST_F(FilesTest, EnsureDirectoryTable)
{
    EXPECT_EQ(ensure_directory(at("dir"), false), directory_ok);
    EXPECT_EQ(ensure_directory(at("dir"), true), directory_ok);
    EXPECT_EQ(ensure_directory(at("file"), false), directory_not_a_dir);
    // An existing file is reported, never replaced, even when creation is asked for.
    EXPECT_EQ(ensure_directory(at("file"), true), directory_not_a_dir);
    EXPECT_TRUE(fs::is_regular_file(at("file")));
    EXPECT_EQ(ensure_directory(at("new"), false), directory_missing);
    EXPECT_FALSE(fs::exists(at("new")));
    EXPECT_EQ(ensure_directory(at("new"), true), directory_ok);
    EXPECT_TRUE(fs::is_directory(at("new")));
    // Only the last component is created, so a missing parent makes the creation fail.
    EXPECT_EQ(ensure_directory(at("no/parent"), true), directory_missing);
    EXPECT_EQ(check_directory(nullptr), directory_missing);
    EXPECT_EQ(check_directory(at("dir").c_str()), directory_ok);
}

TEST_F(FilesTest, OwnerOnlyDirectoryIsCreatedWithMode0700)
{
    // With umask 0 nothing is removed from the requested mode, so the result shows the mode that
    // make_directory asked for.
    mode_t old = umask(0);
    EXPECT_EQ(ensure_directory(at("private"), true, directory_access::owner_only), directory_ok);
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(at("private").c_str(), &info), 0);
    // Only the permission bits are compared, since st_mode also holds the file type.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FilesTest, MakeDirectoriesCreatesEveryMissingLevelAndNeverTouchesAFile)
{
    // A separator that follows another one is skipped. So the prefixes ending in new, deeper and
    // deepest are created in turn, and the whole path, trailing slash included, is checked last.
    EXPECT_TRUE(make_directories(at("new/deeper//deepest/"), directory_access::everyone_reads));
    EXPECT_TRUE(fs::is_directory(root / "new/deeper/deepest"));
    // An existing directory counts as success.
    EXPECT_TRUE(make_directories(at("dir"), directory_access::everyone_reads));
    // The prefix ending at "file" is directory_not_a_dir, so creation stops there and the file is
    // left alone.
    EXPECT_FALSE(make_directories(at("file/below"), directory_access::everyone_reads));
    EXPECT_TRUE(fs::is_regular_file(root / "file"));
}

TEST_F(FilesTest, RemoveFileTakesFilesAndLinksNeverDirectories)
{
    // This is a link to the plain file, and removing it must leave the target in place.
    fs::create_symlink(root / "file", root / "link");
    EXPECT_TRUE(remove_file(at("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
    EXPECT_TRUE(fs::exists(root / "file"));
    EXPECT_TRUE(remove_file(at("file")));
    EXPECT_FALSE(fs::exists(root / "file"));
    // A path with nothing at it counts as removed, because unlink's ENOENT is accepted.
    EXPECT_TRUE(remove_file(at("nothing")));
    // lstat sees a directory, so unlink is never tried.
    EXPECT_FALSE(remove_file(at("dir")));
    EXPECT_TRUE(fs::is_directory(root / "dir"));
}

TEST_F(FilesTest, RemoveEmptyDirectoryTakesOnlyAnEmptyDirectory)
{
    fs::create_directories(root / "full/inner");
    EXPECT_TRUE(remove_empty_directory(at("dir")));
    EXPECT_FALSE(fs::exists(root / "dir"));
    // rmdir fails on a directory that is not empty, on a file and on a missing path.
    EXPECT_FALSE(remove_empty_directory(at("full")));
    EXPECT_TRUE(fs::is_directory(root / "full/inner"));
    EXPECT_FALSE(remove_empty_directory(at("file")));
    EXPECT_TRUE(fs::exists(root / "file"));
    EXPECT_FALSE(remove_empty_directory(at("nothing")));
}

// The empty-source test and the exclude file's test: only what is certain counts.
TEST_F(FilesTest, EmptyDirectoriesAndReadableFileSizes)
{
    fs::create_directories(root / "empty");
    fs::create_directories(root / "hidden_only");
    std::ofstream(root / "hidden_only" / ".keep");
    EXPECT_TRUE(directory_is_empty(at("empty")));
    // A hidden entry counts as content.
    EXPECT_FALSE(directory_is_empty(at("hidden_only")));
    EXPECT_FALSE(directory_is_empty(root.string()));
    // opendir fails on a file and on a missing path, so both give false.
    EXPECT_FALSE(directory_is_empty(at("file")));
    EXPECT_FALSE(directory_is_empty(at("nothing")));

    // The size is 1, from the single "x" written. Unlike file_missing, a hidden file counts here.
    EXPECT_EQ(readable_file_size(at("file")), std::optional<std::uintmax_t>(1));
    EXPECT_EQ(readable_file_size(at(".hidden")), std::optional<std::uintmax_t>(1));
    // query_path rejects a directory before any open is tried.
    EXPECT_EQ(readable_file_size(at("dir")), std::nullopt);
    EXPECT_EQ(readable_file_size(at("pipe")), std::nullopt);  // never opened: no wait
    EXPECT_EQ(readable_file_size(at("nothing")), std::nullopt);
}
