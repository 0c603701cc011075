/*
 * Checks that read_flags turns a list of arguments into the shutdown and silent flags. The cases
 * cover both prefixes, mixed letter case and repeated flags, and show that a single dash, no
 * prefix, an appended value or an unknown argument sets nothing.
 */
#include "run/startup.h"

#include <gtest/gtest.h>

TEST(ReadFlags, BothPrefixesInAnyLetterCase)
{
    struct {
        std::vector<std::string> args;
        bool shutdown;
        bool silent;
    } cases[] = {
        {{}, false, false},
        {{"--silent"}, false, true},
        {{"--SiLeNt"}, false, true},
        {{"/SILENT"}, false, true},
        {{"/shutdown"}, true, false},
        {{"--ShutDown"}, true, false},
        {{"/silent", "--shutdown"}, true, true},
        {{"-silent", "silent", "shutdown", "--silent=1"}, false, false},
        {{"--silent", "--silent", "other"}, false, true},
    };
    for (auto& c : cases) {
        run_flags flags = read_flags(c.args);
        EXPECT_EQ(flags.shutdown_when_finished, c.shutdown);
        EXPECT_EQ(flags.silent_mode, c.silent);
    }
}
