// Finding and starting child programs on POSIX systems: the one search-path rule of the
// runner, the power-off request and the dialog, and the child's environment.
#include "platform/child_start_posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Sets PATH (or unsets it, for no value) and the current directory for one test; both
// are restored after.
struct search_setting {
    // Holds PATH as it was before the constructor changed it; no value when it was unset then.
    std::optional<std::string> saved_path;
    // The default member initializer runs before the constructor body, so this records the
    // directory before the body changes it.
    fs::path saved_directory = fs::current_path();

    search_setting(const std::optional<std::string>& path, const fs::path& directory)
    {
        // PATH is saved before it is changed so that the destructor can put it back.
        if (const char* value = getenv("PATH"))
            saved_path = value;
        if (path)
            setenv("PATH", path->c_str(), 1);
        else
            unsetenv("PATH");
        // The tests pass their root here, so an empty or relative PATH entry would lead to the
        // files made in it; the cases check that none is found.
        fs::current_path(directory);
    }
    ~search_setting()
    {
        if (saved_path)
            setenv("PATH", saved_path->c_str(), 1);
        fs::current_path(saved_directory);
    }
};

// Writes a small shell script and creates any missing parent folders. The mode is then set
// explicitly, so the umask cannot decide whether the file is executable.
void make_file(const fs::path& path, fs::perms perms)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before the
    // permissions are set.
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    fs::permissions(path, perms);
}

// What the child wrote on its standard output.
std::string output_of(posix_child_request request)
{
    // O_CLOEXEC closes both ends in any program this process execs, so they do not leak into
    // children under their own numbers.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "(no pipe)";
    request.output_fd = fds[1];
    int pid = start_posix_child(request);
    // The parent's copy of the write end is closed at once, so read sees end of file when the
    // child's copy closes. Without this, the loop below would block for ever.
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    // Reads until end of file or an error, and is skipped when the child was not started.
    while (pid >= 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    // The read end is closed before this check, so no descriptor is left open on either path.
    if (pid < 0)
        return "(not started)";
    // The child is reaped only after all its output has been drained.
    wait_for_posix_child(pid);
    return text;
}

}  // namespace

TEST(FindOnSearchPath, FirstAbsoluteEntryWithAnExecutableFileOfThatName)
{
    fs::path root = fresh_test_directory("quorvel-search-test");
    std::string at = root.string();
    make_file(root / "plain" / "tool", fs::perms(0644));  // not executable
    fs::create_directories(root / "folder" / "tool");     // a directory of that name
    make_file(root / "first" / "tool", fs::perms(0755));
    make_file(root / "second" / "tool", fs::perms(0755));
    make_file(root / "tool", fs::perms(0755));            // in the current directory
    make_file(root / "relative" / "tool", fs::perms(0755));

    // Each case is a PATH value and the path expected, or no value when nothing may be found. The
    // "relative" entry would find root/relative/tool if relative entries were searched, because
    // the current directory is the root.
    struct {
        std::optional<std::string> path;
        std::optional<std::string> found;
    } cases[] = {
        {at + "/first:" + at + "/second", at + "/first/tool"},
        {at + "/second:" + at + "/first", at + "/second/tool"},
        {at + "/plain:" + at + "/folder:" + at + "/second", at + "/second/tool"},
        {at + "/first/", at + "/first/tool"},
        {at + "/missing::" + at + "/second", at + "/second/tool"},
        // The current directory, named by an empty or relative entry, is never searched.
        {"", std::nullopt},
        {":", std::nullopt},
        {at + "/plain:", std::nullopt},
        {".:relative:./relative", std::nullopt},
        {at + "/plain:" + at + "/folder", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new setting in each iteration is destroyed at the end of that iteration, so every case
        // starts from the PATH and directory that were there before.
        search_setting setting(c.path, root);
        // Every case has a PATH value, so dereferencing it for the failure message holds.
        EXPECT_EQ(find_on_search_path("tool"), c.found) << *c.path;
    }
    fs::remove_all(root);
}

TEST(FindOnSearchPath, WithoutPathTheSystemsDefaultPathIsSearched)
{
    // PATH is unset, and the temporary directory as current directory keeps the test's own files
    // out of the search.
    search_setting setting(std::nullopt, fs::temp_directory_path());
    std::optional<std::string> shell = find_on_search_path("sh");
    ASSERT_TRUE(shell);
    // Either location is accepted, because systems differ in where sh is installed.
    EXPECT_TRUE(*shell == "/bin/sh" || *shell == "/usr/bin/sh") << *shell;
    EXPECT_FALSE(find_on_search_path("quorvel-surely-no-such-program"));
}

TEST(StartPosixChild, EnvironmentChangesReplaceOrAddAndKeepTheRest)
{
    // These are set in this process, so the child inherits them unless a change overrides them.
    setenv("QUORVEL_KEPT", "kept", 1);
    setenv("QUORVEL_REPLACED", "old", 1);
    posix_child_request request;
    request.file = "/bin/sh";
    request.arguments = {"sh", "-c", "printf '%s|%s|%s' \"$QUORVEL_KEPT\" \"$QUORVEL_REPLACED\" "
                                     "\"$QUORVEL_ADDED\""};
    // With no changes the child sees the parent's values, and the unset QUORVEL_ADDED expands to
    // empty, which gives the trailing bar.
    EXPECT_EQ(output_of(request), "kept|old|");
    // These are NAME=value entries: one replaces an inherited variable and the other adds a new
    // one.
    request.environment_changes = {"QUORVEL_REPLACED=new", "QUORVEL_ADDED=added"};
    EXPECT_EQ(output_of(request), "kept|new|added");
    unsetenv("QUORVEL_KEPT");
    unsetenv("QUORVEL_REPLACED");
}
