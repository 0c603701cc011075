/*
 * Tests the restore-as-of helpers: turning written times into stamps or refusing them, picking
 * dated folder names at or after a stamp, and choosing one source per file from the earliest dated
 * folder, else the mirror.
 */
#include "run/as_of.h"

#include <gtest/gtest.h>

TEST(AsOf, TimesBecomeStampsOrAreRefused)
{
    // Full stamps come back unchanged, including the leap day of 2000.
    for (const std::string stamp : {"2026-12-13_074911", "2000-02-29_235959", "1999-01-01_000000"})
        EXPECT_EQ(as_of_stamp(stamp), stamp);
    EXPECT_EQ(as_of_stamp("2026-12-13"), "2026-12-13_000000");
    EXPECT_EQ(as_of_stamp("2024-02-29"), "2024-02-29_000000");
    // Refused: days and times that do not exist (1900 is not a leap year), wrong separators, short
    // fields, words, the empty text, and a sign before the year.
    const std::string refused[] = {
        "2026-02-29", "1900-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "2026-12-00",
        "2026-12-13_240000", "2026-12-13_236000", "2026-12-13_235960", "2026-12-13 074911",
        "2026-12-13_0749", "2026-12-13T07:49:11", "2026-1-13", "26-12-13", "yesterday", "",
        "2026-12-13_07491x", "-2026-12-13",
    };
    for (const std::string& written : refused)
        EXPECT_EQ(as_of_stamp(written), std::nullopt) << written;
}

TEST(AsOf, DatedFoldersAtOrAfterTheTimeEarliestFirst)
{
    // The names include a bare date and other entries that are not stamps; all of them are left
    // out.
    std::vector<std::string> names = {"2026-12-15_000000", "2026-12-13_074911", "notes",
                                      "2026-12-14_120000", "2026-12-13", ".rsync-partial",
                                      "2026-12-12_235959"};
    EXPECT_EQ(dated_folders_from(names, "2026-12-13_074911"),
              (std::vector<std::string>{"2026-12-13_074911", "2026-12-14_120000",
                                        "2026-12-15_000000"}));
    EXPECT_EQ(dated_folders_from(names, "2026-12-16_000000"), std::vector<std::string>{});
    // Four of the seven names are full stamps, and all four are after 2000.
    EXPECT_EQ(dated_folders_from(names, "2000-01-01_000000").size(), 4u);
}

TEST(AsOf, EachFileFromTheEarliestDatedFolderHoldingItElseTheMirror)
{
    std::vector<std::string> folders = {"2026-01-02_000000", "2026-01-03_000000", "2026-01-04_000000"};
    // Traced: b.txt and sub/gone.txt come from the first folder, a.txt from the second (the
    // 2026-01-01 entry is not among the folders), c.txt from the third, and new.txt only from the
    // mirror.
    std::map<std::string, std::vector<std::string>> dated = {
        {"2026-01-02_000000", {"b.txt", "sub/gone.txt"}},
        {"2026-01-03_000000", {"a.txt", "b.txt"}},
        {"2026-01-04_000000", {"a.txt", "c.txt"}},
        {"2026-01-01_000000", {"a.txt"}},  // before the time: not among the folders
    };
    std::vector<std::string> mirror = {"c.txt", "a.txt", "b.txt", "new.txt"};
    std::vector<as_of_choice> chosen = choose_as_of_copies(folders, dated, mirror);
    std::vector<std::pair<std::string, std::string>> got;
    for (const as_of_choice& choice : chosen)
        got.emplace_back(choice.dated_folder, choice.path);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"2026-01-02_000000", "b.txt"},
                       {"2026-01-02_000000", "sub/gone.txt"},
                       {"2026-01-03_000000", "a.txt"},
                       {"2026-01-04_000000", "c.txt"},
                       {"", "new.txt"},
                   }));
    // No folders and no files give no choices.
    EXPECT_TRUE(choose_as_of_copies({}, {}, {}).empty());
}
