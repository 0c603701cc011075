/*
 * Checks the listing helpers on hand-built server entries: which paths are wanted from the mirrors
 * and backups folders, how a mirror is recognised, how dated copies are picked out and ordered,
 * and how the versions of one file are gathered across the mirror and the copies. Each test builds
 * its listings with entry(), so only kind, size and path vary from entry to entry, and the
 * expected results can be read straight off those three fields.
 */
#include "run/server_copies.h"

#include <gtest/gtest.h>

namespace {

server_entry entry(char kind, std::uint64_t size, const std::string& path)
{
    // Fields in server_entry's order: kind, size, time, path.
    return {kind, size, "2026-12-13 07:49:11", path};
}

}  // namespace

TEST(ServerCopies, WantedPathsGoDownToTheLabelAndThePath)
{
    std::string parts = "a/b.txt";
    EXPECT_EQ(mirror_paths("docs"), (std::vector<std::vector<path_part>>{{std::string("docs")}}));
    EXPECT_EQ(mirror_paths("docs", parts),
              (std::vector<std::vector<path_part>>{
                  {std::string("docs"), std::string("a"), std::string("b.txt")}}));
    // The nullopt between "docs" and the path marks the place of each dated copy's folder.
    EXPECT_EQ(dated_copy_paths("docs"),
              (std::vector<std::vector<path_part>>{{std::string("docs"), std::nullopt}}));
    EXPECT_EQ(dated_copy_paths("docs", parts),
              (std::vector<std::vector<path_part>>{
                  {std::string("docs"), std::nullopt, std::string("a"), std::string("b.txt")}}));
}

TEST(ServerCopies, MirrorAndDatedCopiesNewestFirst)
{
    std::vector<server_entry> mirrors = {entry('d', 4096, "docs"), entry('-', 3, "photos")};
    EXPECT_TRUE(mirror_listed(mirrors, "docs"));
    EXPECT_FALSE(mirror_listed(mirrors, "photos"));  // a file where the folder should be
    EXPECT_FALSE(mirror_listed(mirrors, "music"));

    // Only the three folders directly below "docs" are copies here: the file, the folder "a" one
    // level deeper, and the folders under "docsx" and "other" are all left out.
    std::vector<server_entry> dated = {
        entry('d', 4096, "docs"),
        entry('d', 4096, "docs/2026-12-11_074911"),
        entry('d', 4096, "docs/2026-12-13_074911"),
        entry('-', 10, "docs/2026-12-14_000000"),  // a file, not a dated copy
        entry('d', 4096, "docs/2026-12-12_074911"),
        entry('d', 4096, "docs/2026-12-12_074911/a"),
        entry('d', 4096, "docsx/2026-12-15_000000"),
        entry('d', 4096, "other/2026-12-16_000000"),
    };
    EXPECT_EQ(dated_copy_names(dated, "docs"),
              (std::vector<std::string>{"2026-12-13_074911", "2026-12-12_074911", "2026-12-11_074911"}));
    EXPECT_TRUE(dated_copy_names(dated, "music").empty());
}

TEST(ServerCopies, VersionsAreTheMirrorsThenEachDatedCopyThatHoldsThePath)
{
    std::vector<server_entry> mirror = {entry('d', 4096, "docs"), entry('d', 4096, "docs/a"),
                                        entry('-', 30, "docs/a/b.txt")};
    std::vector<server_entry> dated = {
        entry('d', 4096, "docs"),
        entry('d', 4096, "docs/2026-12-11_074911"),
        entry('d', 4096, "docs/2026-12-11_074911/a"),
        entry('-', 10, "docs/2026-12-11_074911/a/b.txt"),
        entry('d', 4096, "docs/2026-12-12_074911"),
        entry('d', 4096, "docs/2026-12-13_074911"),
        entry('d', 4096, "docs/2026-12-13_074911/a"),
        entry('-', 20, "docs/2026-12-13_074911/a/b.txt"),
    };
    // The sizes tell the versions apart: 30 in the mirror, 20 and 10 in the copies; the copy from
    // the 12th holds no b.txt and is skipped.
    std::vector<file_version> versions = versions_of(mirror, dated, "docs", "a/b.txt");
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].held_in, "current");
    EXPECT_EQ(versions[0].entry.size, 30u);
    EXPECT_EQ(versions[1].held_in, "2026-12-13_074911");
    EXPECT_EQ(versions[1].entry.size, 20u);
    EXPECT_EQ(versions[2].held_in, "2026-12-11_074911");
    EXPECT_EQ(versions[2].entry.size, 10u);
    // A file deleted since the last run is in no mirror, only in the copies.
    EXPECT_EQ(versions_of({entry('d', 4096, "docs")}, dated, "docs", "a/b.txt").size(), 2u);
    // A path held nowhere gives no versions at all.
    EXPECT_TRUE(versions_of(mirror, dated, "docs", "a/missing").empty());
}
