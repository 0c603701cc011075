// The rights of the run on POSIX systems: capabilities raised so that child programs
// inherit them, and a right not held changing nothing.
#include "run/privileges.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

constexpr cap_value_t the_three[] = {CAP_DAC_READ_SEARCH, CAP_DAC_OVERRIDE, CAP_SYS_BOOT};

// The "Cap...:" lines of /proc/self/status as a fresh child program sees them.
std::string child_capabilities()
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char grep[] = "grep", pattern[] = "^Cap", file[] = "/proc/self/status";
    char* argv[] = {grep, pattern, file, nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while (rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status;
    if (rc == 0)
        waitpid(pid, &status, 0);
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
