// The rights of the run on Windows: the token's privileges.
#include "platform/capabilities.h"

#include <gtest/gtest.h>

TEST(WindowsRights, TheRunsPrivilegesCanBeEnabled)
{
    // Wine's administrator token holds all three; on Windows an administrator's does.
    EXPECT_TRUE(enable_process_rights(current_process(),
                                      {process_right::read_any_file, process_right::write_any_file,
                                       process_right::shut_down}));
}
