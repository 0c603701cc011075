/*
 * Tests read_switch on the on and off words in several letter cases and with blanks around them.
 * It also checks values left unclear, which switched_on then reads as off. Finally it runs
 * unclear_switches on a configuration written to the temporary directory and loaded before the
 * checks.
 */
#include "run/switches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run/config.h"

namespace fs = std::filesystem;

TEST(Switches, OnOffAndNeither)
{
    for (const char* on : {"true", "TRUE", "True", "tRuE", "yes", "YES", "on", "On", "1", " yes ",
                           "\ttrue\t"})
        EXPECT_EQ(read_switch(on), true) << on;
    for (const char* off : {"", "false", "FALSE", "no", "No", "off", "OFF", "0", "  ", " 0 "})
        EXPECT_EQ(read_switch(off), false) << off;
    // A whole trimmed word must match, so a trailing comment, an extra word, a blank inside the
    // word or a leading zero makes the value unclear.
    for (const char* neither : {"maybe", "true   # keep versions", "y", "2", "01", "truee",
                                "yes please", "\xC3\xBD" "es", "t rue"}) {
        EXPECT_EQ(read_switch(neither), std::nullopt) << neither;
        EXPECT_FALSE(switched_on(neither)) << neither;
    }
}

TEST(Switches, UnclearValuesAreNamedWithTheirSectionAndKey)
{
    // The process id in the name keeps test processes that run at the same time from sharing one
    // file.
    fs::path path = fs::temp_directory_path() / ("quorvel-switches-test-" + std::to_string(getpid()));
    std::ofstream(path) << "[default]\nbackup = maybe\nsparse = sometimes\nacls = yes\n"
                           "[dir0]\nbackup = yes\nhardlinks = 2\nXATTRS = ja\n";
    load_configuration(path.string());
    fs::remove(path);

    std::vector<unclear_switch> in_dir = unclear_switches("dir0");
    // backup = yes in dir0 is clear, so only hardlinks and the upper-case XATTRS key count, in
    // directory_switch_keys order; the key comes back lowercase.
    ASSERT_EQ(in_dir.size(), 2u);
    EXPECT_EQ(in_dir[0].key, "hardlinks");
    EXPECT_EQ(in_dir[0].value, "2");
    EXPECT_EQ(in_dir[1].key, "xattrs");
    EXPECT_EQ(unclear_switch_text(in_dir[1]), "[dir0] xattrs = \"ja\" is neither true nor false: read as false");

    // [default] gives every switch but backup to the directories.
    std::vector<unclear_switch> in_default = unclear_switches("default");
    // In [default], backup = maybe is skipped and acls = yes is clear, which leaves sparse.
    ASSERT_EQ(in_default.size(), 1u);
    EXPECT_EQ(in_default[0].section, "default");
    EXPECT_EQ(in_default[0].key, "sparse");
    // dir1 is not in the file, so every key reads as empty and off.
    EXPECT_TRUE(unclear_switches("dir1").empty());
}
