/*
 * Tests the two text helpers behind the mount search: reading mount points out of mountinfo text,
 * and keeping only the outermost points strictly inside a directory.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>

TEST(Mounts, MountPointsAreTheFifthFieldWithEscapesUndone)
{
    // The fifth field is the mount point. Three-digit octal escapes are turned back into their
    // bytes, an incomplete escape such as \04x stays as written, and a line too short to have a
    // fifth field is dropped.
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:26 / /home/ann/data/disk rw shared:2 - tmpfs none rw\n"
        "31 22 0:27 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
        "32 22 0:28 / /tmp/tab\\011and\\134back rw - tmpfs none rw\n"
        "33 22 0:29 / /odd\\04x rw - tmpfs none rw\n"
        "short line\n";
    EXPECT_EQ(mount_points_in_mountinfo(mountinfo),
              (std::vector<std::string>{"/", "/home/ann/data/disk", "/media/My Disk",
                                        "/tmp/tab\tand\\back", "/odd\\04x"}));
    EXPECT_TRUE(mount_points_in_mountinfo("").empty());
}

TEST(Mounts, OnlyTheOutermostMountPointsStrictlyInsideTheDirectory)
{
    // The list holds /home/ann/data/disk twice and look-alike prefixes ("disk two", "database"),
    // so the results show that a duplicate is reported once and a prefix counts only up to a
    // separator.
    const std::vector<std::string> points = {
        "/", "/home", "/home/ann/data", "/home/ann/data/disk", "/home/ann/data/disk/inner",
        "/home/ann/data/disk two", "/home/ann/database", "/home/ann/data/usb", "/home/ann/data/disk"};
    EXPECT_EQ(outermost_inside(points, "/home/ann/data"),
              (std::vector<std::string>{"/home/ann/data/disk", "/home/ann/data/disk two",
                                        "/home/ann/data/usb"}));
    EXPECT_EQ(outermost_inside(points, "/home/ann/data/disk"),
              (std::vector<std::string>{"/home/ann/data/disk/inner"}));
    EXPECT_EQ(outermost_inside(points, "/"), (std::vector<std::string>{"/home"}));
    EXPECT_TRUE(outermost_inside(points, "/srv").empty());
    EXPECT_TRUE(strictly_inside("/a/b", "/a"));
    EXPECT_FALSE(strictly_inside("/a", "/a"));
    EXPECT_FALSE(strictly_inside("/ab", "/a"));
}
