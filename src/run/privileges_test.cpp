// Privilege names and the request for them, on every system.
#include "run/privileges.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app_log.h"
#include "test_support.h"

// Each case pairs a list text with the names split_privilege_list must return. The list text is
// streamed into a failing check so that row can be told apart.
TEST(SplitPrivilegeList, SeparatorsAndTheirRuns)
{
    using names = std::vector<std::string>;
    struct {
        std::string list;
        names expected;
    } cases[] = {
        {"SeBackupPrivilege,SeShutdownPrivilege,SeRestorePrivilege",
         {"SeBackupPrivilege", "SeShutdownPrivilege", "SeRestorePrivilege"}},
        {"a;b c", {"a", "b", "c"}},
        {",,a;; ,b  ;", {"a", "b"}},
        {" ;,a", {"a"}},
        {"a", {"a"}},
        {"", {}},
        {" , ; ", {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(split_privilege_list(c.list), c.expected) << c.list;
}

// The three table names give their rights. An unlisted name, a lowercase spelling, a trailing
// blank and the empty name all give no value, which shows the match is exact.
TEST(LookUpPrivilege, NameTable)
{
    struct {
        std::string name;
        std::optional<process_right> expected;
    } cases[] = {
        {"SeBackupPrivilege", process_right::read_any_file},
        {"SeRestorePrivilege", process_right::write_any_file},
        {"SeShutdownPrivilege", process_right::shut_down},
        {"SeDebugPrivilege", std::nullopt},
        {"sebackupprivilege", std::nullopt},
        {"SeBackupPrivilege ", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& c : cases)
        EXPECT_EQ(look_up_privilege(c.name), c.expected) << c.name;
}

// The middle name is unknown, so the request fails after the first name is logged as found. The
// third name is never reached, so no line names it.
TEST(EnablePrivileges, UnknownNameStopsTheRequestAndIsLogged)
{
    std::filesystem::path dir = fresh_test_directory("quorvel-privileges-test");
    std::filesystem::path log = dir / "quorvel.log";
    ASSERT_TRUE(open_app_log(log.string(), false));

    // Runs on the current process, so it reaches the name check on every system.
    EXPECT_FALSE(enable_privileges("SeBackupPrivilege;SeTcbPrivilege,SeShutdownPrivilege"));

    std::vector<std::string> messages = logged_messages(log);
    // The messages are already held in memory, so the directory can be removed before they are
    // compared.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(messages, (std::vector<std::string>{"Application start", "Privileges: FOUND SeBackupPrivilege",
                                                   "Privileges: Can't find SeTcbPrivilege"}));
}
