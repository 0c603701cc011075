// The rsync path form of POSIX systems.
#include "exec/rsync_path.h"

#include <gtest/gtest.h>

TEST(RsyncPath, UsesThePosixFormHere)
{
    std::string out;
    // The doubled slash comes out single, and trailing_separator adds the final "/".
    EXPECT_EQ(to_rsync_path("/srv//data", true, out), 0);
    EXPECT_EQ(out, "/srv/data/");
    // A drive-letter path is not an absolute POSIX path, so it is refused.
    EXPECT_LT(to_rsync_path("C:\\data", true, out), 0);
}

TEST(RsyncPath, ProgramIsRsyncInBin)
{
    EXPECT_STREQ(rsync_program_name(), "rsync");
}
