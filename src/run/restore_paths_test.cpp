/*
 * Checks that written paths become the server's form below the directory's top, or are refused,
 * under a Unix-style and a Windows-style root, then checks parent_inside and within on short
 * paths.
 */
#include "run/restore_paths.h"

#include <gtest/gtest.h>

TEST(RestorePaths, WrittenPathsBecomeTheServersFormOrAreRefused)
{
    const std::string root = "/home/ann/Documents";
    // Names with leading dashes, quotes, spaces or non-ASCII bytes come back byte for byte; only
    // separators, empty names, "." and ".." are rewritten.
    const std::pair<std::string, std::string> taken[] = {
        {"a.txt", "a.txt"}, {"sub/c.txt", "sub/c.txt"}, {"sub\\c.txt", "sub/c.txt"},
        {"./sub//c.txt/", "sub/c.txt"}, {"sub/../a.txt", "a.txt"}, {".", ""}, {"", ""},
        {"sub/..", ""}, {"-dash", "-dash"}, {"--delete", "--delete"}, {"...", "..."},
        {"bl ank 'q\"", "bl ank 'q\""}, {"caf\xC3\xA9/\xE2\x82\xAC", "caf\xC3\xA9/\xE2\x82\xAC"},
        {"/home/ann/Documents/sub/c.txt", "sub/c.txt"}, {"/home/ann/Documents", ""},
        {"//home//ann/Documents/", ""},
    };
    for (const auto& [written, expected] : taken)
        EXPECT_EQ(wanted_path_inside(written, root), expected) << written;
    // "/home/ann" has two names against the root's three; "Documents2" differs from "Documents" as
    // a whole name; "a/./../.." pops "a" and then meets ".." with nothing left.
    const std::string refused[] = {
        "..", "../Pictures", "sub/../../x", "a/./../..", "/home/ann/Documents/../Pictures",
        "/home/ann/Documents2/a", "/home/ann", "/etc/passwd", std::string("a\0b", 3),
    };
    for (const std::string& written : refused)
        EXPECT_EQ(wanted_path_inside(written, root), std::nullopt) << written;
}

TEST(RestorePaths, DrivePathsInsideAWindowsDirectory)
{
    const std::string root = "C:\\Users\\ann\\Documents";
    EXPECT_EQ(wanted_path_inside("c:/Users/ann/Documents/a.txt", root), "a.txt");
    EXPECT_EQ(wanted_path_inside("C:\\Users\\ann\\Documents\\sub\\..\\b", root), "b");
    EXPECT_EQ(wanted_path_inside("D:\\Users\\ann\\Documents\\a.txt", root), std::nullopt);
    EXPECT_EQ(wanted_path_inside("C:\\Users\\bob\\Documents\\a.txt", root), std::nullopt);
    // "C:a.txt" counts as absolute but resolves to one name against the root's four, so it is
    // refused.
    EXPECT_EQ(wanted_path_inside("C:a.txt", root), std::nullopt);
}

TEST(RestorePaths, ParentsAndPathsWithinOthers)
{
    EXPECT_EQ(parent_inside("a/b/c"), "a/b");
    EXPECT_EQ(parent_inside("a"), "");
    EXPECT_EQ(parent_inside(""), "");
    EXPECT_TRUE(within("a/b", "a"));
    EXPECT_TRUE(within("a", "a"));
    EXPECT_TRUE(within("a/b", ""));
    EXPECT_FALSE(within("a/bc", "a/b"));
    EXPECT_FALSE(within("ab", "a"));
    EXPECT_FALSE(within("a", "a/b"));
}
