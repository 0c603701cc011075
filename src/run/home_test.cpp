#include "run/home.h"

#include <gtest/gtest.h>

TEST(Home, ProgramFolderOnlyWhenTheCurrentDirectoryHasNoConfig)
{
    struct {
        const char* current;
        bool has_config;
        std::optional<std::string> program_folder;
        const char* home;
    } cases[] = {
        // A shortcut or task with "Start in" the home.
        {"D:\\Backup", true, "D:\\Backup", "D:\\Backup"},
        // Started from another folder that has a configuration of its own: that one.
        {"E:\\Other", true, "D:\\Backup", "E:\\Other"},
        // A task without "Start in": the program's folder.
        {"C:\\Windows\\System32", false, "D:\\Backup", "D:\\Backup"},
        // Where the home is always the current directory, it stays so.
        {"/srv/home", false, std::nullopt, "/srv/home"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_home(c.current, c.has_config, c.program_folder), c.home) << c.current;
}
