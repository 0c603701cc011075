/*
 * Feeds parse_rsync_item lines in the "%i %l %n" form and checks every field of the item, then
 * lines that must give no item, then unmade_item_path, item_is_new and regular_file_count. Each
 * table row carries the line and the fields expected from it, and every failing check prints the
 * line.
 */
#include "run/itemized.h"

#include <gtest/gtest.h>

TEST(Itemized, LinesOfRsyncsItemOutput)
{
    struct row {
        std::string line;
        char update, type;
        std::string changes;
        bool deleting;
        std::uint64_t size;
        std::string path;
    };
    // The cases cover a trailing "/" that marks a deleted folder, the top folder "./" becoming
    // ".", "\#012" becoming a newline, "\#1" and "\#9999" kept literally, " -> x" staying part of
    // the name, a size past 32 bits, and a second space that begins the name.
    const row rows[] = {
        {">f+++++++++ 13 a.txt", '>', 'f', "+++++++++", false, 13, "a.txt"},
        {"<fcs....... 24 changed", '<', 'f', "cs.......", false, 24, "changed"},
        {".f...p..... 13 attr", '.', 'f', "...p.....", false, 13, "attr"},
        {"cd+++++++++ 4096 sub/", 'c', 'd', "+++++++++", false, 4096, "sub"},
        {".d..t...... 4096 ./", '.', 'd', "..t......", false, 4096, "."},
        {"*deleting   0 gone/g", '*', 'f', "", true, 0, "gone/g"},
        {"*deleting   0 gone/", '*', 'd', "", true, 0, "gone"},
        {"cL+++++++++ 7 link", 'c', 'L', "+++++++++", false, 7, "link"},
        {">f+++++++++ 0 new\\#012line", '>', 'f', "+++++++++", false, 0, "new\nline"},
        {">f+++++++++ 0 back\\slash \\#1 \\#9999", '>', 'f', "+++++++++", false, 0,
         "back\\slash \\#1 \\#9999"},
        {">f+++++++++ 5 bl ank 'q\" -> x", '>', 'f', "+++++++++", false, 5, "bl ank 'q\" -> x"},
        {">f+++++++++ 12345678901 caf\xC3\xA9", '>', 'f', "+++++++++", false, 12345678901ull,
         "caf\xC3\xA9"},
        {">f+++++++++ 2 -dash", '>', 'f', "+++++++++", false, 2, "-dash"},
        {">f+++++++++ 2  lead", '>', 'f', "+++++++++", false, 2, " lead"},
    };
    for (const row& r : rows) {
        std::optional<rsync_item> item = parse_rsync_item(r.line);
        // ASSERT stops at the first line that gives no item, since the checks after it dereference
        // the item.
        ASSERT_TRUE(item) << r.line;
        EXPECT_EQ(item->update, r.update) << r.line;
        EXPECT_EQ(item->type, r.type) << r.line;
        EXPECT_EQ(item->changes, r.changes) << r.line;
        EXPECT_EQ(item->deleting, r.deleting) << r.line;
        EXPECT_EQ(item->size, r.size) << r.line;
        EXPECT_EQ(item->path, r.path) << r.line;
    }
}

TEST(Itemized, OtherLinesAreNoItems)
{
    // A line can fail by being shorter than 13 characters, having no space and name after its
    // size, a size with no digit, an update or type letter outside the allowed sets, "*deleting"
    // without its two spaces, or a character other than a space at index 11.
    const std::string lines[] = {
        "",
        "Number of files: 10 (reg: 8, dir: 2)",
        "sent 394 bytes  received 75 bytes  938.00 bytes/sec",
        "receiving incremental file list",
        "rsync: [sender] link_stat \"/x\" (in backup) failed: No such file or directory (2)",
        ">f+++++++++",
        ">f+++++++++ 12",
        ">f+++++++++ x name",
        "?f+++++++++ 1 name",
        ">z+++++++++ 1 name",
        "*deletingxx 0 name",
        "cannot delete non-empty directory: a.txt",
    };
    for (const std::string& line : lines)
        EXPECT_FALSE(parse_rsync_item(line)) << line;
}

TEST(Itemized, ItemsThatCouldNotBePutInPlace)
{
    EXPECT_EQ(unmade_item_path("could not make way for new regular file: a.txt"), "a.txt");
    // The kind of item before ": " varies, and the path still has its escapes undone.
    EXPECT_EQ(unmade_item_path("could not make way for new symlink: sub/l\\#012x"), "sub/l\nx");
    EXPECT_EQ(unmade_item_path("cannot delete non-empty directory: a.txt"), std::nullopt);
    EXPECT_EQ(unmade_item_path("rsync error: some files/attrs were not transferred"), std::nullopt);
}

TEST(Itemized, NewItemsAndFileCounts)
{
    EXPECT_TRUE(item_is_new(*parse_rsync_item(">f+++++++++ 1 a")));
    EXPECT_FALSE(item_is_new(*parse_rsync_item(">f.st...... 1 a")));
    EXPECT_FALSE(item_is_new(*parse_rsync_item("*deleting   0 a")));
    EXPECT_EQ(regular_file_count("Number of files: 10 (reg: 8, dir: 2)"), 8u);
    // The thousands separators are read through: "20,000" gives 20000.
    EXPECT_EQ(regular_file_count("Number of files: 20,001 (reg: 20,000, dir: 1)"), 20000u);
    // No "reg: " part means no regular files, 0 rather than none.
    EXPECT_EQ(regular_file_count("Number of files: 1 (dir: 1)"), 0u);
    // Only lines beginning "Number of files: " count, so the created-files line gives none.
    EXPECT_EQ(regular_file_count("Number of created files: 2 (reg: 2)"), std::nullopt);
    EXPECT_EQ(regular_file_count("Total file size: 85 bytes"), std::nullopt);
}
