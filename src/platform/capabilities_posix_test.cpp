// The rights of the run on POSIX systems: capabilities raised so that child programs
// inherit them, and a right not held changing nothing.
#include "run/privileges.h"

#include <gtest/gtest.h>

#include <sys/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/child_start_posix.h"

namespace {

constexpr cap_value_t the_three[] = {CAP_DAC_READ_SEARCH, CAP_DAC_OVERRIDE, CAP_SYS_BOOT};

// The "Cap...:" lines of /proc/self/status as a fresh child program sees them.
std::string child_capabilities()
{
    std::FILE* output = std::tmpfile();
    if (output == nullptr)
        return "";
    posix_child_request request;
    request.file = find_on_search_path("grep").value_or("grep");
    request.arguments = {"grep", "^Cap", "/proc/self/status"};
    request.output_fd = fileno(output);
    int pid = start_posix_child(request);
    std::string text;
    if (pid >= 0 && wait_for_posix_child(pid)) {
        std::rewind(output);
        char buffer[512];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
            text.append(buffer, got);
    }
    std::fclose(output);
    return text;
}

// Turns the test process into an unprivileged user that still holds its permitted
// capabilities, without any effective ones: the state of a program given the rights
// with setcap. Only root can do that.
bool become_user_holding_capabilities()
{
    return prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) == 0 && setresgid(65534, 65534, 65534) == 0 &&
           setresuid(65534, 65534, 65534) == 0;
}

bool root_with_the_three()
{
    cap_t state = cap_get_proc();
    bool all = state != nullptr;
    for (cap_value_t value : the_three) {
        cap_flag_value_t flag = CAP_CLEAR;
        all = all && cap_get_flag(state, value, CAP_PERMITTED, &flag) == 0 && flag == CAP_SET;
    }
    cap_free(state);
    return all && geteuid() == 0;
}

// Run in a child process: enables the three as a user given them with setcap and
// prints the capabilities that a program started afterwards holds.
int show_what_a_child_inherits()
{
    if (!become_user_holding_capabilities())
        return 2;
    if (!enable_privileges("SeBackupPrivilege,SeShutdownPrivilege,SeRestorePrivilege"))
        return 3;
    std::fprintf(stderr, "%s", child_capabilities().c_str());
    return 0;
}

// Run in a child process: with the shutdown right taken away, the request must fail
// and leave the other two rights as they were (not effective, not passed on).
int request_without_the_shutdown_right()
{
    if (!become_user_holding_capabilities())
        return 2;
    cap_t state = cap_get_proc();
    cap_value_t boot = CAP_SYS_BOOT;
    cap_set_flag(state, CAP_PERMITTED, 1, &boot, CAP_CLEAR);
    int dropped = cap_set_proc(state);
    cap_free(state);
    if (dropped != 0)
        return 3;
    if (enable_privileges("SeBackupPrivilege,SeShutdownPrivilege,SeRestorePrivilege"))
        return 4;
    state = cap_get_proc();
    for (cap_value_t value : the_three) {
        cap_flag_value_t effective = CAP_SET;
        cap_flag_value_t inheritable = CAP_SET;
        cap_get_flag(state, value, CAP_EFFECTIVE, &effective);
        cap_get_flag(state, value, CAP_INHERITABLE, &inheritable);
        if (effective != CAP_CLEAR || inheritable != CAP_CLEAR || cap_get_ambient(value) != 0)
            return 5;
    }
    cap_free(state);
    return 0;
}

}  // namespace

// The rights reach child programs that are not root, as rsync and the commands of a
// user given the rights with setcap.
TEST(EnablePrivilegesDeathTest, ChildProgramsInheritTheRights)
{
    if (!root_with_the_three())
        GTEST_SKIP() << "needs root with the three capabilities";
    EXPECT_EXIT(std::_Exit(show_what_a_child_inherits()), testing::ExitedWithCode(0),
                "CapPrm:[[:space:]]+0000000000400006[[:space:]]+CapEff:[[:space:]]+0000000000400006"
                ".*CapAmb:[[:space:]]+0000000000400006");
}

TEST(EnablePrivilegesDeathTest, ARightNotHeldFailsAndChangesNothing)
{
    if (!root_with_the_three())
        GTEST_SKIP() << "needs root with the three capabilities";
    EXPECT_EXIT(std::_Exit(request_without_the_shutdown_right()), testing::ExitedWithCode(0), "");
}
