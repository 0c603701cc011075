// The Windows family test, on the system the tests run on.
#include "platform/os_version.h"

#include <gtest/gtest.h>

TEST(WindowsVersion, TheNtFamilyIsSupported)
{
    EXPECT_TRUE(operating_system_supported());
}
