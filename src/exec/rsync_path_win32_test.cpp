// The rsync path form of Windows: the Cygwin drive and network forms.
#include "exec/rsync_path.h"

#include <gtest/gtest.h>

TEST(WindowsRsyncPath, RsyncTakesTheCygdriveForm)
{
    EXPECT_STREQ(rsync_program_name(), "rsync.exe");
    std::string out;
    EXPECT_EQ(to_rsync_path("Z:\\home\\ann\\My Files", true, out), 0);
    EXPECT_EQ(out, "/cygdrive/z/home/ann/My Files/");
    EXPECT_EQ(to_rsync_path("\\\\server\\share", true, out), 0);
    EXPECT_EQ(out, "//server/share/");
    EXPECT_LT(to_rsync_path("Z:\\home\\ann\\Files.", true, out), 0);
    EXPECT_LT(to_rsync_path("relative\\path", false, out), 0);
}
