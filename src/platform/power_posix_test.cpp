// The power-off request on POSIX systems, against a stand-in "shutdown" program.
#include "platform/power.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A directory that is the whole PATH for one test, with a stand-in "shutdown" that records
// its arguments one per line and exits with the given code; PATH is restored after.
struct stand_in_path {
    fs::path dir;
    std::string saved_path;

    stand_in_path(const char* tag, std::optional<int> exit_code)
    {
        dir = fs::temp_directory_path() / ("quorvel-power-test-" + std::to_string(getpid()) + tag);
        fs::create_directories(dir);
        if (exit_code) {
            std::ofstream script(dir / "shutdown");
            script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (dir / "calls").string() << "'\nexit "
                   << *exit_code << "\n";
            script.close();
            chmod((dir / "shutdown").c_str(), 0755);
        }
        saved_path = getenv("PATH");
        // Only the stand-in's directory: the system's own program must never be reached.
        setenv("PATH", dir.c_str(), 1);
    }
    ~stand_in_path()
    {
        setenv("PATH", saved_path.c_str(), 1);
        fs::remove_all(dir);
    }
    std::string calls() const
    {
        std::ifstream in(dir / "calls");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST(InitiateShutdown, AsksForAPowerOffInWholeMinutesWithTheMessageAsItStands)
{
    // The stand-in records the arguments of the call: "-P", "+<minutes>", the message.
    struct {
        std::string message;
        int seconds;
        int minutes;
    } cases[] = {
        {"Shutdown initiated by Quorvel", 120, 2},
        {"m", 61, 2},
        {"m", 60, 1},
        {"m", 1, 1},
        {"m", 0, 0},
        {"$(touch x) `y` \"q\" *; z", 120, 2},
    };
    for (auto& c : cases) {
        stand_in_path stand_in("-accepts", 0);
        EXPECT_TRUE(initiate_shutdown(c.message, c.seconds)) << c.message;
        EXPECT_EQ(stand_in.calls(), "-P\n+" + std::to_string(c.minutes) + "\n" + c.message + "\n");
    }
}

TEST(InitiateShutdown, RefusedOrMissingProgramIsFalse)
{
    {
        stand_in_path stand_in("-refuses", 1);
        EXPECT_FALSE(initiate_shutdown("m", 120));
        EXPECT_EQ(stand_in.calls(), "-P\n+2\nm\n");
    }
    {
        stand_in_path nothing("-missing", std::nullopt);
        EXPECT_FALSE(initiate_shutdown("m", 120));
    }
}
